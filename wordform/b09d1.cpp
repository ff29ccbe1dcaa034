/*
 * Runs a word drill of five exercises: possessive endings on nouns (codes 1 to 4) and infinitives
 * of verbs (code 5). Change puts the window back to a state without a run, a preset method then
 * sets it up for an exercise, practice or review, and startClicked readies the pool and asks the
 * first item through pickItem. An answer goes from nextClicked to control or contr, then either to
 * acceptItem, which moves on through Randi, or to reportMistake, which leaves the item standing.
 * They share state_, where a targetCount above 0 marks a run and missFlag a miss on the current
 * item.
 */
#include "wordform/b09d1.h"

#include "drill/shared.h"
#include "input/answerbox.h"
#include "input/hungariankey.h"
#include "input/meaning.h"
#include "input/mistake.h"
#include "input/wronganswer.h"
#include "kit/feedback.h"
#include "kit/fonts.h"
#include "kit/guard.h"
#include "kit/picturebox.h"
#include "kit/randomsource.h"
#include "kit/twips.h"
#include "progress/recordkeeper.h"
#include "resources/pictures.h"
#include "wordform/diagnosis.h"
#include "wordform/glosses.h"
#include "wordform/wordformstate.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

namespace brelo {

namespace {

const QString sans = QStringLiteral("MS Sans Serif");
const QString serif = QStringLiteral("MS Serif");
const QString arial = QStringLiteral("Arial");
const QColor darkGrey(64, 64, 64);
const QColor brown(128, 64, 0);
// What the prompt says it is while it shows no word.
const QString promptDescription = QStringLiteral("Prompt");

// What each exercise of this window shows and draws from.
struct ExerciseInfo {
    const char* captionSuffix; // appended to the caption base
    const char* number;        // Label7
    const char* hint;          // Label3; empty for 1a-c, which shows the person instead
    int person;                // 0 when drawn for each item
    const char* name;          // the exercise in the learning record
};

// The row for an exercise code is at code - 1, the same rule as for switchButtons_, so a new row
// must keep both in step. The hints hold a non-ASCII letter and are therefore read with fromUtf8,
// not as Latin-1.
const ExerciseInfo exercises[] = {
    {": 1a.", "1a.", "-m/-om/-am/-em/-\u00F6m", 1, "1a"},
    {": 1b.", "1b.", "-d/-od/-ad/-ed/-\u00F6d", 2, "1b"},
    {": 1c.", "1c.", "-a/-ja/-e/-je", 3, "1c"},
    {": 1a-c.", "1a-c.", "", 0, "1a-c"},
    {": 2.", "2.", "-ni/-ani/-eni", 0, "2"},
};

const ExerciseInfo* exerciseInfo(int code)
{
    // Codes outside 1 to 5 have no row here: code 6, which exercise4Clicked passes on, gives
    // nullptr, and callers must test for it. Code 4 gives exercises[3], the row "1a-c".
    return code >= 1 && code <= 5 ? &exercises[code - 1] : nullptr;
}

} // namespace

QString B09d1::exercise4Heading()
{
    return QStringLiteral("4. Rewrite the text. Use the modal \"akar\".");
}

B09d1::B09d1(DrillHost& program, wordform::WordFormState& state)
    : DrillWindow(program, QStringLiteral("b09d1"), 9210, 5880)
    , state_(state)
{
    buildControls();
}

void B09d1::buildControls()
{
    const QFont buttonFont = designFont(sans, 9.75);
    const QFont switchFont = designFont(sans, 13.5);
    const QFont headingFont = designFont(arial, 12);

    command1_ = addButton(QStringLiteral("Command1"), QStringLiteral("&Start"), 0, 0, 1215, 495, buttonFont);
    command12_ = addButton(QStringLiteral("Command12"), QStringLiteral("&Help"), 1200, 0, 1095, 495, buttonFont);
    command3_ = addButton(QStringLiteral("Command3"), QStringLiteral("&Exit"), 2280, 0, 1095, 495, buttonFont);
    command4_ = addButton(QStringLiteral("Command4"), QStringLiteral("So&lution"), 3360, 0, 1215, 495, buttonFont);

    QLabel* label4 = addLabel(QStringLiteral("Label4"), QStringLiteral("Go to exercise:"), 4680, 120, 2055, 375,
                              headingFont);
    label4->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setColors(label4, Qt::white);

    // The slot is the exercise code less one, whatever the button's place on the window: "1abc" is
    // code 4 and so slot 3, "2" is code 5 and so slot 4. The connections below and applyPreset
    // rely on this.
    switchButtons_[3] = addButton(QStringLiteral("Command16"), QStringLiteral("1abc"), 7200, 480, 855, 495, switchFont);
    switchButtons_[0] = addButton(QStringLiteral("Command10"), QStringLiteral("1&a"), 7440, 0, 615, 495, switchFont);
    switchButtons_[1] = addButton(QStringLiteral("Command5"), QStringLiteral("1&b"), 8040, 0, 615, 495, switchFont);
    switchButtons_[2] = addButton(QStringLiteral("Command13"), QStringLiteral("1c"), 8640, 0, 615, 495, switchFont);
    switchButtons_[4] = addButton(QStringLiteral("Command6"), QStringLiteral("&2"), 8040, 480, 615, 495, switchFont);
    command15_ = addButton(QStringLiteral("Command15"), QStringLiteral("&4"), 8640, 480, 615, 495, switchFont);

    label7_ = addLabel(QStringLiteral("Label7"), QString(), 120, 600, 615, 375, headingFont);
    label7_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    setColors(label7_, Qt::white);
    label2_ = addLabel(QStringLiteral("Label2"), QString(), 840, 600, 5295, 375, headingFont);
    label2_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setColors(label2_, Qt::white);

    text3_ = new QTextEdit(client());
    text3_->setObjectName(QStringLiteral("Text3"));
    text3_->setAccessibleName(QStringLiteral("Transcript"));
    text3_->setFont(designFont(serif, 12));
    text3_->setReadOnly(true);
    setColors(text3_, Qt::black, Qt::white);
    text3_->setAcceptRichText(false);
    text3_->setTabChangesFocus(true);
    text3_->setFocusPolicy(Qt::StrongFocus);
    text3_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text3_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    placeTw(text3_, 240, 1080, 8655, 2535);
    connect(text3_, &QTextEdit::textChanged, this, [this] { caretToEnd(text3_); });

    label8_ = addLabel(QStringLiteral("Label8"), QString(), 3000, 3720, 2655, 375, designFont(sans, 12));
    label8_->setAlignment(Qt::AlignCenter);
    label8_->setAccessibleDescription(promptDescription);
    setColors(label8_, Qt::white, darkGrey);
    setSingleBorder(label8_);

    label5_ = addLabel(QStringLiteral("Label5"),
                       QStringLiteral(" If you want to practise with an extended variant  of this exercise, click "
                                      "the \"Plus\" button:"),
                       6120, 3720, 3015, 1095, buttonFont);
    label5_->setAlignment(Qt::AlignCenter);
    label5_->setWordWrap(true);
    setColors(label5_, Qt::white, darkGrey);
    setSingleBorder(label5_);

    picture1_ = new QWidget(client());
    picture1_->setObjectName(QStringLiteral("Picture1"));
    picture1_->setFocusPolicy(Qt::StrongFocus);
    setColors(picture1_, QColor(), Qt::white);
    placeTw(picture1_, 2160, 3960, 735, 735);
    picture1_->hide();
    image4_ = new PictureBox(picture1_);
    image4_->setObjectName(QStringLiteral("Image4"));
    placeTw(image4_, 0, 0, 735, 735);

    label3_ = addLabel(QStringLiteral("Label3"), QString(), 120, 4200, 2775, 495, designFont(sans, 12));
    label3_->setAlignment(Qt::AlignCenter);
    setColors(label3_, Qt::black, Qt::white);
    setSingleBorder(label3_);
    label3_->hide();

    text1_ = new AnswerBox(client());
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setAccessibleName(QStringLiteral("Answer"));
    text1_->setHungarianKeys(true);
    text1_->setFont(designFont(serif, 13.5));
    text1_->setAlignment(Qt::AlignCenter);
    setColors(text1_, Qt::black, Qt::white);
    placeTw(text1_, 3000, 4200, 3015, 495);
    watchAnswerBox(text1_);

    command2_ = addButton(QStringLiteral("Command2"), QStringLiteral("&Next"), 3840, 4800, 1215, 495, buttonFont);
    setDefaultButton(command2_);
    command9_ = addButton(QStringLiteral("Command9"), QStringLiteral("&Plus"), 7320, 4800, 735, 495, buttonFont);

    // These three are hidden at once and serve as a store of pictures: buildExpected copies the
    // one for the current person into Image4.
    const int imageLeft[] = {960, 1560, 2160};
    for (int person = 1; person <= 3; ++person) {
        auto* image = new PictureBox(client());
        image->setObjectName(QStringLiteral("Image%1").arg(person));
        image->setPicture(pictures::person(person));
        placeTw(image, imageLeft[person - 1], 4800, 480, 480);
        image->hide();
        personImages_[person - 1] = image;
    }

    command11_ = addButton(QStringLiteral("Command11"), QStringLiteral("&Char"), 120, 5280, 735, 495, buttonFont);
    label6_ = addLabel(QStringLiteral("Label6"), characterChart(), 960, 5400, 8175, 375, designFont(sans, 12));
    label6_->setAlignment(Qt::AlignCenter);
    label6_->setWordWrap(true);
    setColors(label6_, brown, Qt::white);
    setSingleBorder(label6_);
    label6_->hide();

    setTabOrder({command1_, text1_, command2_, command3_, command4_, switchButtons_[1], switchButtons_[4],
                 switchButtons_[0], command9_, command11_, command12_, text3_, command15_, switchButtons_[2],
                 switchButtons_[3], picture1_});

    connect(command1_, &QPushButton::clicked, this, &B09d1::startClicked);
    connect(command2_, &QPushButton::clicked, this, &B09d1::nextClicked);
    connect(command3_, &QPushButton::clicked, this, &B09d1::exitClicked);
    connect(command4_, &QPushButton::clicked, this, &B09d1::solutionClicked);
    connect(command9_, &QPushButton::clicked, this, &B09d1::plusClicked);
    connect(command11_, &QPushButton::clicked, this, &B09d1::charClicked);
    connect(command12_, &QPushButton::clicked, this, &B09d1::helpClicked);
    connect(command15_, &QPushButton::clicked, this, &B09d1::exercise4Clicked);
    // The code is captured by value, since each button needs its own number and the loop variable
    // is gone by the time of a click.
    for (int code = 1; code <= 5; ++code)
        connect(switchButtons_[code - 1], &QPushButton::clicked, this, [this, code] { switchClicked(code); });
}

void B09d1::load()
{
    beginLoad();
    Change();
    command1_->setFocus();
}

// Expects Change to have run just before, because Change empties the hint and hides the person
// picture that are set here. An unknown code leaves the window as it is.
void B09d1::applyPreset(int code)
{
    const ExerciseInfo* info = exerciseInfo(code);
    if (!info)
        return;
    // The button of the exercise already open is switched off. Only fals switches it on again, so
    // a change of exercise has to call fals first.
    switchButtons_[code - 1]->setEnabled(false);
    label7_->setText(QString::fromUtf8(info->number));
    if (code == 4) {
        label3_->hide();
        picture1_->show();
    } else {
        label3_->show();
        label3_->setText(QString::fromUtf8(info->hint));
    }
}

// Turns the window into a practice of the given items. It has to come after Change, which empties
// practiceItems and shows the "Plus" controls again. startClicked does not call Change, so
// "Restart" repeats the same items.
void B09d1::applyPracticePreset(const QList<RecordItem>& items)
{
    const bool nouns = nounExercise();
    state_.practiceItems.clear();
    state_.reviewing = false;
    for (const RecordItem& item : items) {
        // Verbs have no person, so theirs is set to 0, as in currentItem. Items that
        // isPracticeItem turns down are dropped, and if none is left practising() stays false.
        const wordform::PracticeItem practice{item.index, nouns ? item.person : 0};
        if (wordform::isPracticeItem(practice, nouns))
            state_.practiceItems.append(practice);
    }
    fals();
    const SharedValues& shared = program().shared();
    const ExerciseInfo* info = exerciseInfo(shared.exerciseCode);
    if (info)
        label7_->setText(QString::fromUtf8(info->number));
    if (nouns) {
        label3_->hide();
        picture1_->show();
    } else if (info) {
        label3_->show();
        label3_->setText(QString::fromUtf8(info->hint));
    }
    // Practice has no extended variant.
    label5_->hide();
    command9_->hide();
    setWindowTitle(shared.windowTitle
                   + (nouns ? QStringLiteral(": practice of nouns.") : QStringLiteral(": practice of verbs.")));
    label2_->setText(nouns ? QStringLiteral("Practice: the nouns you missed.")
                           : QStringLiteral("Practice: the verbs you missed."));
}

// A review is a practice with the reviewing flag set on top. The flag goes on after
// applyPracticePreset, which clears it, and the title and heading set there are then replaced.
void B09d1::applyReviewPreset(const QList<RecordItem>& items)
{
    applyPracticePreset(items);
    if (!practising())
        return;
    state_.reviewing = true;
    const bool nouns = nounExercise();
    setWindowTitle(program().shared().windowTitle
                   + (nouns ? QStringLiteral(": review of nouns.") : QStringLiteral(": review of verbs.")));
    label2_->setText(nouns ? QStringLiteral("Review: the nouns that are due.")
                           : QStringLiteral("Review: the verbs that are due."));
}

bool B09d1::practising() const
{
    // There is no separate mode flag: a filled practiceItems is what makes a run a practice, and
    // emptying it in Change ends the mode.
    return !state_.practiceItems.isEmpty();
}

bool B09d1::reviewing() const
{
    // The flag alone is not enough; without practice items the window counts as an ordinary
    // exercise.
    return practising() && state_.reviewing;
}

bool B09d1::nounExercise() const
{
    const int code = program().shared().exerciseCode;
    return code >= 1 && code <= 4;
}

// The list the current run draws from. It is returned by reference because acceptItem blanks
// answered entries in the list itself.
QStringList& B09d1::poolList()
{
    if (practising())
        return state_.practicePool;
    return nounExercise() ? state_.nounList : state_.verbList;
}

int B09d1::currentPoolEntry() const
{
    // In practice the place in the pool and the number of the word differ: entry 0 of the pool may
    // be noun 44. practiceEntry is then the place and itemIndex the word; in the other runs the
    // two are the same.
    return practising() ? state_.practiceEntry : state_.itemIndex;
}

RecordItem B09d1::currentItem() const
{
    if (nounExercise())
        return {ItemKind::Noun, state_.itemIndex, state_.person};
    return {ItemKind::Verb, state_.itemIndex, 0};
}

void B09d1::recordAnswer(bool right)
{
    // Nothing is recorded while no run is on. The last argument tells whether this item was
    // already missed: a wrong first try passes right = false with false, and the right answer
    // after it passes right = true with true. So the call must come before missFlag is changed.
    if (state_.targetCount > 0)
        program().records().answerChecked(recordedRun_, currentItem(), right, state_.missFlag == 1);
}

// Puts the window back to the state before "Start". The title and heading depend on the shared
// exercise code, so a caller that changes the code does that first; whatever a preset, practice or
// plus mode sets has to be set afterwards.
void B09d1::Change()
{
    guarded([&] {
        command1_->setEnabled(true);
        command1_->setText(QStringLiteral("&Start"));
        // No run, nothing to check: Enter and "&Next" wait for "&Start".
        command2_->setEnabled(false);
        label3_->clear();
        const SharedValues& shared = program().shared();
        if (const ExerciseInfo* info = exerciseInfo(shared.exerciseCode))
            setWindowTitle(shared.windowTitle + QString::fromUtf8(info->captionSuffix));
        label2_->setText(shared.exerciseCode == 5 ? QStringLiteral("Write the infinitive of the verbs.")
                                                  : QStringLiteral("Put in the correct possesive suffixes."));
        label5_->show();
        command9_->show();
        text1_->clear();
        label8_->clear();
        showWord(QString(), QString());
        text3_->clear();
        picture1_->hide();
        state_.itemIndex = 0;
        state_.removedCount = 0;
        // Zero means that no run is on: recordAnswer, reportMistake, acceptItem, rejectAnswer and
        // solutionClicked all test it before they touch the record.
        state_.targetCount = 0;
        state_.plusMode = 0;
        // A miss of an abandoned run must not mark the next run's first item.
        state_.missFlag = 0;
        state_.practiceItems.clear();
        state_.practicePool.clear();
        state_.reviewing = false;
        // Zero stands for no recorded run. A run left half way is not reported as finished here;
        // pickItem does that when the pool is done.
        recordedRun_ = 0;
        answeredForm_.clear();
        answeredMeaning_.clear();
        solutionShown_ = false;
        setSolutionNoteDue(false);
        setStatus(QString());
        setProgress(0, 0);
    });
}

void B09d1::fals()
{
    for (QPushButton* button : switchButtons_)
        button->setEnabled(true);
}

// Starts or restarts a run in whatever mode is set. plusMode and the practice items are kept,
// since Change is not called; the count, the record and the first item are made anew.
void B09d1::startClicked()
{
    guarded([&] {
        command2_->setEnabled(true);
        text3_->clear();
        label3_->show();
        picture1_->hide();
        const int code = program().shared().exerciseCode;
        const ExerciseInfo* info = exerciseInfo(code);
        if (!info)
            return;
        label7_->setText(QString::fromUtf8(info->number));
        if (code <= 4) {
            wordform::fnlista(state_);
            if (code == 4) {
                label3_->hide();
                picture1_->show();
            } else {
                // In 1a to 1c the person is fixed for the whole run, so it is set once here. In
                // 1a-c pickItem draws one for each noun.
                state_.person = info->person;
                label3_->setText(QString::fromUtf8(info->hint));
            }
            state_.targetCount = state_.plusMode ? wordform::nounCount : wordform::standardNounCount;
        } else {
            wordform::inflista(state_);
            wordform::igelista(state_);
            label3_->setText(QString::fromUtf8(info->hint));
            // A practice or review keeps the heading its preset gave it.
            if (!practising())
                label2_->setText(QStringLiteral("Put in the infinitive of the verb."));
            state_.targetCount = state_.plusMode ? wordform::verbCount : wordform::standardVerbCount;
        }
        if (practising()) {
            // The practice pool has a size of its own, which replaces the count of the full
            // exercise set above.
            state_.targetCount = wordform::fillPracticePool(state_, code <= 4);
            // A review plays its pool from the first entry on.
            state_.practiceEntry = -1;
        }
        record_.start(now());
        const QString variant = reviewing()       ? QStringLiteral("review")
                                : practising()    ? QStringLiteral("practice")
                                : state_.plusMode ? QStringLiteral("extended")
                                                  : QStringLiteral("standard");
        // The run must be open in the learning record before the first item is picked, because
        // answers and the end of the run are reported under this number.
        recordedRun_ = program().records().runStarted(QString::fromLatin1(info->name), variant);
        // Both bounds are inclusive, hence the count less one.
        pickItem(0, state_.targetCount - 1);
        text1_->setFocus();
        command1_->setEnabled(false);
    });
}

// Asks the next item, or ends the run when none is left. `lo` and `hi` limit the random draw only;
// a review goes by practiceEntry and ignores them.
void B09d1::pickItem(int lo, int hi)
{
    guarded([&] {
        const QStringList& pool = poolList();
        // A pool with no entry left has nothing more to ask, whatever the
        // count says. A review takes its entries in order.
        const int entry = state_.removedCount >= state_.targetCount ? -1
                          : reviewing() ? wordform::nextPracticeEntry(state_, state_.practiceEntry)
                                        : wordform::drawEntry(pool, lo, hi, program().random(), &drawAttempts_);
        if (entry >= 0) {
            // For a practice item this is at first the place in the pool, which is what the word
            // is looked up by. takePracticeEntry then puts the item's own index and person in its
            // place, so the word has to be read before that call.
            state_.itemIndex = entry;
            const QString word = pool.value(state_.itemIndex);
            // A practice item brings its own index and person.
            if (practising())
                wordform::takePracticeEntry(state_, state_.itemIndex, nounExercise());
            // The answer box starts with the word itself, so that the learner only adds the
            // ending: for kert it holds " kert".
            text1_->setText(QStringLiteral(" ") + word);
            label8_->setText(QStringLiteral("  ") + word);
            // Cleared for each new item, so that looking up the solution counts once per item and
            // not once per run.
            solutionShown_ = false;
            if (nounExercise()) {
                // Must come before buildExpected, which works with the person. Practice items are
                // left out because they bring their own.
                if (program().shared().exerciseCode == 4 && !practising())
                    szem(1, 3);
                buildExpected();
            } else {
                // verbList and infinitiveList go by the same index, so the answer is found at the
                // place of the verb.
                state_.expectedAnswer = state_.infinitiveList.value(state_.itemIndex);
            }
            // Screen readers hear the answer just given with its meaning
            // when the focus comes back to the answer box.
            const QString meaning = takeAnsweredMeaning(currentAcceptedForms());
            showWord(itemDescription(), meaning);
            // Through another control and back, so that the answer box gets
            // the focus afresh and puts the caret behind the word.
            command12_->setFocus();
            text1_->setFocus();
            setAnsweredStatus(meaning, runStatus() + takeSolutionNote());
            setProgress(state_.removedCount, state_.targetCount);
            return;
        }
        // The record is closed before its result texts are made, and the run is reported finished
        // before its number is dropped.
        record_.finish(now());
        program().records().runFinished(recordedRun_);
        recordedRun_ = 0;
        const QString items = nounExercise() ? QStringLiteral("nouns") : QStringLiteral("verbs");
        program().feedback().informativeMessage(
            this,
            QStringLiteral("The exercise has been accomplished. If you want to restart it, click the \"Restart\" "
                           "button."),
            record_.result(items), program().shared().windowTitle, Feedback::Icon::Stop);
        command2_->setEnabled(false);
        // Only after the result has been shown do the counts go back to zero, which marks the run
        // as over for the other methods.
        state_.removedCount = 0;
        state_.targetCount = 0;
        command1_->setEnabled(true);
        command1_->setText(QStringLiteral("&Restart"));
        command1_->setFocus();
        // Taken once and kept, as both the short and the full result need it. No item follows, so
        // nothing is withheld from the meaning.
        const QString note = takeSolutionNote();
        setResultStatus(takeAnsweredMeaning({}), record_.result(items) + note, record_.fullResult(items) + note);
    });
}

QString B09d1::runStatus() const
{
    // "Done" counts entries taken out of the pool. An item answered right only after a miss does
    // not raise it: with 3 of 20 done, the corrected answer still leaves "Done 3 of 20".
    return QStringLiteral("Done %1 of %2 \u00B7 misses %3")
        .arg(state_.removedCount)
        .arg(state_.targetCount)
        .arg(record_.misses());
}

// Handles a wrong answer: finds out what went wrong, warns, then updates the status line. The item
// stays on screen for another try.
void B09d1::reportMistake(const QStringList& accepted)
{
    // With no item on screen there is nothing to diagnose.
    std::optional<Diagnosis> diagnosis;
    QString kind;
    if (state_.targetCount > 0) {
        diagnosis = nounExercise() ? wordform::diagnoseNoun(state_.itemIndex, state_.person, state_.givenAnswer)
                                   : wordform::diagnoseVerb(state_.itemIndex, state_.givenAnswer);
        kind = mistakeKind(state_.givenAnswer, accepted);
    }
    rejectAnswer(wrongAnswerDetails(diagnosis, kind));
    if (state_.targetCount == 0)
        return;
    // Comes after rejectAnswer, which enters the miss in record_, so that the count in runStatus
    // already includes it.
    setMistakeStatus(diagnosis, kind, runStatus());
    // The meaning of the answer before is no news any more.
    showWord(wordDescription_, QString());
}

// A noun can have more than one accepted form; a verb has the one infinitive.
QStringList B09d1::currentAcceptedForms() const
{
    if (nounExercise())
        return wordform::acceptedForms(state_.itemIndex, state_.person);
    return {state_.infinitiveList.value(state_.itemIndex)};
}

// Gives the line about the last right answer once and then forgets it, so a second call returns an
// empty string until acceptItem stores another.
QString B09d1::takeAnsweredMeaning(const QStringList& withheld)
{
    if (answeredMeaning_.isEmpty())
        return QString();
    const QString line = answerWithMeaning(answeredForm_, answeredMeaning_, withheld);
    answeredForm_.clear();
    answeredMeaning_.clear();
    return line;
}

QString B09d1::itemDescription() const
{
    if (!nounExercise())
        return wordform::verbWithGloss(state_.itemIndex);
    const QString noun = wordform::nounWithGloss(state_.itemIndex);
    // The person is only a picture where it is drawn for each noun.
    if (program().shared().exerciseCode == exercise::possessiveAny || practising())
        return noun + QStringLiteral(" \u2014 for '%1'").arg(wordform::possessor(state_.person));
    return noun;
}

// The description is kept in wordDescription_ so that reportMistake can show the same word again
// without the meaning. An empty description means that no word is shown, and the prompt goes back
// to its general description.
void B09d1::showWord(const QString& description, const QString& meaning)
{
    wordDescription_ = description;
    label8_->setToolTip(description);
    label8_->setAccessibleDescription(description.isEmpty() ? promptDescription : description);
    describeAnswerBox(text1_, meaning.isEmpty() ? description : meaning + QStringLiteral(". ") + description, false);
}

// Reads the word from the pool, so it must be called before acceptItem blanks the entry. Practised
// nouns carry the person as well, since the same noun can be missed for several persons.
QString B09d1::entryName()
{
    const QString word = poolList().value(currentPoolEntry());
    if (practising() && nounExercise())
        return QStringLiteral("%1 (%2)").arg(word, wordform::possessor(state_.person));
    return word;
}

void B09d1::Randi()
{
    guarded([&] {
        // The range does not shrink as items are answered, because answered entries are blanked
        // and not removed. It has to match the way startClicked chose the count.
        const int size = practising()    ? int(state_.practiceItems.size())
                         : nounExercise() ? (state_.plusMode ? wordform::nounCount : wordform::standardNounCount)
                                          : (state_.plusMode ? wordform::verbCount : wordform::standardVerbCount);
        pickItem(0, size - 1);
    });
}

void B09d1::nextClicked()
{
    guarded([&] {
        if (nounExercise())
            control();
        else
            contr();
        text1_->setFocus();
    });
}

// The answer is recorded first: both branches change missFlag, and acceptItem also moves on to
// another item, after which currentItem would name the wrong one.
void B09d1::control()
{
    state_.givenAnswer = answerText(text1_->text());
    const QStringList accepted = currentAcceptedForms();
    const bool right = accepted.contains(state_.givenAnswer);
    recordAnswer(right);
    if (right)
        acceptItem();
    else
        reportMistake(accepted);
}

// The counterpart of control for verbs, with the same order of steps but a single accepted form.
void B09d1::contr()
{
    state_.expectedAnswer = state_.infinitiveList.value(state_.itemIndex);
    state_.givenAnswer = answerText(text1_->text());
    const bool right = state_.givenAnswer == state_.expectedAnswer;
    recordAnswer(right);
    if (right)
        acceptItem();
    else
        reportMistake({state_.expectedAnswer});
}

// The prompt as it is shown, with the two spaces pickItem puts before the word; empty while no
// item is on screen.
QString B09d1::listenText() const
{
    return label8_->text();
}

// Closes the current item and asks the next. All that depends on the item (record, meaning, pool
// entry) has to be done before Randi, which replaces itemIndex and person.
void B09d1::acceptItem()
{
    guarded([&] {
        answerAccepted(state_.givenAnswer);
        if (state_.targetCount > 0) {
            record_.right(currentPoolEntry());
            answeredForm_ = state_.givenAnswer;
            // Only stored here; pickItem shows it, together with the next item or with the result
            // of the run.
            answeredMeaning_ = nounExercise() ? wordform::possessiveGloss(state_.itemIndex, state_.person)
                                              : wordform::verbGloss(state_.itemIndex);
            // Has to be set before the next pickItem, which clears solutionShown_.
            setSolutionNoteDue(solutionShown_ && recordedRun_ != 0);
        }
        // Right at the first try: the item is done, and when removedCount reaches targetCount the
        // run ends.
        if (state_.missFlag == 0) {
            appendText(text3_, state_.givenAnswer + QStringLiteral("; "));
            QStringList& pool = poolList();
            // The entry is emptied in place. Removing it would move the later words to other
            // indexes, which would no longer fit the infinitives and the items of the practice.
            const int entry = currentPoolEntry();
            if (entry >= 0 && entry < pool.size())
                pool[entry].clear();
            ++state_.removedCount;
        } else {
            // Right only after a miss: the answer gets a star in the transcript and the entry
            // stays in the pool, to be asked again. The flag is cleared so that the next item
            // starts without a miss.
            appendText(text3_, state_.givenAnswer + QStringLiteral("*; "));
            state_.missFlag = 0;
        }
        text1_->clear();
        label8_->clear();
        showWord(QString(), QString());
        text1_->setFocus();
        Randi();
    });
}

void B09d1::rejectAnswer(const QString& details)
{
    guarded([&] {
        // Stays set through further wrong tries, until acceptItem or Change clears it.
        state_.missFlag = 1;
        if (state_.targetCount > 0)
            record_.wrong(currentPoolEntry(), entryName());
        warnWrongAnswer(details);
    });
}

void B09d1::szem(int r, int s)
{
    wordform::szem(state_, program().random(), r, s);
}

// Needs itemIndex and person to be set. Outside 1 to 3 there is no picture for the person, and the
// one shown before is left.
void B09d1::buildExpected()
{
    wordform::csere(state_);
    wordform::alap1(state_);
    if (state_.person >= 1 && state_.person <= 3) {
        image4_->setPicture(personImages_[state_.person - 1]->picture());
        // What the picture shows, for those who cannot see it.
        const QString person = QStringLiteral("The ending for '%1'").arg(wordform::possessor(state_.person));
        // The cast gives both entries the same type, without which the list in braces would not
        // compile.
        for (QWidget* picture : {picture1_, static_cast<QWidget*>(image4_)}) {
            picture->setToolTip(person);
            picture->setAccessibleName(person);
        }
    }
}

void B09d1::plusClicked()
{
    // Has to come first: Change sets plusMode to 0 and shows the two controls that are hidden
    // below.
    Change();
    state_.plusMode = 1;
    label5_->hide();
    command9_->hide();
    command1_->setFocus();
}

void B09d1::solutionClicked()
{
    // For the record the learner did not know the item: a miss, so that it
    // is due for practice and comes back in review. The drill goes on as if
    // nothing had happened.
    if (state_.targetCount > 0 && state_.missFlag == 0 && !solutionShown_) {
        // Keeps a second click on the same item from counting again. missFlag is left alone, so a
        // right answer after this still takes the item out of the pool without a star.
        solutionShown_ = true;
        record_.peeked(currentPoolEntry(), entryName());
        recordAnswer(false);
    }
    program().feedback().message(this, solutionPrefix() + state_.expectedAnswer, program().shared().windowTitle,
                                 Feedback::Icon::Exclamation);
    text1_->setFocus();
}

void B09d1::helpClicked()
{
    program().feedback().informativeMessage(this, drillHelpText(), drillHelpAdditions(),
                                            program().shared().windowTitle, Feedback::Icon::Information);
    text1_->setFocus();
}

void B09d1::exitClicked()
{
    // The chooser is shown before this window closes, since by default a Qt application ends when
    // its last visible window is closed.
    program().showChooser();
    close();
}

void B09d1::exercise4Clicked()
{
    program().openExercise(this, 6, exercise4Heading());
}

void B09d1::switchClicked(int code)
{
    // The order matters: fals frees the button of the old exercise, Change reads the new code for
    // the title, and applyPreset fills what Change has emptied.
    fals();
    program().shared().exerciseCode = code;
    Change();
    applyPreset(code);
}

void B09d1::charClicked()
{
    // isHidden tells whether the chart itself was hidden; unlike isVisible it does not depend on
    // the window being on screen.
    if (!label6_->isHidden()) {
        label6_->hide();
        return;
    }
    label6_->show();
    if (!text1_->isHidden())
        text1_->setFocus();
}

} // namespace brelo
