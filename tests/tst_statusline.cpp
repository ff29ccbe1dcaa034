// The status line of the drill windows and the boxes beside it: progress,
// the rule or else the kind of each mistake, in the wrong-answer box and the
// status line, and the result at the end of a run, in the completion box
// and the status line.

#include "support.h"

#include "input/diagnosis.h"
#include "input/mistake.h"
#include "kit/twips.h"
#include "rewrite/diagnosis.h"
#include "wordform/diagnosis.h"
#include "wordform/nouns.h"
#include "wordform/verbs.h"

#include <QAccessible>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStatusBar>

using namespace brelo;
using namespace Qt::StringLiterals;
using test::child;
using test::Run;

namespace {

const QString dot = QStringLiteral(" \u00B7 ");

// The parts of a status line as the window joins them.
QString line(const QStringList& parts)
{
    return parts.join(dot);
}

// A status line after a right answer without what that answer means
// ("ablakom — my window", tst_glosses): the progress or the summary.
QString progressPart(const QString& status)
{
    return status.section(dot, 1);
}

using test::WordDrill;

const QString wrongText = u"Sorry, it's wrong. Try again. Pay attention to the spelling too."_s;

// What a screen reader reads of the status line: its name and description.
QString heard(QLabel* statusLine)
{
    QAccessibleInterface* line = QAccessible::queryAccessibleInterface(statusLine);
    return line ? line->text(QAccessible::Name) + u'|' + line->text(QAccessible::Description) : QString();
}

// Types `answer` into the answer box of `window`, presses Enter and checks
// what a wrong answer that breaks one rule brings: the wrong-answer box and
// its beep as ever, with the rule's headline and explanation under the
// box's text; the status line unchanged while the box is open, then
// "<rule>: <hint> · <progress>" with the explanation as tooltip and
// description, and no accepted form anywhere in either.
void checkRuleShown(Run& run, DrillWindow* window, const QString& answer, const Diagnosis& diagnosis,
                    const QString& progress, const QStringList& accepted)
{
    auto* box = child<QLineEdit>(window, "Text1");
    QLabel* statusLine = window->statusLine();
    const qsizetype boxes = run.feedback.boxes.size();
    const int beeps = run.feedback.beeps;
    const QString before = statusLine->text();
    QString shownWithBox;
    run.feedback.onMessage = [&](const test::RecordingFeedback::Box&) { shownWithBox = statusLine->text(); };
    box->setText(answer);
    QTest::keyClick(box, Qt::Key_Return);
    run.feedback.onMessage = nullptr;

    QCOMPARE(run.feedback.boxes.size(), boxes + 1);
    QCOMPARE(run.feedback.boxes.last().text, wrongText);
    QCOMPARE(run.feedback.boxes.last().icon, Feedback::Icon::Exclamation);
    const QString details = run.feedback.boxes.last().informative;
    QCOMPARE(details, diagnosis.headline() + u".\n"_s + diagnosis.explanation);
    QCOMPARE(run.feedback.beeps, beeps + 1);
    QCOMPARE(shownWithBox, before);
    QCOMPARE(statusLine->text(), line({diagnosis.headline(), progress}));
    QCOMPARE(statusLine->toolTip(), diagnosis.explanation);
    QCOMPARE(heard(statusLine), statusLine->text() + u'|' + diagnosis.explanation);
    QVERIFY2(!containsAnyWord(statusLine->text() + u' ' + statusLine->toolTip(), accepted),
             qPrintable(statusLine->text()));
    QVERIFY2(!containsAnyWord(details, accepted), qPrintable(details));
}

// The first near-miss of an item that names a rule not met yet.
std::optional<NearMiss> unmetRule(const QList<NearMiss>& nearMisses, const QSet<QString>& met)
{
    for (const NearMiss& nearMiss : nearMisses) {
        if (!met.contains(ruleName(nearMiss.rule)) && onlyRuleOf(nearMisses, nearMiss.answer) == nearMiss.rule)
            return nearMiss;
    }
    return std::nullopt;
}

// Answers the running word-form exercise to its end, first with a near-miss
// for every item that can show a rule not met yet.
void meetRulesInWordRun(Run& run, B09d1* window, QSet<QString>& met)
{
    wordform::WordFormState& state = run.program.wordFormState();
    auto* box = child<QLineEdit>(window, "Text1");
    const bool nouns = run.program.shared().exerciseCode != 5;
    int misses = 0;
    for (int answers = 0; state.targetCount != 0; ++answers) {
        QVERIFY(answers < 1000);
        const int index = state.itemIndex;
        const QList<NearMiss> nearMisses =
            nouns ? wordform::nounNearMisses(index, state.person) : wordform::verbNearMisses(index);
        if (const std::optional<NearMiss> slip = unmetRule(nearMisses, met)) {
            const std::optional<Diagnosis> diagnosis = nouns
                                                           ? wordform::diagnoseNoun(index, state.person, slip->answer)
                                                           : wordform::diagnoseVerb(index, slip->answer);
            QVERIFY(diagnosis);
            ++misses;
            const QString progress =
                u"Done %1 of %2 \u00B7 misses %3"_s.arg(state.removedCount).arg(state.targetCount).arg(misses);
            checkRuleShown(run, window, slip->answer, *diagnosis, progress,
                           nouns ? wordform::acceptedForms(index, state.person)
                                 : QStringList{wordform::infinitive(index)});
            if (QTest::currentTestFailed())
                return;
            met.insert(ruleName(slip->rule));
        }
        box->setText(state.expectedAnswer);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // The run ends as ever: the result with the misses.
    QVERIFY(window->statusLine()->text().contains(u"right at the first attempt"_s));
}

QSet<QString> namesOf(std::initializer_list<Rule> rules)
{
    QSet<QString> names;
    for (Rule rule : rules)
        names.insert(ruleName(rule));
    return names;
}

} // namespace

class TestStatusLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clientAreaKeepsItsSize();
    void emptyWhileReady();
    void progressDuringRun();
    void mistakeNamedAfterTheBoxCloses_data();
    void mistakeNamedAfterTheBoxCloses();
    void resultAtCompletion();
    void resultOfFlawlessRun();
    void screenReadersHearEachVerdict();
    void rewriteSentenceAndMistake();
    void rewriteResult();
    void ruleNamedInTheWindow_data();
    void ruleNamedInTheWindow();
    void everyRuleInTheRealWindows();
};

void TestStatusLine::clientAreaKeepsItsSize()
{
    Run run;
    run.toChooser();
    run.program.openExercise(run.program.alap(), 1);
    B09d1* words = run.program.b09d1();
    QCOMPARE(words->client()->size(), twSize(9210, 5880));
    QVERIFY(words->statusBar()->isVisible());
    QVERIFY(words->statusBar()->geometry().top() >= words->centralWidget()->geometry().bottom());
    QVERIFY(words->height() >= words->client()->height() + words->statusBar()->height());

    words->exercise4Clicked();
    B09d4* story = run.program.b09d4();
    QCOMPARE(story->client()->size(), twSize(9225, 5880));
    QVERIFY(story->statusBar()->geometry().top() >= story->centralWidget()->geometry().bottom());
}

void TestStatusLine::emptyWhileReady()
{
    WordDrill drill(1);
    QVERIFY(drill.status().isEmpty());
    QVERIFY(drill.window->statusProgress()->isHidden());
    drill.window->startClicked();
    QVERIFY(!drill.status().isEmpty());
    // "&Plus" and a switch button abandon the run: Ready again.
    drill.window->plusClicked();
    QVERIFY(drill.status().isEmpty());
    QVERIFY(drill.window->statusProgress()->isHidden());
    drill.window->startClicked();
    drill.window->switchClicked(2);
    QVERIFY(drill.status().isEmpty());
}

void TestStatusLine::progressDuringRun()
{
    WordDrill drill(5);
    drill.window->startClicked();
    QCOMPARE(drill.status(), line({"Done 0 of 18", "misses 0"}));
    QProgressBar* bar = drill.window->statusProgress();
    QVERIFY(!bar->isHidden());
    QCOMPARE(bar->maximum(), 18);
    drill.answerRight();
    drill.answerRight();
    QCOMPARE(progressPart(drill.status()), line({"Done 2 of 18", "misses 0"}));
    QCOMPARE(bar->value(), 2);
    drill.answer(QStringLiteral("nem tudom"));
    drill.answerRight(); // right after a miss: stays in the pool
    QCOMPARE(progressPart(drill.status()), line({"Done 2 of 18", "misses 1"}));
    QCOMPARE(bar->value(), 2);
}

void TestStatusLine::mistakeNamedAfterTheBoxCloses_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("person");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("kind");

    // 1a: 49 "cipő" → cipőm; 1b: 25 "kanál" → kanalad; 1c: 46 "tükör" → tükre
    QTest::newRow("ő typed as ö") << 1 << 49 << 1 << u"cip\u00F6m"_qs << "Only the accents differ";
    QTest::newRow("accent missing") << 2 << 84 << 2 << "hazad" << "Only the accents differ";
    QTest::newRow("capital letter") << 3 << 46 << 3 << u"T\u00FCkre"_qs << "Only capital and small letters differ";
    QTest::newRow("blank inside") << 1 << 0 << 1 << "ablak om" << "Only the blanks differ";
    QTest::newRow("letter missing") << 3 << 46 << 3 << u"t\u00FCke"_qs << "One letter is missing";
    QTest::newRow("letter too many") << 2 << 25 << 2 << "kanalaad" << "One letter too many";
    QTest::newRow("letter wrong") << 1 << 15 << 1 << "fotelam" << "One letter is wrong";
    // (The bare noun names a rule of the lesson instead: tst_diagnosis.)
    QTest::newRow("nothing near") << 1 << 0 << 1 << "ablakat" << "Check the word again";
    QTest::newRow("infinitive") << 5 << 8 << 0 << "lennni" << "One letter too many";
}

void TestStatusLine::mistakeNamedAfterTheBoxCloses()
{
    QFETCH(int, code);
    QFETCH(int, index);
    QFETCH(int, person);
    QFETCH(QString, answer);
    QFETCH(QString, kind);

    WordDrill drill(code);
    drill.window->startClicked();
    // Put the item under test on screen, as a draw would.
    wordform::WordFormState& state = drill.run.program.wordFormState();
    state.itemIndex = index;
    if (code == 5) {
        state.expectedAnswer = state.infinitiveList.value(index);
    } else {
        state.person = person;
        drill.window->buildExpected();
    }
    const QString before = drill.status();
    QString shownWithBox;
    drill.run.feedback.onMessage = [&](const test::RecordingFeedback::Box&) { shownWithBox = drill.status(); };
    drill.answer(answer);

    QCOMPARE(drill.run.feedback.boxes.size(), 1);
    // Without a rule, the box says what kind of mistake it was.
    QCOMPARE(drill.run.feedback.boxes.last().informative, kind + u'.');
    QCOMPARE(shownWithBox, before);
    const QString done = code == 5 ? QStringLiteral("Done 0 of 18") : QStringLiteral("Done 0 of 59");
    QCOMPARE(drill.status(), line({kind, done, "misses 1"}));
    // The verdict never gives the answer away.
    QVERIFY(!drill.status().contains(state.expectedAnswer));
}

// The completion box and then the status line give the result of the run:
// the items right at the first attempt of all the run's items (a verb
// missed twice is one item missed), the time, the items missed; the status
// line shows it whole, the progress bar giving up its room.
void TestStatusLine::resultAtCompletion()
{
    WordDrill drill(5);
    drill.window->startClicked();
    wordform::WordFormState& state = drill.run.program.wordFormState();
    QString missedTwice;
    QString missedOnce;
    QString shownWithBox;
    drill.run.feedback.onMessage = [&](const test::RecordingFeedback::Box& box) {
        if (box.icon == Feedback::Icon::Stop)
            shownWithBox = drill.status();
    };
    for (int answered = 0; drill.running(); ++answered) {
        const QString verb = state.verbList.value(state.itemIndex);
        if (answered == 3 && missedTwice.isEmpty()) {
            missedTwice = verb;
            drill.answer(QStringLiteral("x"));
            drill.answer(QStringLiteral("y"));
        } else if (answered == 7 && missedOnce.isEmpty() && verb != missedTwice) {
            missedOnce = verb;
            drill.answer(QStringLiteral("z"));
        }
        drill.answerRight();
    }
    QVERIFY(!missedTwice.isEmpty() && !missedOnce.isEmpty());
    const test::RecordingFeedback::Box& done = drill.run.feedback.boxes.last();
    QCOMPARE(done.text, u"The exercise has been accomplished. If you want to restart it, click the \"Restart\" button."_s);
    QCOMPARE(done.icon, Feedback::Icon::Stop);
    const QRegularExpression result(u"^16 of 18 verbs right at the first attempt \\(89 %\\) \u00B7 \\d+ s \u00B7 "_s
                                    u"missed: %1, %2$"_s.arg(missedTwice, missedOnce));
    QVERIFY2(result.match(done.informative).hasMatch(), qPrintable(done.informative));
    QCOMPARE(progressPart(drill.status()), done.informative);
    QVERIFY(shownWithBox != drill.status()); // the result comes once the box is closed
    ElidingLabel* statusLine = drill.window->statusLine();
    QVERIFY(progressPart(statusLine->toolTip())
                .startsWith(u"Run complete. Right at the first attempt: 16 of 18 verbs (89 %)."_s));
    QCOMPARE(statusLine->accessibleDescription(), statusLine->toolTip());
    QVERIFY(drill.window->statusProgress()->isHidden());
    QVERIFY(statusLine->showsWholeText());

    // "&Restart" begins a new count.
    drill.window->startClicked();
    QCOMPARE(drill.status(), line({"Done 0 of 18", "misses 0"}));
    QVERIFY(!drill.window->statusProgress()->isHidden());
}

void TestStatusLine::resultOfFlawlessRun()
{
    WordDrill drill(2);
    drill.window->startClicked();
    while (drill.running())
        drill.answerRight();
    QVERIFY2(progressPart(drill.status()).startsWith(u"59 of 59 nouns right at the first attempt (100 %)"_s + dot),
             qPrintable(drill.status()));
    QVERIFY(!drill.status().contains(QStringLiteral("missed")));
    QVERIFY(drill.window->statusLine()->toolTip().endsWith(QStringLiteral("No item was missed.")));
}

void TestStatusLine::screenReadersHearEachVerdict()
{
    WordDrill drill(1);
    drill.window->startClicked();
    QAccessibleInterface* line = QAccessible::queryAccessibleInterface(drill.window->statusLine());
    QVERIFY(line);
    auto heard = [&] { return line->text(QAccessible::Name) + QLatin1Char('|') + line->text(QAccessible::Description); };
    const QString atStart = heard();
    QVERIFY(atStart.startsWith(QStringLiteral("Done 0 of 59")));
    drill.answer(QStringLiteral("rossz"));
    QVERIFY(heard() != atStart);
    QVERIFY(line->text(QAccessible::Description).endsWith(QStringLiteral("misses 1")));
    drill.answerRight();
    QCOMPARE(line->text(QAccessible::Description), drill.status());
    QVERIFY(progressPart(drill.status()).startsWith(QStringLiteral("Done 0 of 59")));
    drill.answerRight();
    QVERIFY(progressPart(line->text(QAccessible::Description)).startsWith(QStringLiteral("Done 1 of 59")));
}

void TestStatusLine::rewriteSentenceAndMistake()
{
    Run run;
    run.toChooser();
    run.program.openExercise(run.program.alap(), 6, Alap::exercise4Heading());
    B09d4* story = run.program.b09d4();
    auto* gap = child<QLineEdit>(story, "Text1");
    QVERIFY(story->statusLine()->text().isEmpty());
    story->startClicked();
    QCOMPARE(story->statusLine()->text(), QStringLiteral("Sentence 1 of 12"));
    gap->setText(QStringLiteral("Kor\u00E1n akar felkelni"));
    QTest::keyClick(gap, Qt::Key_Return);
    QCOMPARE(story->statusLine()->text(), line({"Only capital and small letters differ", "Sentence 1 of 12"}));
    gap->setText(QStringLiteral("koran akar felkelni"));
    QTest::keyClick(gap, Qt::Key_Return);
    QCOMPARE(story->statusLine()->text(), line({"Only the accents differ", "Sentence 1 of 12"}));
    gap->setText(QStringLiteral("kor\u00E1n akar felkelni"));
    QTest::keyClick(gap, Qt::Key_Return);
    QCOMPARE(story->statusLine()->text(),
             line({u"kor\u00E1n akar felkelni \u2014 she wants to get up early"_s, "Sentence 2 of 12"}));
}

void TestStatusLine::rewriteResult()
{
    Run run;
    run.toChooser();
    run.program.openExercise(run.program.alap(), 6, Alap::exercise4Heading());
    B09d4* story = run.program.b09d4();
    auto* gap = child<QLineEdit>(story, "Text1");
    const rewrite::RewriteState& state = run.program.rewriteState();
    story->startClicked();
    for (int sentence = 0; sentence < 12; ++sentence) {
        if (sentence == 5) {
            gap->setText(QStringLiteral("egy szendvicset eszik"));
            story->nextClicked();
        }
        gap->setText(state.answerList.value(sentence));
        story->nextClicked();
    }
    // 11 of the 12 sentences right at the first attempt; the box and the
    // status line name the one missed by its prompt.
    const QString result = progressPart(story->statusLine()->text());
    QVERIFY2(QRegularExpression(u"^11 of 12 sentences right at the first attempt \\(92 %\\) \u00B7 \\d+ s \u00B7 "_s
                                u"missed: egy szendvicset eszik$"_s)
                 .match(result)
                 .hasMatch(),
             qPrintable(result));
    QCOMPARE(run.feedback.boxes.last().informative, result);
    QVERIFY(progressPart(story->statusLine()->toolTip())
                .startsWith(u"Run complete. Right at the first attempt: 11 of 12 sentences (92 %)."_s));
    QCOMPARE(story->statusLine()->accessibleDescription(), story->statusLine()->toolTip());
}

void TestStatusLine::ruleNamedInTheWindow_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("headline");

    QTest::newRow("kertom for kert in 1a")
        << 1 << 44 << u"kertom"_s << u"Vowel harmony: \"kert\" takes front-vowel endings"_s;
    QTest::newRow("szobam for szoba in 1a")
        << 1 << 55 << u"szobam"_s << u"Long final vowel: the final \"a\" of \"szoba\" gets long"_s;
    QTest::newRow("kanálam for kanál in 1a")
        << 1 << 25 << u"kanálam"_s << u"Stem change: \"kanál\" shortens its \"á\""_s;
    QTest::newRow("mosógépod for mosógép in extended 1b")
        << 2 << 104 << u"mosógépod"_s << u"Vowel harmony: \"mosógép\" takes front-vowel endings"_s;
    QTest::newRow("tanítni for tanít in 2")
        << 5 << 9 << u"tanítni"_s << u"Infinitive ending: \"tanít\" takes a linking vowel"_s;
    QTest::newRow("dohányzni for dohányzik in 2")
        << 5 << 7 << u"dohányzni"_s << u"Stem change: \"dohányzik\" gets back a vowel of its stem before -ni"_s;
    QTest::newRow("akar for akarnak in sentence 12 of 4")
        << 6 << 11 << u"Együtt akar moziba menni"_s << u"akar: make \"akar\" agree with \"mennek\""_s;
    QTest::newRow("eszni after akar in sentence 6 of 4")
        << 6 << 5 << u"egy szendvicset akar eszni"_s
        << u"Infinitive after akar: \"eszik\" has an irregular infinitive"_s;
    QTest::newRow("akarja in sentence 3 of 4")
        << 6 << 2 << u"három levelet akarja írni"_s << u"akar: \"akarja\" is the form for a definite object"_s;
}

// The mistakes of the issue, in a whole run of their exercise opened from
// the chooser: the item is answered right until it comes, then wrong, then
// right, and the run goes on to its end.
void TestStatusLine::ruleNamedInTheWindow()
{
    QFETCH(int, code);
    QFETCH(int, index);
    QFETCH(QString, answer);
    QFETCH(QString, headline);

    Run run;
    run.toChooser();
    if (code == 6) {
        run.program.openExercise(run.program.alap(), 6, Alap::exercise4Heading());
        B09d4* story = run.program.b09d4();
        auto* gap = child<QLineEdit>(story, "Text1");
        const rewrite::RewriteState& state = run.program.rewriteState();
        QVERIFY(test::press(story, "Command1"));
        while (state.itemIndex != index) {
            gap->setText(state.answerList.value(state.itemIndex));
            QTest::keyClick(gap, Qt::Key_Return);
        }
        const std::optional<Diagnosis> diagnosis = rewrite::diagnoseSentence(index, false, answer);
        QVERIFY(diagnosis);
        QCOMPARE(diagnosis->headline(), headline);
        checkRuleShown(run, story, answer, *diagnosis, u"Sentence %1 of 12"_s.arg(index + 1),
                       {state.answerList.value(index)});
        if (QTest::currentTestFailed())
            return;
        // The story goes on to its end: the twelfth sentence completes it.
        for (int sentence = index; sentence < rewrite::sentenceCount; ++sentence) {
            QCOMPARE(state.itemIndex, sentence);
            gap->setText(state.answerList.value(sentence));
            QTest::keyClick(gap, Qt::Key_Return);
        }
        QVERIFY(child<QPushButton>(story, "Command1")->isEnabled());
        return;
    }

    run.program.openExercise(run.program.alap(), code);
    B09d1* words = run.program.b09d1();
    wordform::WordFormState& state = run.program.wordFormState();
    auto* box = child<QLineEdit>(words, "Text1");
    if (index >= (code == 5 ? wordform::standardVerbCount : wordform::standardNounCount))
        QVERIFY(test::press(words, "Command9"));
    QVERIFY(test::press(words, "Command1"));
    bool met = false;
    for (int answers = 0; state.targetCount != 0; ++answers) {
        QVERIFY(answers < 1000);
        if (state.itemIndex == index && !met) {
            const std::optional<Diagnosis> diagnosis = code == 5
                ? wordform::diagnoseVerb(index, answer)
                : wordform::diagnoseNoun(index, state.person, answer);
            QVERIFY(diagnosis);
            QCOMPARE(diagnosis->headline(), headline);
            checkRuleShown(run, words, answer, *diagnosis,
                           u"Done %1 of %2 \u00B7 misses 1"_s.arg(state.removedCount).arg(state.targetCount),
                           code == 5 ? QStringList{wordform::infinitive(index)}
                                     : wordform::acceptedForms(index, state.person));
            if (QTest::currentTestFailed())
                return;
            met = true;
        }
        box->setText(state.expectedAnswer);
        QTest::keyClick(box, Qt::Key_Return);
    }
    QVERIFY(met);
    // The missed item was written with "*" and the run completed as ever.
    QCOMPARE(child<QTextEdit>(words, "Text3")->toPlainText().count(u'*'), 1);
    QCOMPARE(child<QPushButton>(words, "Command1")->text(), u"&Restart"_s);
}

// One pass through the program's windows in which every rule of the lesson
// is met once: an extended 1a-c run (the person drawn for every noun), an
// extended run of 2 through the window's switch button, and the story
// through the "&4" button.
void TestStatusLine::everyRuleInTheRealWindows()
{
    Run run;
    run.toChooser();
    run.program.openExercise(run.program.alap(), 4);
    B09d1* words = run.program.b09d1();

    QSet<QString> nounRules;
    QVERIFY(test::press(words, "Command9"));
    QVERIFY(test::press(words, "Command1"));
    meetRulesInWordRun(run, words, nounRules);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(nounRules, namesOf({Rule::VowelHarmony, Rule::Rounding, Rule::LinkingVowel, Rule::ThirdPerson,
                                 Rule::LongFinalVowel, Rule::StemChange, Rule::Person, Rule::NoEnding}));

    QSet<QString> verbRules;
    QVERIFY(test::press(words, "Command6"));
    QVERIFY(test::press(words, "Command9"));
    QVERIFY(test::press(words, "Command1"));
    meetRulesInWordRun(run, words, verbRules);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(verbRules, namesOf({Rule::NoEnding, Rule::IkVerb, Rule::InfinitiveEnding, Rule::IrregularVerb,
                                 Rule::StemChange}));

    QVERIFY(test::press(words, "Command15"));
    B09d4* story = run.program.b09d4();
    QVERIFY(story);
    auto* gap = child<QLineEdit>(story, "Text1");
    const rewrite::RewriteState& state = run.program.rewriteState();
    QSet<QString> storyRules;
    QVERIFY(test::press(story, "Command1"));
    for (int sentence = 0; sentence < rewrite::sentenceCount; ++sentence) {
        QCOMPARE(state.itemIndex, sentence);
        const QList<NearMiss> nearMisses = rewrite::sentenceNearMisses(sentence, false);
        if (const std::optional<NearMiss> slip = unmetRule(nearMisses, storyRules)) {
            const std::optional<Diagnosis> diagnosis = rewrite::diagnoseSentence(sentence, false, slip->answer);
            QVERIFY(diagnosis);
            checkRuleShown(run, story, slip->answer, *diagnosis, u"Sentence %1 of 12"_s.arg(sentence + 1),
                           {state.answerList.value(sentence)});
            if (QTest::currentTestFailed())
                return;
            storyRules.insert(ruleName(slip->rule));
        }
        gap->setText(state.answerList.value(sentence));
        QTest::keyClick(gap, Qt::Key_Return);
    }
    QCOMPARE(storyRules, namesOf({Rule::Akar, Rule::InfinitiveAfterAkar, Rule::VerbalPrefix, Rule::WordOrder}));
    QVERIFY(story->statusLine()->text().contains(u"right at the first attempt"_s));
}

QTEST_MAIN(TestStatusLine)
#include "tst_statusline.moc"
