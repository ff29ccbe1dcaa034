// The invariants that must hold after every learner event.

#include "soak.h"

#include "app/abouttext.h"
#include "app/alap.h"
#include "app/hatter.h"
#include "app/program.h"
#include "app/sobre.h"
#include "drill/shared.h"
#include "input/answerbox.h"
#include "rewrite/b09d4.h"
#include "rewrite/story.h"
#include "wordform/b09d1.h"
#include "wordform/nouns.h"
#include "wordform/verbs.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

namespace brelo::soak {

namespace {

// Window captions start with two blanks and are compared exactly. checkB09d1() appends a suffix,
// so exercise 1 has to read "  Brelo! 9. lecke: 1a.", while the word-form window's message boxes
// carry the title without any suffix.
const QString wordFormTitle = QStringLiteral("  Brelo! 9. lecke");
const QString rewriteTitle = QStringLiteral("  Brelo! 9. lecke: 4.");
// The two closing texts differ by a single blank before "Restart". checkBox() compares whole texts
// and ties each to its own window, so the two must not be merged into one constant.
const QString wordFormDone =
    QStringLiteral("The exercise has been accomplished. If you want to restart it, click the \"Restart\" button.");
const QString rewriteDone =
    QStringLiteral("The exercise has been accomplished. If you want to restart it, click the\"Restart\" button.");
const QString capitalWarning = QStringLiteral("Attention to capital letters!");

// Properties the checker keeps on a rewrite window, so that they go with it.
const char* const wasRunningKey = "soakWasRunning";
// The plusMode seen when the last run in this window started. As long as the property is unset, no
// run has been seen there, and the story box has to be empty.
const char* const runVariantKey = "soakRunVariant";
// Set by markStoryTouched() when the learner may have edited the story box. While it is true the
// story is not compared; the next start of a run clears it.
const char* const storyTouchedKey = "soakStoryTouched";

// Makes a text fit for one line of a fault message: at most 120 characters, with CR and LF spelt
// out. The cut comes before the escaping, so a text of 130 characters shows its first 120 and then
// "...", however many line breaks are among them.
QString quoted(const QString& text)
{
    QString shown = text.left(120);
    shown.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    shown.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return QLatin1Char('"') + shown + (text.size() > 120 ? QStringLiteral("...\"") : QStringLiteral("\""));
}

// Looks a control up by its object name among all descendants of the window. The result is null
// when there is none of that name and type, so callers test it before use.
template <class T>
T* control(QWidget* window, const char* name)
{
    return window->findChild<T*>(QString::fromLatin1(name));
}

const char* iconName(Feedback::Icon icon)
{
    // There is no default branch, so that a compiler can warn when Feedback::Icon gains a value
    // that is not named here. The return after the switch covers a value outside the enumeration.
    switch (icon) {
    case Feedback::Icon::Stop:
        return "stop";
    case Feedback::Icon::Exclamation:
        return "exclamation";
    case Feedback::Icon::Information:
        return "information";
    case Feedback::Icon::Question:
        return "question";
    }
    return "?";
}

} // namespace

// Collects the reference answers from the program's own tables once, so that the checks after each
// event are mere lookups. The sets hold the forms of the extended pools too; whether a run may use
// those items is judged separately, by its targetCount.
Checker::Checker()
{
    // Persons run from 1 to 3 and serve directly as the index into formsOfPerson_, so exercises 1
    // to 3 can use their code as the index.
    for (int index = 0; index < wordform::nounCount; ++index)
        for (int person = 1; person <= 3; ++person)
            for (const QString& form : wordform::acceptedForms(index, person))
                formsOfPerson_[person].insert(form);
    for (int index = 0; index < wordform::verbCount; ++index)
        infinitives_.insert(wordform::infinitive(index));
    // Every line of the story in either person, with its sentence.
    for (const int plusMode : {0, 1}) {
        // A state of the checker's own, filled by the program's fillers, so that the lists of a
        // running program are neither needed nor changed.
        rewrite::RewriteState state;
        state.plusMode = plusMode;
        rewrite::fillOpenerList(state);
        rewrite::fillCloserList(state);
        if (plusMode) {
            rewrite::kerd2lista(state);
            rewrite::kulcs2lista(state);
            rewrite::applyFirstPersonReplacements(state);
        }
        // Maps the whole line to its sentence number. A line that is the same in both persons is
        // inserted twice with the same number, which does no harm; checkReviewStory() needs the
        // number to judge the order.
        for (int k = 0; k < rewrite::sentenceCount; ++k)
            storyLines_.insert(rewrite::storyLine(state.openerList.value(k), rewrite::storyAnswer(k, plusMode == 1),
                                                  state.closerList.value(k)),
                               k);
    }
}

// Counts the windows the program has registered, from 0 to 3, whether or not they are shown. The
// driver takes this count before an event, and checkWindows() compares it with the count after.
int Checker::drillOrChooserOpen(Program& program)
{
    return (program.alap() ? 1 : 0) + (program.b09d1() ? 1 : 0) + (program.b09d4() ? 1 : 0);
}

// Called by the driver before it sends keys to the story box; from then on checkB09d4() stops
// comparing the story's text. A null window is accepted and does nothing.
void Checker::markStoryTouched(B09d4* window)
{
    if (window)
        window->setProperty(storyTouchedKey, true);
}

// Returns the first broken rule as text, or an empty string when they all hold. The boxes come
// first, because they are judged even when the event ended the program; the window checks after
// them need a program that still runs.
QString Checker::check(Program& program, const QList<SoakFeedback::Box>& boxes, const EventFacts& facts)
{
    for (const SoakFeedback::Box& box : boxes) {
        const QString fault = checkBox(box);
        if (!fault.isEmpty())
            return fault;
    }
    // An ended program may have closed its windows in any combination, so the rules about them no
    // longer apply.
    if (program.hasEnded())
        return QString();
    QString fault = checkWindows(program, facts);
    if (fault.isEmpty())
        fault = checkAnswerBoxes(program, facts);
    if (fault.isEmpty() && program.b09d1())
        fault = checkB09d1(program, program.b09d1());
    if (fault.isEmpty() && program.b09d4())
        fault = checkB09d4(program, program.b09d4());
    if (fault.isEmpty())
        fault = checkHistory(program, facts);
    return fault;
}

QString Checker::checkHistory(Program& program, const EventFacts& facts)
{
    // Tab leaves the table of runs for the next control; the arrow keys
    // move within it.
    QWidget* history = program.history();
    // tabbedFrom is set only when the learner pressed Tab with the focus on the table. If the same
    // widget still has the focus afterwards, Tab was swallowed there and a keyboard user could not
    // get out.
    if (history && facts.tabbedFrom && history->focusWidget() == facts.tabbedFrom)
        return QStringLiteral("history: Tab left the focus in the table of runs");
    return QString();
}

QString Checker::checkWindows(Program& program, const EventFacts& facts)
{
    // The windows the program knows of, with null for those not open. The comparison goes both
    // ways: each one registered must be visible, and each visible FormWindow must be registered
    // here.
    const FormWindow* registered[] = {program.sobre(), program.hatter(), program.alap(), program.b09d1(),
                                      program.b09d4()};
    for (const FormWindow* window : registered) {
        if (window && !window->isVisible())
            return QStringLiteral("window %1 is open for the program but not shown").arg(window->objectName());
    }
    // Every window on screen is the one the program knows by its name.
    int shownDrillOrChooser = 0;
    const QWidgetList topLevels = QApplication::topLevelWidgets();
    for (QWidget* widget : topLevels) {
        // The history window is recognised by its object name, as it is not among the registered
        // FormWindows. A second one, or one left behind after the program dropped its pointer, is
        // a fault.
        if (widget->objectName() == QLatin1String("history") && widget->isVisible() && widget != program.history())
            return QStringLiteral("a history window is on screen that the program does not know");
        auto* window = qobject_cast<FormWindow*>(widget);
        if (!window || !window->isVisible())
            continue;
        bool known = false;
        // Null entries need no test of their own: window is not null at this point, so it cannot
        // equal them.
        for (const FormWindow* open : registered)
            known = known || open == window;
        if (!known)
            return QStringLiteral("window %1 is on screen but the program has no such window open")
                .arg(window->objectName());
        if (window == program.alap() || window == program.b09d1() || window == program.b09d4())
            ++shownDrillOrChooser;
    }

    const int open = drillOrChooserOpen(program);
    Sobre* sobre = program.sobre();
    // splashDone 0 means the splash is still up. It then has to be there alone, without "&OK" and
    // with Timer1 running, since that timer is what ends it. The return below keeps the rules for
    // later stages from being applied to it.
    if (program.shared().splashDone == 0) {
        if (!sobre)
            return QStringLiteral("the splash window is gone but splashDone is still 0");
        if (open != 0)
            return QStringLiteral("%1 of the chooser and the drill windows are open during the splash").arg(open);
        if (!sobre->okButton()->isHidden() || !sobre->timer1()->isActive())
            return QStringLiteral("the splash window shows \"&OK\" or has stopped its closing timer");
        return QString();
    }
    // The same window class serves as the About box later, with the opposite rules: "&OK" can be
    // pressed and Timer1 stands still. isHidden() asks whether the button itself was hidden, not
    // whether its window is on screen at the moment.
    if (sobre && (sobre->okButton()->isHidden() || !sobre->okButton()->isEnabled() || sobre->timer1()->isActive()))
        return QStringLiteral("the About box has no usable \"&OK\" or will close by itself");
    // Every load of the chooser brings the background back.
    if (program.alap() && program.alap() != facts.chooserBefore && !program.hatter())
        return QStringLiteral("the chooser opened without the background window");
    // Both counts are tested, the program's pointers and the windows really on screen, and the
    // message gives the larger one.
    if (open > 1 || shownDrillOrChooser > 1)
        return QStringLiteral("%1 of the chooser and the drill windows are open at once (alap %2, b09d1 %3, b09d4 %4)")
            .arg(qMax(open, shownDrillOrChooser))
            .arg(program.alap() ? 1 : 0)
            .arg(program.b09d1() ? 1 : 0)
            .arg(program.b09d4() ? 1 : 0);
    // Moving by the buttons always leaves exactly one of them open; only a
    // close box or "&End" leaves none.
    if (facts.drillOrChooserOpenBefore == 1 && open == 0 && facts.kind == EventFacts::Kind::Other)
        return QStringLiteral("acting in %1 left no chooser and no drill window open").arg(facts.window);
    return QString();
}

// Holds the answer boxes of both drill windows to their length bound after each event, however the
// text got there. The bound itself is allowed: a box with exactly maximumLength characters passes.
QString Checker::checkAnswerBoxes(Program& program, const EventFacts& facts)
{
    const DrillWindow* windows[] = {program.b09d1(), program.b09d4()};
    for (const DrillWindow* window : windows) {
        if (!window)
            continue;
        for (const AnswerBox* box : window->findChildren<AnswerBox*>()) {
            if (box->text().size() > AnswerBox::maximumLength)
                return QStringLiteral("%1: box %2 holds %3 characters")
                    .arg(window->objectName(), box->objectName())
                    .arg(box->text().size());
        }
        // A paste that did not fit was cut, and the status line says so.
        if (facts.pasteCut && window->objectName() == facts.window
            && !window->statusLine()->text().startsWith(DrillWindow::cutAtBoundNote()))
            return QStringLiteral("%1: a paste was cut at the bound, but the status line reads %2")
                .arg(window->objectName(), quoted(window->statusLine()->text()));
    }
    return QString();
}

// Works from what holds at any time (code, counts, caption, buttons, transcript) to what holds
// only during a run. The order matters: the later steps use the exercise code as an array index
// and the entry as a place in the pool.
QString Checker::checkB09d1(Program& program, B09d1* window)
{
    const wordform::WordFormState& state = program.wordFormState();
    const int code = program.shared().exerciseCode;
    // This has to come first: code - 1 indexes the captions below, and code itself indexes
    // formsOfPerson_.
    if (code < 1 || code > 5)
        return QStringLiteral("b09d1 is open with exercise code %1").arg(code);
    // removedCount may equal targetCount here, as it does after a finished run. During a run the
    // stricter test further down applies.
    if (state.removedCount < 0 || state.removedCount > state.targetCount)
        return QStringLiteral("b09d1: removedCount %1 with targetCount %2").arg(state.removedCount).arg(state.targetCount);

    // A practice run of missed items: nouns as in 1a-c, or verbs.
    const bool practice = window->practising();
    // Practice and review runs borrow code 4 for nouns and code 5 for verbs; with any other code
    // the caption and the pool could not be told.
    if (practice && code != 4 && code != 5)
        return QStringLiteral("b09d1: a practice run in exercise %1").arg(code);
    static const char* const captions[] = {": 1a.", ": 1b.", ": 1c.", ": 1a-c.", ": 2."};
    const QString kind = window->reviewing() ? QStringLiteral("review") : QStringLiteral("practice");
    // The normal caption comes from the code, the practice one from the kind of run. A review with
    // code 4 therefore reads "  Brelo! 9. lecke: review of nouns."
    const QString caption = !practice ? QLatin1String(captions[code - 1])
        : code == 4                   ? QStringLiteral(": %1 of nouns.").arg(kind)
                                      : QStringLiteral(": %1 of verbs.").arg(kind);
    if (window->windowTitle() != wordFormTitle + caption)
        return QStringLiteral("b09d1: caption %1 for exercise %2").arg(quoted(window->windowTitle())).arg(code);
    // The switch button of the exercise on screen is the one disabled; in
    // practice every one leads to a normal exercise.
    static const char* const switches[] = {"Command10", "Command5", "Command13", "Command16", "Command6"};
    // The comparison is a fault when "enabled" equals "is the current exercise". In exercise 2
    // Command5 has to be disabled and the other four enabled; in practice the right side is false
    // for all five, so each must be enabled.
    for (int other = 1; other <= 5; ++other) {
        auto* button = control<QPushButton>(window, switches[other - 1]);
        if (!button || button->isEnabled() == (other == code && !practice))
            return QStringLiteral("b09d1: switch button %1 is %2 in exercise %3")
                .arg(QLatin1String(switches[other - 1]), button && button->isEnabled() ? "enabled" : "disabled")
                .arg(code);
    }

    auto* start = control<QPushButton>(window, "Command1");
    auto* prompt = control<QLabel>(window, "Label8");
    auto* transcript = control<QTextEdit>(window, "Text3");
    if (!start || !prompt || !transcript)
        return QStringLiteral("b09d1 lacks one of Command1, Label8, Text3");

    // The transcript: entries "form; " or "form*; ", each form one that the
    // check accepts for the exercise on screen.
    const QString text = transcript->toPlainText();
    // Because every entry ends with the separator, the last part of the split is empty: "a; b*; "
    // gives "a", "b*" and "". An empty transcript gives one empty part, so last() is valid and the
    // loop below does nothing.
    const QStringList entries = text.split(QStringLiteral("; "));
    if (!entries.last().isEmpty())
        return QStringLiteral("b09d1: transcript %1 does not end with \"; \"").arg(quoted(text));
    // Counts the entries without a star. During a run this has to equal removedCount, the number
    // of items answered at the first attempt.
    int unmarked = 0;
    for (qsizetype i = 0; i + 1 < entries.size(); ++i) {
        QString form = entries.at(i);
        if (form.endsWith(QLatin1Char('*')))
            form.chop(1);
        else
            ++unmarked;
        bool accepted = false;
        // Exercise 5 takes infinitives, exercise 4 a form of any of the three persons, and
        // exercises 1 to 3 only forms of their own person. The test is whether the form exists
        // there, not which item it was given for.
        if (code == 5)
            accepted = infinitives_.contains(form);
        else if (code == 4)
            accepted = formsOfPerson_[1].contains(form) || formsOfPerson_[2].contains(form)
                || formsOfPerson_[3].contains(form);
        else
            accepted = formsOfPerson_[code].contains(form);
        if (!accepted)
            return QStringLiteral("b09d1: transcript entry %1 is no accepted answer of exercise %2 (transcript %3)")
                .arg(quoted(entries.at(i)))
                .arg(code)
                .arg(quoted(text));
    }

    // "&Start" is disabled exactly while a run goes on, and the rest of the method relies on that.
    // Without a run there is no current item, so prompt, pool and expected answer are not
    // examined.
    const bool running = !start->isEnabled();
    if (!running)
        return QString();
    const bool nouns = code <= 4;
    // plusMode chooses between the standard and the extended pool. A practice run follows neither;
    // its length is the number of its practiceItems.
    const int standard = nouns ? wordform::standardNounCount : wordform::standardVerbCount;
    const int extended = nouns ? wordform::nounCount : wordform::verbCount;
    if (practice && state.targetCount != state.practiceItems.size())
        return QStringLiteral("b09d1: a practice run of %1 items has targetCount %2")
            .arg(state.practiceItems.size())
            .arg(state.targetCount);
    if (!practice && state.targetCount != (state.plusMode ? extended : standard))
        return QStringLiteral("b09d1: a run of exercise %1 (plusMode %2) has targetCount %3")
            .arg(code)
            .arg(state.plusMode)
            .arg(state.targetCount);
    // Stricter than the test above: once the last item is removed, the same event has to end the
    // run.
    if (state.removedCount >= state.targetCount)
        return QStringLiteral("b09d1: a run goes on with removedCount %1 of %2").arg(state.removedCount).arg(state.targetCount);
    if (unmarked != state.removedCount)
        return QStringLiteral("b09d1: %1 items answered at the first attempt in the transcript, removedCount %2 "
                              "(transcript %3)")
            .arg(unmarked)
            .arg(state.removedCount)
            .arg(quoted(text));
    // The place in the pool and the item's number are the same in a normal run. In practice the
    // pool holds just the chosen items, so practiceEntry says where in it the run is, and
    // itemIndex still counts in the full table.
    const int entry = practice ? state.practiceEntry : state.itemIndex;
    if (entry < 0 || entry >= state.targetCount)
        return QStringLiteral("b09d1: current item %1 outside the pool of %2").arg(entry).arg(state.targetCount);
    const QStringList& pool = practice ? state.practicePool : nouns ? state.nounList : state.verbList;
    // An item that is done shows as an empty entry, so the others keep their places. value() also
    // gives an empty string for an index past the end, which ends in the same fault.
    const QString word = pool.value(entry);
    if (word.isEmpty())
        return QStringLiteral("b09d1: the current item %1 has left the pool").arg(entry);
    // Ties the pool to the item number. In practice the two indexes differ, and a mix-up would ask
    // for one word and check the answer to another.
    if (word != (nouns ? wordform::noun(state.itemIndex) : wordform::verb(state.itemIndex)))
        return QStringLiteral("b09d1: pool entry %1 (%2) is not item %3").arg(entry).arg(word).arg(state.itemIndex);
    if (prompt->text() != QStringLiteral("  ") + word)
        return QStringLiteral("b09d1: prompt %1 for item %2 (%3)").arg(quoted(prompt->text())).arg(state.itemIndex).arg(word);
    // In exercises 1 to 3 the person is the code itself; exercise 4 changes it from item to item
    // and is left out here.
    if (nouns && code != 4 && state.person != code)
        return QStringLiteral("b09d1: exercise %1 asks for person %2").arg(code).arg(state.person);
    // A practice item belongs to the person it was kept for, so the noun alone is not enough to
    // tell what should be asked.
    if (practice && nouns && state.person != state.practiceItems.value(entry).person)
        return QStringLiteral("b09d1: practice item %1 asks for person %2, not its own %3")
            .arg(state.itemIndex)
            .arg(state.person)
            .arg(state.practiceItems.value(entry).person);
    // Built afresh from the tables instead of taken from the state, so that an expected answer
    // left over from the item before is noticed.
    const QString expected = nouns ? wordform::buildPossessive(state.itemIndex, state.person).expectedAnswer
                                   : wordform::infinitive(state.itemIndex);
    if (state.expectedAnswer != expected)
        return QStringLiteral("b09d1: expected answer %1 for item %2 person %3, should be %4")
            .arg(quoted(state.expectedAnswer))
            .arg(state.itemIndex)
            .arg(state.person)
            .arg(quoted(expected));
    return QString();
}

// Unlike the word-form check this one remembers: it keeps properties on the window to see when a
// run starts. It has to be called after each event, or a start would go unnoticed and the story be
// compared with the wrong person's.
QString Checker::checkB09d4(Program& program, B09d4* window)
{
    const rewrite::RewriteState& state = program.rewriteState();
    if (state.itemIndex < 0 || state.itemIndex >= rewrite::sentenceCount)
        return QStringLiteral("b09d4: sentence index %1").arg(state.itemIndex);
    auto* start = control<QPushButton>(window, "Command1");
    auto* story = control<QTextEdit>(window, "Text4");
    auto* prompt = control<QLabel>(window, "Label3");
    auto* closer = control<QLineEdit>(window, "Text3");
    if (!start || !story || !prompt || !closer)
        return QStringLiteral("b09d4 lacks one of Command1, Text4, Label3, Text3");

    const bool review = window->reviewing();
    if (window->windowTitle() != rewriteTitle + (review ? QStringLiteral(" Review of the story.") : QString()))
        return QStringLiteral("b09d4: caption %1").arg(quoted(window->windowTitle()));
    if (auto* four = control<QPushButton>(window, "Command12"); !four || four->isEnabled())
        return QStringLiteral("b09d4: its own \"&4\" button is enabled");

    const bool running = !start->isEnabled();
    // A start is the step from not running to running. On a new window the property is unset and
    // reads as false, so the first run is seen as a start too.
    if (running && !window->property(wasRunningKey).toBool()) {
        // A run has just started: the story box is the program's again.
        window->setProperty(runVariantKey, state.plusMode);
        window->setProperty(storyTouchedKey, false);
    }
    // Stored only after the comparison above, which needs the value from the event before.
    window->setProperty(wasRunningKey, running);

    if (running) {
        // A review plays each sentence in the person of the run that asked it.
        if (!review && window->property(runVariantKey).toInt() != state.plusMode)
            return QStringLiteral("b09d4: plusMode changed to %1 during a run").arg(state.plusMode);
        // plusMode chooses between the two prompt lists, whereas closerList serves both persons.
        // The closer's box shows its text after one leading blank.
        const QStringList& prompts = state.plusMode ? state.plusPromptList : state.promptList;
        if (prompt->text() != prompts.value(state.itemIndex))
            return QStringLiteral("b09d4: prompt %1 at sentence %2").arg(quoted(prompt->text())).arg(state.itemIndex);
        if (closer->text() != QStringLiteral(" ") + state.closerList.value(state.itemIndex))
            return QStringLiteral("b09d4: closer %1 at sentence %2").arg(quoted(closer->text())).arg(state.itemIndex);
    }

    // The learner's own edits cannot be told from a fault of the program, so the story is left
    // alone until the next run starts.
    if (window->property(storyTouchedKey).toBool())
        return QString();
    const QString text = story->toPlainText();
    if (review)
        return checkReviewStory(text);
    const QVariant variant = window->property(runVariantKey);
    if (!variant.isValid()) {
        if (!text.isEmpty())
            return QStringLiteral("b09d4: story box %1 before any run").arg(quoted(text));
        return QString();
    }
    // Uses the person kept from the start of the run, not the present plusMode, which is held
    // fixed only while a run goes on.
    const QStringList& answers = variant.toInt() ? state.plusAnswerList : state.answerList;
    QString expected;
    int lines = -1;
    // Builds the story line by line and looks for the length at which it equals the box. With two
    // sentences done the match comes at k = 2. The loop goes up to sentenceCount itself, because
    // the finished story matches only after the last line was added.
    for (int k = 0; k <= rewrite::sentenceCount; ++k) {
        if (text == expected) {
            lines = k;
            break;
        }
        if (k < rewrite::sentenceCount)
            expected += rewrite::storyLine(state.openerList.value(k), answers.value(k), state.closerList.value(k))
                + QLatin1Char('\n');
    }
    if (lines < 0)
        return QStringLiteral("b09d4: story box %1 is no beginning of the story (person %2)")
            .arg(quoted(text))
            .arg(variant.toInt() ? 1 : 3);
    // Sentence index 3 means that sentences 0 to 2 are done, so three lines must stand in the box.
    // A run that is over leaves the complete story.
    if (running && lines != state.itemIndex)
        return QStringLiteral("b09d4: %1 story lines at sentence %2").arg(lines).arg(state.itemIndex);
    if (!running && lines != rewrite::sentenceCount)
        return QStringLiteral("b09d4: a finished run left %1 story lines").arg(lines);
    return QString();
}

QString Checker::checkReviewStory(const QString& text)
{
    // A review's story box: the lines of the sentences reviewed so far, each
    // as the story in its person has it, in the story's order.
    QStringList lines = text.split(QLatin1Char('\n'));
    // Text ending in a line break splits into its lines and one empty part, which is dropped. An
    // empty box splits into a single empty part and so ends up with no lines, which is right
    // before the first answer of a review.
    if (lines.last().isEmpty())
        lines.removeLast();
    else if (!text.isEmpty())
        return QStringLiteral("b09d4: review story box %1 does not end with a line break").arg(quoted(text));
    // Starting from -1 lets any sentence come first. Equal numbers in a row are allowed, since a
    // sentence can be reviewed in both persons; a smaller number breaks the order. The message
    // counts sentences from 1.
    int last = -1;
    for (const QString& line : lines) {
        const int sentence = storyLines_.value(line, -1);
        if (sentence < 0 || sentence < last)
            return QStringLiteral("b09d4: review story line %1 is no line of the story after sentence %2")
                .arg(quoted(line))
                .arg(last + 1);
        last = sentence;
    }
    return QString();
}

// Finds out from the text which message it is, then holds the asker, icon and title to what
// belongs to that message. Tests for a whole text or for a beginning are used according to whether
// something variable follows.
QString Checker::checkBox(const SoakFeedback::Box& shownBox)
{
    // A box shows CR LF line breaks as plain line feeds.
    SoakFeedback::Box box = shownBox;
    box.text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    auto lines = [](QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); };
    // Compares the three properties beside the text and names both sides in the fault, so that one
    // line of the log shows what was wrong.
    auto expect = [&](const QString& asker, Feedback::Icon icon, const QString& title) -> QString {
        if (box.asker != asker || box.icon != icon || box.title != title)
            return QStringLiteral("message box %1 from %2 with icon %3 and title %4; expected from %5, icon %6, title %7")
                .arg(quoted(box.text), box.asker, QLatin1String(iconName(box.icon)), quoted(box.title), asker,
                     QLatin1String(iconName(icon)), quoted(title));
        return QString();
    };
    // Gives the word-form title to any asker other than b09d4, so fromDrill() has to have ruled
    // out the other windows before this title is used.
    auto drillTitle = [&] { return box.asker == QLatin1String("b09d4") ? rewriteTitle : wordFormTitle; };
    auto fromDrill = [&]() -> QString {
        if (box.asker != QLatin1String("b09d1") && box.asker != QLatin1String("b09d4"))
            return QStringLiteral("message box %1 from %2, which is no drill window").arg(quoted(box.text), box.asker);
        return QString();
    };

    // The wording is taken from the program's own setMessages() into a fresh object, so a change
    // there needs no second change here.
    SharedValues reference;
    setMessages(reference);
    if (box.text == reference.msgWrong) {
        const QString fault = fromDrill();
        return fault.isEmpty() ? expect(box.asker, Feedback::Icon::Exclamation, drillTitle()) : fault;
    }
    if (box.text == wordFormDone)
        return expect(QStringLiteral("b09d1"), Feedback::Icon::Stop, wordFormTitle);
    if (box.text == rewriteDone)
        return expect(QStringLiteral("b09d4"), Feedback::Icon::Stop, rewriteTitle);
    if (box.text == capitalWarning)
        return expect(QStringLiteral("b09d4"), Feedback::Icon::Exclamation, rewriteTitle);
    if (box.text == lines(drillHelpText())) {
        const QString fault = fromDrill();
        return fault.isEmpty() ? expect(box.asker, Feedback::Icon::Information, drillTitle()) : fault;
    }
    if (box.text == lines(aboutMessage()))
        return expect(QStringLiteral("sobre"), Feedback::Icon::Information, QStringLiteral("About Brelo!"));
    if (box.text.startsWith(solutionPrefix())) {
        const QString fault = fromDrill();
        if (!fault.isEmpty())
            return fault;
        // The two drills show the solution with different icons: the word-form window with an
        // exclamation mark, the rewrite window with the information sign.
        return expect(box.asker,
                      box.asker == QLatin1String("b09d1") ? Feedback::Icon::Exclamation : Feedback::Icon::Information,
                      drillTitle());
    }
    // The learning record: trouble told over the window in use, and the
    // question of the chooser's "&Forget my progress...".
    if (box.text.startsWith(QStringLiteral("The file that keeps your progress could not be read"))
        || box.text.startsWith(QStringLiteral("Your progress cannot be saved now"))
        || box.text.startsWith(QStringLiteral("Your progress could not be forgotten"))
        || box.text.startsWith(QStringLiteral("Your choice cannot be kept for the next time"))) {
        // Only the beginnings of these four texts are compared, and the asker is left open,
        // because the message appears over whichever window is in use.
        if (box.icon != Feedback::Icon::Exclamation || box.title != Program::recordTitle())
            return QStringLiteral("record message %1 with icon %2 and title %3")
                .arg(quoted(box.text), QLatin1String(iconName(box.icon)), quoted(box.title));
        return QString();
    }
    if (box.text == Program::forgetQuestion())
        return expect(QStringLiteral("alap"), Feedback::Icon::Question, Program::recordTitle());
    // Any text not recognised above is a fault. A new message in the program therefore needs a
    // branch here, or the soak stops at its first appearance.
    return QStringLiteral("message box with a text that is none of the program's: %1 (from %2)")
        .arg(quoted(box.text), box.asker);
}

// For use once the Program is gone and deferred deletions have run, as Driver::endRun() does.
// Hidden windows count as well, since a forgotten one would otherwise pile up unseen over many
// runs.
QString Checker::checkTornDown()
{
    const QWidgetList topLevels = QApplication::topLevelWidgets();
    for (QWidget* widget : topLevels) {
        if (qobject_cast<FormWindow*>(widget) || widget->objectName() == QLatin1String("history"))
            return QStringLiteral("window %1 outlived its program run").arg(widget->objectName());
    }
    return QString();
}

} // namespace brelo::soak
