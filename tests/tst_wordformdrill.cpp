// The word-form drill window: runs of the five exercises from the first
// draw to completion, misses, the answer check, the extended variant, the
// switch buttons, the way back to the chooser and to exercise 4, and what
// the window keeps while it is closed.

#include "support.h"

#include "input/answerbox.h"
#include "kit/picturebox.h"
#include "wordform/glosses.h"
#include "wordform/nouns.h"
#include "wordform/verbs.h"

#include <QAccessible>
#include <QPointer>
#include <QSet>

using namespace brelo;
using test::child;
using test::RecordingFeedback;
using test::Run;
using wordform::WordFormState;

namespace {

// The two leading blanks are part of the text. It is compared whole as the title of message boxes,
// and with an exercise's captionSuffix added as the window title, so code 3 gives this text
// followed by ": 1c.".
const QString title = QStringLiteral("  Brelo! 9. lecke");
const QString wrongText = QStringLiteral("Sorry, it's wrong. Try again. Pay attention to the spelling too.");
const QString completionText = QStringLiteral(
    "The exercise has been accomplished. If you want to restart it, click the \"Restart\" button.");
const QString nounInstruction = QStringLiteral("Put in the correct possesive suffixes.");
// The verb exercise has two instructions. This one shows from opening until "&Start" and comes
// back after "&Plus" or a switch button; the running one stays through completion and "&Restart".
// The noun exercises keep a single text. verbInstructions() follows the changes.
const QString verbInstructionReady = QStringLiteral("Write the infinitive of the verbs.");
const QString verbInstructionRunning = QStringLiteral("Put in the infinitive of the verb.");

// What the window shows for each exercise code.
struct Exercise {
    // Object name of the button that switches to this exercise. The button is disabled while its
    // own exercise is open, so the tests press the one of the exercise they want to reach.
    const char* switchButton;
    const char* captionSuffix;
    const char* number;
    // Holds UTF-8 with letters outside ASCII, so it has to be read with QString::fromUtf8, not as
    // Latin-1.
    const char* hint; // null where the person picture takes its place
};

// The row order is the exercise code: code 1 is the first row and code 5, the verbs, the last. A
// new row in the middle would shift every code after it.
const Exercise exercises[] = {
    {"Command10", ": 1a.", "1a.", "-m/-om/-am/-em/-öm"},
    {"Command5", ": 1b.", "1b.", "-d/-od/-ad/-ed/-öd"},
    {"Command13", ": 1c.", "1c.", "-a/-ja/-e/-je"},
    {"Command16", ": 1a-c.", "1a-c.", nullptr},
    {"Command6", ": 2.", "2.", "-ni/-ani/-eni"},
};

// Takes codes 1 to 5 and does not check them. The shared exercise code is 6 once exercise 4 is
// open, which would read past the end of the table.
const Exercise& exerciseOf(int code) { return exercises[code - 1]; }

// Number of items in a run, which is also the bound of its indexes: a standard noun run draws 0 to
// 58, an extended one 0 to 154. Both variants start at index 0, so the standard pool is the front
// part of the extended one.
int poolSize(int code, bool plus)
{
    if (code == 5)
        return plus ? 74 : 18;
    return plus ? 155 : 59;
}

// The drill window opened from the chooser the way the program does it.
struct Drill {
    // The default seed makes the draws of a test the same on each run, so a failure can be
    // repeated. A test that needs a certain item must still answer its way to it, because the
    // order depends on the generator.
    explicit Drill(int code, std::uint64_t seed = 1)
        : run(seed)
    {
        // The chooser has to be there first, since it is handed to openExercise() as the window
        // the exercise is opened from.
        run.toChooser();
        run.program.openExercise(run.program.alap(), code);
    }

    // Asked from the program at each call because the window comes and goes: it is null after Exit
    // or the close box, and reopening makes a new one. Widget pointers taken through the helpers
    // below must not be kept across that.
    B09d1* window() const { return run.program.b09d1(); }
    // The state belongs to the program and not to the window, so it can be read while the drill
    // window is closed. A reference into it is live: it shows the next item as soon as an answer
    // is accepted.
    WordFormState& state() { return run.program.wordFormState(); }
    RecordingFeedback& feedback() { return run.feedback; }
    // The program's current code, not the one the Drill was made with, so nouns(), word() and
    // tableAnswer() keep step with a switch button.
    int code() { return run.program.shared().exerciseCode; }
    bool nouns() { return code() != 5; }

    QPushButton* button(const char* name) const { return child<QPushButton>(window(), name); }
    QLabel* label(const char* name) const { return child<QLabel>(window(), name); }
    AnswerBox* answerBox() const { return child<AnswerBox>(window(), "Text1"); }
    QTextEdit* transcript() const { return child<QTextEdit>(window(), "Text3"); }
    PictureBox* image(const char* name) const { return child<PictureBox>(window(), name); }

    bool press(const char* name) { return test::press(window(), name); }

    // The learner's text in the answer box, then Enter in the box.
    void answer(const QString& text)
    {
        // Replaces the whole content, including the blank and the word the box is filled with for
        // each item, so the check gets exactly this text with its own blanks.
        answerBox()->setText(text);
        QTest::keyClick(answerBox(), Qt::Key_Return);
    }
    // Passes a reference to the state's own field, which changes to the next item's answer while
    // Enter is handled. That works because answer() reads the text before it sends the key;
    // reading it afterwards would give the wrong word.
    void answerRight() { answer(state().expectedAnswer); }

    // The word of the current item as the tables give it.
    QString word()
    {
        // Looked up in the table instead of the state's list, whose entry is emptied when the item
        // is answered. It also gives the tests something independent to compare the window with.
        const int index = state().itemIndex;
        return nouns() ? wordform::noun(index) : wordform::verb(index);
    }
    // The expected answer of the current item as the tables give it.
    QString tableAnswer()
    {
        // A noun's answer depends on the person as well as the index, so this holds only once
        // "&Start" has set the person: the code itself in 1a to 1c, a new draw for each item in
        // 1a-c. The verbs ignore the person.
        const WordFormState& s = state();
        return nouns() ? wordform::buildPossessive(s.itemIndex, s.person).expectedAnswer
                       : wordform::infinitive(s.itemIndex);
    }

    // Answers current items right at the first attempt until `index` is the
    // current one; false if the run ends or it never comes.
    bool answerUntil(int index)
    {
        // Each right first attempt takes one item out, so any index of the pool comes within 155
        // answers at most. The limit of 200 lies above that and stops the loop if items were no
        // longer removed.
        for (int guard = 0; guard < 200; ++guard) {
            // Has to come before the index is compared: at completion targetCount goes to 0 but
            // itemIndex stays at the last item, so a finished run could otherwise pass for one
            // that has reached `index`.
            if (state().targetCount == 0)
                return false;
            if (state().itemIndex == index)
                return true;
            answerRight();
        }
        return false;
    }

    // Each transcript entry ends in "; ", so the split leaves an empty piece at the end, which is
    // skipped. "fotelom; címem*; " gives "fotelom" and "címem*"; the star of a missed item stays
    // on its entry.
    QStringList entries() const { return transcript()->toPlainText().split(QStringLiteral("; "), Qt::SkipEmptyParts); }

    // Owns the program, the generator and the recorded feedback, so references got from state()
    // and feedback() end with the Drill.
    Run run;
};

// Needed before a test reads QApplication::focusWidget(), which knows only the active window's
// focus. Tests that ask the window's own focusWidget() can do without, as that remembers the focus
// child of an inactive window too.
bool waitActive(QWidget* window)
{
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

} // namespace

// Qt Test runs the slots in this order and feeds each from the _data slot of the same name, if
// there is one. The slots that need the window build their own Drill, so no run or state passes
// from one test to the next.
class TestWordFormDrill : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensReady_data();
    void opensReady();
    void wholeRun_data();
    void wholeRun();
    void personDrawnForEveryItem();
    void missedItem_data();
    void missedItem();
    void missedItemMayComeNext();
    void lastItemMissed();
    void blanksAndCase_data();
    void blanksAndCase();
    void decomposedAnswer_data();
    void decomposedAnswer();
    void alternatives_data();
    void alternatives();
    void solutionAndHelp_data();
    void solutionAndHelp();
    void duplicatedItems_data();
    void duplicatedItems();
    void enterPressesNext_data();
    void enterPressesNext();
    void nothingToCheckWithoutRun_data();
    void nothingToCheckWithoutRun();
    void resetClearsMiss_data();
    void resetClearsMiss();
    void switchMidRun_data();
    void switchMidRun();
    void plusMidRunThenRestartAndSwitchBack();
    void verbInstructions();
    void exercise4Button();
    void exitButton();
    void stateKeptWhileClosed();
    void accessibleNames();
    void tabOrder();
    void drawsComeFromTheProgramsGenerator();
    void drawEndsOnAnyPool_data();
    void drawEndsOnAnyPool();
};

// ---------------------------------------------------------------- opening

void TestWordFormDrill::opensReady_data()
{
    QTest::addColumn<int>("code");
    for (int code = 1; code <= 5; ++code)
        QTest::newRow(exerciseOf(code).number) << code;
}

// The window before "&Start". switchMidRun() expects much the same picture after a switch, so a
// change to the opening state usually has to be made in both.
void TestWordFormDrill::opensReady()
{
    QFETCH(int, code);
    Drill drill(code);
    B09d1* window = drill.window();
    QVERIFY(window && window->isVisible());
    QVERIFY(waitActive(window));
    const Exercise& exercise = exerciseOf(code);

    QCOMPARE(window->windowTitle(), title + QString::fromUtf8(exercise.captionSuffix));
    // With the focus on "&Start", a learner can begin with Enter alone; enterPressesNext() relies
    // on this.
    QCOMPARE(QApplication::focusWidget(), drill.button("Command1"));
    QCOMPARE(drill.button("Command1")->text(), QStringLiteral("&Start"));
    QVERIFY(!drill.button("Command2")->isEnabled());
    QCOMPARE(drill.label("Label7")->text(), QString::fromUtf8(exercise.number));
    QCOMPARE(drill.label("Label2")->text(), code == 5 ? verbInstructionReady : nounInstruction);
    // The ending hint and the person picture exclude each other: 1a-c has no single ending to
    // name, so its null hint stands for the picture.
    if (exercise.hint) {
        QVERIFY(drill.label("Label3")->isVisible());
        QCOMPARE(drill.label("Label3")->text(), QString::fromUtf8(exercise.hint));
        QVERIFY(!child<QWidget>(window, "Picture1")->isVisible());
    } else {
        QVERIFY(!drill.label("Label3")->isVisible());
        QVERIFY(child<QWidget>(window, "Picture1")->isVisible());
    }
    QVERIFY(drill.button("Command9")->isVisible());
    QVERIFY(drill.label("Label5")->isVisible());
    QCOMPARE(drill.label("Label5")->text(), QStringLiteral(" If you want to practise with an extended variant  of "
                                                           "this exercise, click the \"Plus\" button:"));
    QCOMPARE(drill.label("Label4")->text(), QStringLiteral("Go to exercise:"));
    QVERIFY(!drill.label("Label6")->isVisible());
    QVERIFY(drill.transcript()->toPlainText().isEmpty());
    QVERIFY(drill.answerBox()->text().isEmpty());
    QVERIFY(drill.label("Label8")->text().isEmpty());
    for (int other = 1; other <= 5; ++other)
        QCOMPARE(drill.button(exerciseOf(other).switchButton)->isEnabled(), other != code);
    // Command15 leads to exercise 4, which has its own window and no row in the table, so it is
    // checked apart from the loop and stays enabled in all five exercises.
    QVERIFY(drill.button("Command15")->isEnabled());
    QVERIFY(drill.feedback().boxes.isEmpty());
}

// ---------------------------------------------------------------- runs

void TestWordFormDrill::wholeRun_data()
{
    // Five codes in two variants give ten rows, from 18 items for the standard verbs to 155 for
    // the extended nouns.
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("plus");
    for (int code = 1; code <= 5; ++code) {
        for (bool plus : {false, true}) {
            QTest::addRow("%s %s", exerciseOf(code).number, plus ? "extended" : "standard") << code << plus;
        }
    }
}

// Every item answered right at its first attempt: each index of the pool
// comes exactly once and the run completes at the last one, not earlier and
// not later. "&Restart" then runs the same variant again.
void TestWordFormDrill::wholeRun()
{
    QFETCH(int, code);
    QFETCH(bool, plus);
    const int size = poolSize(code, plus);

    Drill drill(code);
    // "&Plus" comes before "&Start" because it resets the run: pressed afterwards it would leave
    // the window waiting for another start.
    if (plus)
        QVERIFY(drill.press("Command9"));
    QVERIFY(drill.press("Command1"));
    QCOMPARE(drill.state().targetCount, size);
    QVERIFY(drill.button("Command2")->isEnabled());
    QVERIFY(!drill.button("Command1")->isEnabled());

    QSet<int> seen;
    QString transcript;
    int index = -1;
    for (int n = 0; n < size; ++n) {
        index = drill.state().itemIndex;
        // Checked before anything is looked up by the index. In a standard run it also shows that
        // no item comes from the extended part, such as index 59 for a noun.
        QVERIFY2(index >= 0 && index < size, qPrintable(QString::number(index)));
        QVERIFY2(!seen.contains(index), qPrintable(QStringLiteral("index %1 came again").arg(index)));
        seen.insert(index);
        QCOMPARE(drill.label("Label8")->text(), QStringLiteral("  ") + drill.word());
        // The box is filled with a blank and the word, the cursor behind it and nothing selected,
        // so the learner can type the ending straight on. The leading blank does no harm, as the
        // check drops blanks at both ends.
        QCOMPARE(drill.answerBox()->text(), QStringLiteral(" ") + drill.word());
        QCOMPARE(drill.window()->focusWidget(), drill.answerBox());
        QCOMPARE(drill.answerBox()->cursorPosition(), int(drill.answerBox()->text().size()));
        QVERIFY(!drill.answerBox()->hasSelectedText());
        // answerRight() types whatever the state expects, so without this comparison with the
        // tables a run with wrong answers would complete just as well.
        QCOMPARE(drill.state().expectedAnswer, drill.tableAnswer());
        QVERIFY2(drill.feedback().boxes.isEmpty(), qPrintable(QStringLiteral("after %1 answers").arg(n)));

        // Collected before the answer is given, since expectedAnswer belongs to the next item
        // afterwards.
        transcript += drill.state().expectedAnswer + QStringLiteral("; ");
        drill.answerRight();
        QCOMPARE(drill.transcript()->toPlainText(), transcript);
        // Left out for the last item, because completion sets removedCount back to 0 instead of
        // counting up to the size of the pool.
        if (n < size - 1)
            QCOMPARE(drill.state().removedCount, n + 1);
    }
    QCOMPARE(seen.size(), size);

    QCOMPARE(drill.feedback().boxes.size(), 1);
    const RecordingFeedback::Box& box = drill.feedback().boxes.first();
    QCOMPARE(box.text, completionText);
    QCOMPARE(box.title, title);
    QCOMPARE(box.icon, Feedback::Icon::Stop);
    QCOMPARE(drill.feedback().beeps, 0);
    QVERIFY(!drill.button("Command2")->isEnabled());
    QVERIFY(drill.button("Command1")->isEnabled());
    QCOMPARE(drill.button("Command1")->text(), QStringLiteral("&Restart"));
    QCOMPARE(drill.state().removedCount, 0);
    QCOMPARE(drill.state().targetCount, 0);
    QCOMPARE(drill.state().itemIndex, index); // left at the last item
    QVERIFY(drill.answerBox()->text().isEmpty());
    QVERIFY(drill.label("Label8")->text().isEmpty());
    // The focus stays in the box although there is nothing left to answer, so a further Enter
    // lands there; the step below shows that it neither checks nor repeats the message.
    QCOMPARE(drill.window()->focusWidget(), drill.answerBox());
    QCOMPARE(drill.button("Command9")->isVisible(), !plus);

    // Enter in the empty box after completion checks nothing.
    QTest::keyClick(drill.answerBox(), Qt::Key_Return);
    QCOMPARE(drill.feedback().boxes.size(), 1);

    QVERIFY(drill.press("Command1"));
    QCOMPARE(drill.state().targetCount, size);
    // Completion leaves plusMode alone, which is how "&Restart" knows which variant to run again.
    QCOMPARE(drill.state().plusMode, plus ? 1 : 0);
    QVERIFY(drill.transcript()->toPlainText().isEmpty());
    QVERIFY(drill.state().itemIndex < size);
    QVERIFY(!drill.word().isEmpty());
    // Answered items are empty strings in the list, and QString() compares equal to those. A count
    // of 0 means that "&Restart" has filled in again everything the first run emptied.
    const QStringList& pool = drill.nouns() ? drill.state().nounList : drill.state().verbList;
    QCOMPARE(pool.count(QString()), 0);
}

void TestWordFormDrill::personDrawnForEveryItem()
{
    Drill drill(4);
    QVERIFY(drill.press("Command1"));
    QVERIFY(child<QWidget>(drill.window(), "Picture1")->isVisible());
    QVERIFY(!drill.label("Label3")->isVisible());
    QCOMPARE(drill.label("Label7")->text(), QStringLiteral("1a-c."));

    // Image4 is the picture shown to the learner; Image1 to Image3 are the patterns for persons 1
    // to 3. The check in the loop wants a match with exactly one of them, so it also fails if two
    // patterns look alike.
    PictureBox* shown = drill.image("Image4");
    const PictureBox* persons[] = {drill.image("Image1"), drill.image("Image2"), drill.image("Image3")};
    QSet<int> personsSeen;
    int changes = 0;
    int previous = 0;
    bool missed = false;
    // 59 is the standard noun pool. The pass with the miss is taken back by --n, so there are 60
    // passes: ten before it, the miss itself, and 49 more.
    for (int n = 0; n < 59; ++n) {
        const int person = drill.state().person;
        QVERIFY(person >= 1 && person <= 3);
        personsSeen.insert(person);
        // A previous value of 0 means there was no item before, so the first one is not counted as
        // a change.
        changes += previous != 0 && person != previous ? 1 : 0;
        previous = person;
        for (int p = 1; p <= 3; ++p)
            QCOMPARE(shown->showsSameAs(*persons[p - 1]), p == person);
        QCOMPARE(shown->accessibleName(), QStringLiteral("The ending for '%1'").arg(wordform::possessor(person)));
        QCOMPARE(drill.state().expectedAnswer, wordform::buildPossessive(drill.state().itemIndex, person).expectedAnswer);

        if (n == 10 && !missed) {
            // A miss keeps the person, the picture and the answer expected.
            const QString expected = drill.state().expectedAnswer;
            // Two misses on one item, which is why the list of messages at the end has wrongText
            // twice before the completion text.
            drill.answer(QStringLiteral("nem"));
            drill.answer(QStringLiteral("nem"));
            QCOMPARE(drill.state().person, person);
            QVERIFY(shown->showsSameAs(*persons[person - 1]));
            QCOMPARE(shown->accessibleName(), QStringLiteral("The ending for '%1'").arg(wordform::possessor(person)));
            QCOMPARE(drill.state().expectedAnswer, expected);
            drill.answerRight();
            QCOMPARE(drill.entries().last(), expected + QStringLiteral("*"));
            missed = true;
            --n; // the missed item is still in the pool
            continue;
        }
        drill.answerRight();
    }
    QCOMPARE(drill.feedback().texts(), (QStringList{wrongText, wrongText, completionText}));
    QCOMPARE(personsSeen.size(), 3);
    // A person drawn once for the whole run would give 0 changes. With three equally likely
    // persons about two steps in three change, some 40 over the 60 items, so 10 leaves plenty of
    // room.
    QVERIFY(changes > 10);
}

// ---------------------------------------------------------------- misses

void TestWordFormDrill::missedItem_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("1a") << 1;
    QTest::newRow("2") << 5;
}

void TestWordFormDrill::missedItem()
{
    QFETCH(int, code);
    Drill drill(code);
    QVERIFY(drill.press("Command1"));
    // One right answer first, so that the transcript and removedCount are not at their starting
    // values and the loop can show that misses leave both alone.
    drill.answerRight();
    // Index, answer and word are copied now, because the state moves on to another item with the
    // right answer below.
    const int index = drill.state().itemIndex;
    const QString expected = drill.state().expectedAnswer;
    const QString word = drill.word();

    // Each wrong answer beeps and brings a box, but missFlag is a flag and not a counter: it is
    // still 1 after the third.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        drill.answer(QStringLiteral("rossz"));
        QCOMPARE(drill.feedback().beeps, attempt);
        QCOMPARE(drill.feedback().boxes.size(), attempt);
        const RecordingFeedback::Box& box = drill.feedback().boxes.last();
        QCOMPARE(box.text, wrongText);
        QCOMPARE(box.title, title);
        QCOMPARE(box.icon, Feedback::Icon::Exclamation);
        QCOMPARE(drill.state().missFlag, 1);
        QCOMPARE(drill.state().itemIndex, index);
        // The wrong text stays in the box, so the learner can correct it instead of typing the
        // word anew.
        QCOMPARE(drill.answerBox()->text(), QStringLiteral("rossz"));
        QCOMPARE(drill.label("Label8")->text(), QStringLiteral("  ") + word);
        QCOMPARE(drill.state().expectedAnswer, expected);
        QCOMPARE(drill.entries().size(), 1);
        QCOMPARE(drill.window()->focusWidget(), drill.answerBox());
    }

    drill.answerRight();
    QCOMPARE(drill.entries().size(), 2);
    QCOMPARE(drill.entries().last(), expected + QStringLiteral("*"));
    QVERIFY(drill.transcript()->toPlainText().endsWith(expected + QStringLiteral("*; ")));
    // The flag has done its work once the starred entry is written. If it stayed at 1, the next
    // item would get a star too and would not leave the pool.
    QCOMPARE(drill.state().missFlag, 0);
    QCOMPARE(drill.state().removedCount, 1);
    const QStringList& pool = drill.nouns() ? drill.state().nounList : drill.state().verbList;
    // The word is still in the list and removedCount stands at 1 from the first answer: an item
    // leaves the pool only when its first attempt is right.
    QCOMPARE(pool.at(index), word);
    QCOMPARE(drill.feedback().boxes.size(), 3);
}

// A missed item stays in the pool, so it can be drawn again right away.
void TestWordFormDrill::missedItemMayComeNext()
{
    Drill drill(5);
    QVERIFY(drill.press("Command1"));
    bool cameNext = false;
    // No item is ever removed here, so the pool keeps all 18 verbs. With even draws the same one
    // follows at once in about one try of 18, and 300 tries without it would be a chance of far
    // less than one in a million.
    for (int n = 0; n < 300 && !cameNext; ++n) {
        const int index = drill.state().itemIndex;
        drill.answer(QStringLiteral("x"));
        drill.answerRight();
        cameNext = drill.state().itemIndex == index;
    }
    QVERIFY(cameNext);
    QCOMPARE(drill.state().removedCount, 0);
    QCOMPARE(drill.state().targetCount, 18);
}

void TestWordFormDrill::lastItemMissed()
{
    Drill drill(5);
    QVERIFY(drill.press("Command1"));
    // Stops with one of the 18 items left. It must not go further, because the 18th right answer
    // completes the run and sets removedCount back to 0.
    while (drill.state().removedCount < 17)
        drill.answerRight();
    const int last = drill.state().itemIndex;
    // Start fills the whole verb list, so the entries beyond the 18 drawn ones are not empty and
    // the count is exactly the answered items.
    QCOMPARE(drill.state().verbList.count(QString()), 17);
    QVERIFY(!drill.state().verbList.at(last).isEmpty());

    drill.answer(QStringLiteral("rossz"));
    drill.answerRight();
    // It is the only entry left: it comes again at once, and only a first
    // attempt right ends the run.
    QCOMPARE(drill.state().itemIndex, last);
    QCOMPARE(drill.state().targetCount, 18);
    QCOMPARE(drill.label("Label8")->text(), QStringLiteral("  ") + wordform::verb(last));
    QCOMPARE(drill.entries().last(), wordform::infinitive(last) + QStringLiteral("*"));
    QVERIFY(!drill.feedback().texts().contains(completionText));

    drill.answerRight();
    QCOMPARE(drill.feedback().texts().last(), completionText);
    // 17 items right at once, the last one with its star, and the same one again without it make
    // 19 entries for 18 items.
    QCOMPARE(drill.entries().size(), 19);
    QCOMPARE(drill.entries().last(), wordform::infinitive(last));
    QCOMPARE(drill.button("Command1")->text(), QStringLiteral("&Restart"));
}

// ---------------------------------------------------------------- the check

void TestWordFormDrill::blanksAndCase_data()
{
    // The rule these rows fix: blanks before and after the answer do not count, anything else
    // does. A tab is a miss too, so the check cannot simply drop all white space as
    // QString::trimmed() does.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("capital");
    QTest::addColumn<bool>("right");

    QTest::newRow("1a as is") << 1 << "" << "" << false << true;
    QTest::newRow("1a blanks around") << 1 << "   " << "  " << false << true;
    QTest::newRow("1a blank after") << 1 << "" << " " << false << true;
    QTest::newRow("1a capital") << 1 << "" << "" << true << false;
    QTest::newRow("1a capital and blanks") << 1 << " " << " " << true << false;
    QTest::newRow("1a tab before") << 1 << "\t" << "" << false << false;
    QTest::newRow("1a full stop after") << 1 << "" << "." << false << false;
    QTest::newRow("2 blanks around") << 5 << "  " << " " << false << true;
    QTest::newRow("2 capital") << 5 << "" << "" << true << false;
}

void TestWordFormDrill::blanksAndCase()
{
    QFETCH(int, code);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(bool, capital);
    QFETCH(bool, right);

    Drill drill(code);
    QVERIFY(drill.press("Command1"));
    // Taken from whichever item was drawn first, as the rule does not depend on the word. It is a
    // copy, since the accepted answer brings the next item.
    const QString expected = drill.state().expectedAnswer;
    QString typed = expected;
    if (capital)
        typed[0] = typed.at(0).toUpper();
    drill.answer(before + typed + after);

    if (right) {
        QVERIFY(drill.feedback().boxes.isEmpty());
        QCOMPARE(drill.transcript()->toPlainText(), expected + QStringLiteral("; "));
        QCOMPARE(drill.state().removedCount, 1);
    } else {
        QCOMPARE(drill.feedback().texts(), QStringList{wrongText});
        QVERIFY(drill.transcript()->toPlainText().isEmpty());
        QCOMPARE(drill.state().missFlag, 1);
    }
}

void TestWordFormDrill::decomposedAnswer_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("1b") << 2;
    QTest::newRow("2") << 5;
}

// An input method may send "é" as "e" followed by a combining acute; the
// learner typed the right word.
void TestWordFormDrill::decomposedAnswer()
{
    QFETCH(int, code);
    Drill drill(code);
    QVERIFY(drill.press("Command1"));
    // Goes on until the expected answer has a letter that decomposes; an answer equal to its own
    // decomposed form, such as "tanulni", would prove nothing. The guard ends the search, and the
    // check below then reports that no such item came.
    for (int guard = 0; guard < 60 && drill.state().expectedAnswer.normalized(QString::NormalizationForm_D)
                                           == drill.state().expectedAnswer;
         ++guard)
        drill.answerRight();
    const QString expected = drill.state().expectedAnswer;
    const QString decomposed = expected.normalized(QString::NormalizationForm_D);
    QVERIFY2(decomposed != expected, "no item with an accented letter came");
    // The search may have answered any number of items, so the new entry is counted from here.
    const int before = drill.entries().size();

    drill.answer(QStringLiteral(" ") + decomposed);
    QVERIFY(drill.feedback().boxes.isEmpty());
    QCOMPARE(drill.state().missFlag, 0);
    QCOMPARE(drill.entries().size(), before + 1);
    // Compared in composed form, so the test does not settle whether the transcript keeps what was
    // typed or the table's spelling.
    QCOMPARE(drill.entries().last().normalized(QString::NormalizationForm_C), expected);
}

// Some nouns have two right forms. `solution` is the first one, which "The correct solution is"
// shows; `typed` is what the learner enters.
void TestWordFormDrill::alternatives_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("plus");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("solution");
    QTest::addColumn<bool>("right");

    QTest::newRow("fotel 1a, first") << 1 << false << 15 << "fotelom" << "fotelom" << true;
    QTest::newRow("fotel 1a, second") << 1 << false << 15 << "fotelem" << "fotelom" << true;
    QTest::newRow("fotel 1b, second") << 2 << false << 15 << "foteled" << "fotelod" << true;
    QTest::newRow("fotel 1c, second") << 3 << false << 15 << "fotelje" << "fotelja" << true;
    QTest::newRow("fotel 1a, other person's form") << 1 << false << 15 << "foteled" << "fotelom" << false;
    QTest::newRow("ajtó 1c, second") << 3 << false << 48 << "ajtója" << "ajtaja" << true;
    // A second form belongs to its person: "ajtója" is right beside "ajtaja" in 1c but wrong in
    // 1a, where only a form of the first person will do.
    QTest::newRow("ajtó 1a, the second form of 1c") << 1 << false << 48 << "ajtója" << "ajtóm" << false;
    // Indexes 81 and 101 lie beyond the 59 standard nouns, so these rows need the extended
    // variant; in a standard run answerUntil() would never find them.
    QTest::newRow("virág 1c, second") << 3 << true << 81 << "virága" << "virágja" << true;
    QTest::newRow("virág 1a, only one") << 1 << true << 81 << "virágam" << "virágom" << false;
    QTest::newRow("pulóver 1c, second") << 3 << true << 101 << "pulóverje" << "pulóvere" << true;
    QTest::newRow("pulóver 1b, only one") << 2 << true << 101 << "pulóverjed" << "pulóvered" << false;
}

void TestWordFormDrill::alternatives()
{
    QFETCH(int, code);
    QFETCH(bool, plus);
    QFETCH(int, index);
    QFETCH(QString, typed);
    QFETCH(QString, solution);
    QFETCH(bool, right);

    Drill drill(code);
    if (plus)
        QVERIFY(drill.press("Command9"));
    QVERIFY(drill.press("Command1"));
    // Gets there with right first attempts, which show no message, so the box counted below is the
    // solution's own.
    QVERIFY(drill.answerUntil(index));
    const QString before = drill.transcript()->toPlainText();

    QVERIFY(drill.press("Command4"));
    QCOMPARE(drill.feedback().boxes.size(), 1);
    QCOMPARE(drill.feedback().boxes.last().text, QStringLiteral("The correct solution is: ") + solution);
    // Emptied so that the checks after the answer see only what the answer itself causes.
    drill.feedback().clear();

    drill.answer(QStringLiteral(" ") + typed + QStringLiteral(" "));
    if (right) {
        QVERIFY(drill.feedback().boxes.isEmpty());
        // The transcript takes the form the learner typed, not the first one: "fotelem" is entered
        // although the solution box said "fotelom".
        QCOMPARE(drill.transcript()->toPlainText(), before + typed + QStringLiteral("; "));
        QVERIFY(drill.state().nounList.at(index).isEmpty());
    } else {
        QCOMPARE(drill.feedback().texts(), QStringList{wrongText});
        QCOMPARE(drill.state().itemIndex, index);
        QCOMPARE(drill.transcript()->toPlainText(), before);
    }
}

void TestWordFormDrill::solutionAndHelp_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("1b") << 2;
    QTest::newRow("2") << 5;
}

void TestWordFormDrill::solutionAndHelp()
{
    QFETCH(int, code);
    Drill drill(code);
    // The focus checks below go through QApplication::focusWidget(), which needs an active window.
    QVERIFY(waitActive(drill.window()));
    QVERIFY(drill.press("Command1"));
    const QString expected = drill.tableAnswer();

    QVERIFY(drill.press("Command4"));
    QCOMPARE(drill.feedback().boxes.size(), 1);
    // A copy and not a reference, because the help button adds a second box to the list and the
    // variable is then assigned from that one.
    RecordingFeedback::Box box = drill.feedback().boxes.last();
    QCOMPARE(box.text, QStringLiteral("The correct solution is: ") + expected);
    QCOMPARE(box.title, title);
    QCOMPARE(box.icon, Feedback::Icon::Exclamation);
    QCOMPARE(QApplication::focusWidget(), drill.answerBox());
    // Looking at the solution does not count as a miss, so the item can still leave the pool
    // without a star.
    QCOMPARE(drill.state().missFlag, 0);

    QVERIFY(drill.press("Command12"));
    box = drill.feedback().boxes.last();
    QCOMPARE(box.text,
             QStringLiteral("Click the \"Start\" button and put your solution in the gap. Then press the \"Enter\" "
                            "key. Go on.\r\n\r\nIf you want to see how to type the special Hungarian characters "
                            "(á, é etc.) on an English keyboard, click the \"Char\" button. If you want that "
                            "information to desappear, click again."));
    QCOMPARE(box.title, title);
    QCOMPARE(box.icon, Feedback::Icon::Information);
    // Under the lesson's text, what the program adds, with the key of
    // "&Listen" as the menu has it.
    QCOMPARE(box.informative, drillHelpAdditions());
    QVERIFY(box.informative.contains(drill.window()->listenItem()->shortcut().toString()));
    QCOMPARE(QApplication::focusWidget(), drill.answerBox());

    // The shown solution, typed in, is a right answer at the first attempt.
    drill.answer(expected);
    QCOMPARE(drill.feedback().boxes.size(), 2);
    QCOMPARE(drill.entries(), QStringList{expected});
    QCOMPARE(drill.state().removedCount, 1);
}

// In each noun pair the second index lies beyond the 59 standard items, and both places of "olvas"
// lie beyond the 18 standard verbs, so the test has to press "&Plus" to get the two into one run.
void TestWordFormDrill::duplicatedItems_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<QString>("answer");

    QTest::newRow("cím") << 1 << 30 << 108 << "címem";
    QTest::newRow("üveg") << 1 << 42 << 110 << "üvegem";
    QTest::newRow("utca") << 1 << 57 << 148 << "utcám";
    QTest::newRow("olvas") << 5 << 28 << 40 << "olvasni";
}

// A word that stands twice is two items: answering one leaves the other in
// the pool, and the run needs both.
void TestWordFormDrill::duplicatedItems()
{
    QFETCH(int, code);
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(QString, answer);

    Drill drill(code);
    QVERIFY(drill.press("Command9"));
    QVERIFY(drill.press("Command1"));
    // The pool is a reference, to watch entries being emptied during the run; the word is a copy,
    // because its own entry will be one of them.
    const QStringList& pool = code == 5 ? drill.state().verbList : drill.state().nounList;
    const QString word = pool.at(first);
    QCOMPARE(pool.at(second), word);

    int answered = 0;
    while (drill.state().targetCount != 0) {
        const int index = drill.state().itemIndex;
        const bool duplicate = index == first || index == second;
        if (duplicate)
            QCOMPARE(drill.state().expectedAnswer, answer);
        drill.answerRight();
        // The counter goes up only for one of the pair, and the block runs after the first of
        // them, whichever that was: with cím, answering index 108 must leave index 30 filled.
        if (duplicate && ++answered == 1) {
            QCOMPARE(pool.at(index == first ? second : first), word);
            QVERIFY(drill.state().targetCount != 0);
        }
    }
    QCOMPARE(answered, 2);
    // Counted without a star, so both were accepted at the first attempt.
    QCOMPARE(drill.entries().count(answer), 2);
    QCOMPARE(drill.feedback().texts(), QStringList{completionText});
}

// ---------------------------------------------------------------- Ready state

void TestWordFormDrill::enterPressesNext_data()
{
    // The keypad's Enter is a key of its own and arrives with a modifier, so code that tests for
    // Qt::Key_Return or for no modifiers would miss it.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
}

void TestWordFormDrill::enterPressesNext()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Drill drill(1);
    QVERIFY(waitActive(drill.window()));
    // "&Start" has the focus: Enter presses it.
    QVERIFY(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(drill.state().targetCount, 59);
    QCOMPARE(QApplication::focusWidget(), drill.answerBox());

    // Done by hand instead of through answer(), which sends Return whatever the row says.
    drill.answerBox()->setText(drill.state().expectedAnswer);
    QTest::keyClick(drill.answerBox(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(drill.state().removedCount, 1);
    QCOMPARE(drill.entries().size(), 1);

    drill.answerBox()->setText(QStringLiteral("rossz"));
    QTest::keyClick(drill.answerBox(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(drill.feedback().texts(), QStringList{wrongText});
    QCOMPARE(drill.answerBox()->text(), QStringLiteral("rossz"));
}

void TestWordFormDrill::nothingToCheckWithoutRun_data()
{
    // `before` says how the run was broken off, with an empty text for a window that has not had
    // one. `leftOver` types the answer the state still holds from it, otherwise the box is left
    // empty.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("leftOver");

    QTest::newRow("1a first opening, empty answer") << 1 << "" << false;
    QTest::newRow("2 first opening, empty answer") << 5 << "" << false;
    QTest::newRow("1a after Plus mid-run") << 1 << "plus" << true;
    QTest::newRow("1a after Plus mid-run, empty answer") << 1 << "plus" << false;
    QTest::newRow("2 after a switch mid-run") << 5 << "switch" << true;
    QTest::newRow("1c after a switch mid-run") << 3 << "switch" << true;
    QTest::newRow("1a reopened after a run") << 1 << "reopen" << true;
}

// While no run is in progress there is no item to check: Enter and "&Next"
// do nothing until "&Start".
void TestWordFormDrill::nothingToCheckWithoutRun()
{
    QFETCH(int, code);
    QFETCH(QString, before);
    QFETCH(bool, leftOver);

    Drill drill(code);
    if (!before.isEmpty()) {
        QVERIFY(drill.press("Command1"));
        // One right answer and one miss, so that the run broken off leaves something in the
        // transcript and the miss flag set.
        drill.answerRight();
        drill.answer(QStringLiteral("rossz"));
        drill.feedback().clear();
        if (before == QStringLiteral("plus")) {
            QVERIFY(drill.press("Command9"));
        } else if (before == QStringLiteral("switch")) {
            // Crosses between nouns and verbs in either direction: from the verbs to 1b, from a
            // noun exercise to the verbs. The open exercise is then no longer the row's code.
            QVERIFY(drill.press(exerciseOf(code == 5 ? 2 : 5).switchButton));
        } else {
            QVERIFY(drill.press("Command3"));
            drill.run.program.openExercise(drill.run.program.alap(), code);
        }
    }
    // The answer most likely to be taken by mistake: if Enter were still checked, the text from
    // the old run would count as right and write an entry.
    const QString expected = drill.state().expectedAnswer;
    QVERIFY(!drill.button("Command2")->isEnabled());

    drill.answer(leftOver ? expected : QString());
    // Clicked directly, as the button is disabled and the click is meant to have no effect.
    QTest::mouseClick(drill.button("Command2"), Qt::LeftButton);
    QVERIFY(drill.feedback().boxes.isEmpty());
    QCOMPARE(drill.feedback().beeps, 0);
    QVERIFY(drill.transcript()->toPlainText().isEmpty());
    QCOMPARE(drill.button("Command1")->text(), QStringLiteral("&Start"));
    QVERIFY(drill.button("Command1")->isEnabled());
    QCOMPARE(drill.state().missFlag, 0);
    QCOMPARE(drill.state().expectedAnswer, expected);

    QVERIFY(drill.press("Command1"));
    QVERIFY(drill.button("Command2")->isEnabled());
}

void TestWordFormDrill::resetClearsMiss_data()
{
    QTest::addColumn<QString>("reset");
    QTest::newRow("Plus") << "plus";
    QTest::newRow("switch button") << "switch";
    QTest::newRow("Exit and reopen") << "exit";
    QTest::newRow("close box and reopen") << "close";
    QTest::newRow("4 and back") << "4";
}

// A miss left by an abandoned run does not mark the first item of the next.
void TestWordFormDrill::resetClearsMiss()
{
    QFETCH(QString, reset);
    // Exercise 1b; each way out below leads back to a noun exercise, since the last check reads
    // the noun list.
    Drill drill(2);
    QVERIFY(drill.press("Command1"));
    drill.answer(QStringLiteral("rossz"));
    QCOMPARE(drill.state().missFlag, 1);

    if (reset == QStringLiteral("plus")) {
        QVERIFY(drill.press("Command9"));
    } else if (reset == QStringLiteral("switch")) {
        QVERIFY(drill.press("Command13"));
    } else if (reset == QStringLiteral("exit")) {
        QVERIFY(drill.press("Command3"));
        drill.run.program.openExercise(drill.run.program.alap(), 2);
    } else if (reset == QStringLiteral("close")) {
        drill.window()->close();
        // The close box takes the window away from the program as Exit does, so the next line has
        // to open a new one, here without a window to come from.
        QVERIFY(!drill.run.program.b09d1());
        drill.run.program.openExercise(nullptr, 2);
    } else {
        QVERIFY(drill.press("Command15"));
        QVERIFY(drill.run.program.b09d4());
        // This Command6 belongs to the window of exercise 4 and leads back to the drill; it is not
        // the drill's own button of that name, which opens the verbs.
        QTest::mouseClick(child<QPushButton>(drill.run.program.b09d4(), "Command6"), Qt::LeftButton);
    }
    QVERIFY(drill.window());
    QCOMPARE(drill.state().missFlag, 0);

    QVERIFY(drill.press("Command1"));
    const int index = drill.state().itemIndex;
    drill.answerRight();
    QCOMPARE(drill.entries().size(), 1);
    QVERIFY(!drill.entries().first().endsWith(QLatin1Char('*')));
    // A miss carried over would show twice: a star on the first entry, and an item that stays in
    // the pool with removedCount at 0.
    QCOMPARE(drill.state().removedCount, 1);
    QVERIFY(drill.state().nounList.at(index).isEmpty());
}

// ---------------------------------------------------------------- switching

void TestWordFormDrill::switchMidRun_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("plus");
    QTest::addColumn<int>("to");

    QTest::newRow("1a to 1b") << 1 << false << 2;
    QTest::newRow("1b to 1c") << 2 << false << 3;
    QTest::newRow("1c to 1a-c") << 3 << false << 4;
    QTest::newRow("1a-c to 1a") << 4 << false << 1;
    QTest::newRow("1a-c to 2") << 4 << false << 5;
    QTest::newRow("2 to 1a-c") << 5 << false << 4;
    QTest::newRow("2 to 1b") << 5 << false << 2;
    QTest::newRow("extended 1a to 1c") << 1 << true << 3;
    QTest::newRow("extended 2 to 1a") << 5 << true << 1;
}

void TestWordFormDrill::switchMidRun()
{
    QFETCH(int, from);
    QFETCH(bool, plus);
    QFETCH(int, to);

    Drill drill(from);
    QVERIFY(waitActive(drill.window()));
    if (plus)
        QVERIFY(drill.press("Command9"));
    QVERIFY(drill.press("Command1"));
    // Two right answers and a miss give the transcript, the counters, the flag and the answer box
    // something to lose, so the checks after the switch are not met by starting values.
    drill.answerRight();
    drill.answerRight();
    drill.answer(QStringLiteral("rossz"));
    drill.feedback().clear();

    QVERIFY(drill.press(exerciseOf(to).switchButton));
    const Exercise& exercise = exerciseOf(to);
    QVERIFY(drill.feedback().boxes.isEmpty());
    QCOMPARE(drill.feedback().beeps, 0);
    QCOMPARE(drill.code(), to);
    QCOMPARE(drill.window()->windowTitle(), title + QString::fromUtf8(exercise.captionSuffix));
    QCOMPARE(drill.label("Label2")->text(), to == 5 ? verbInstructionReady : nounInstruction);
    QCOMPARE(drill.label("Label7")->text(), QString::fromUtf8(exercise.number));
    // The pointer holds good to the end of the test, because a switch changes the window in place
    // and does not open another.
    QWidget* picture = child<QWidget>(drill.window(), "Picture1");
    if (exercise.hint) {
        QVERIFY(drill.label("Label3")->isVisible());
        QCOMPARE(drill.label("Label3")->text(), QString::fromUtf8(exercise.hint));
        QVERIFY(!picture->isVisible());
    } else {
        QVERIFY(!drill.label("Label3")->isVisible());
        QVERIFY(picture->isVisible());
    }
    for (int other = 1; other <= 5; ++other)
        QCOMPARE(drill.button(exerciseOf(other).switchButton)->isEnabled(), other != to);
    QVERIFY(drill.button("Command15")->isEnabled());
    QCOMPARE(drill.button("Command1")->text(), QStringLiteral("&Start"));
    QVERIFY(drill.button("Command1")->isEnabled());
    QVERIFY(!drill.button("Command2")->isEnabled());
    QVERIFY(drill.button("Command9")->isVisible());
    QVERIFY(drill.label("Label5")->isVisible());
    QVERIFY(drill.transcript()->toPlainText().isEmpty());
    QVERIFY(drill.answerBox()->text().isEmpty());
    QVERIFY(drill.label("Label8")->text().isEmpty());
    QCOMPARE(drill.state().itemIndex, 0);
    QCOMPARE(drill.state().removedCount, 0);
    QCOMPARE(drill.state().targetCount, 0);
    QCOMPARE(drill.state().plusMode, 0);

    // The new exercise starts in its standard variant.
    QVERIFY(drill.press("Command1"));
    // Also for the rows that began extended: from the extended verbs to 1a the run has 59 items,
    // not 155.
    QCOMPARE(drill.state().targetCount, poolSize(to, false));
    QCOMPARE(drill.state().expectedAnswer, drill.tableAnswer());
    QCOMPARE(drill.label("Label3")->isVisible(), exercise.hint != nullptr);
    QCOMPARE(picture->isVisible(), exercise.hint == nullptr);
    // In 1a to 1c the person is the exercise code. In 1a-c it is drawn, and for the verbs it has
    // no part in the answer, so neither is checked here.
    if (to <= 3)
        QCOMPARE(drill.state().person, to);
}

void TestWordFormDrill::plusMidRunThenRestartAndSwitchBack()
{
    Drill drill(2);
    QVERIFY(waitActive(drill.window()));
    QVERIFY(drill.press("Command1"));
    drill.answerRight();
    drill.answerRight();

    // "&Plus" during a run drops it without a message and waits for "&Start"; it does not carry
    // the answered items over.
    QVERIFY(drill.press("Command9"));
    QVERIFY(drill.feedback().boxes.isEmpty());
    QVERIFY(drill.transcript()->toPlainText().isEmpty());
    QCOMPARE(drill.state().removedCount, 0);
    QCOMPARE(drill.state().targetCount, 0);
    QCOMPARE(drill.state().plusMode, 1);
    // isHidden() looks at the control's own setting, whereas a control can also be not visible
    // because its window is not.
    QVERIFY(drill.button("Command9")->isHidden());
    QVERIFY(drill.label("Label5")->isHidden());
    QCOMPARE(QApplication::focusWidget(), drill.button("Command1"));
    QCOMPARE(drill.button("Command1")->text(), QStringLiteral("&Start"));
    // The hint is blank between "&Plus" and "&Start", and the start puts it back, as the loop
    // checks.
    QCOMPARE(drill.label("Label3")->text(), QString());

    // Two full extended runs: "&Restart" keeps the variant.
    for (int round = 0; round < 2; ++round) {
        QVERIFY(drill.press("Command1"));
        QCOMPARE(drill.state().targetCount, 155);
        QCOMPARE(drill.label("Label3")->text(), QStringLiteral("-d/-od/-ad/-ed/-öd"));
        int answers = 0;
        while (drill.state().targetCount != 0) {
            drill.answerRight();
            ++answers;
        }
        QCOMPARE(answers, 155);
        QCOMPARE(drill.button("Command1")->text(), QStringLiteral("&Restart"));
        QVERIFY(drill.button("Command9")->isHidden());
        QVERIFY(drill.label("Label5")->isHidden());
    }
    QCOMPARE(drill.feedback().texts(), (QStringList{completionText, completionText}));

    // A switch button brings the standard variant and "&Plus" back.
    QVERIFY(drill.press("Command10"));
    QCOMPARE(drill.state().plusMode, 0);
    QVERIFY(drill.button("Command9")->isVisible());
    QVERIFY(drill.label("Label5")->isVisible());
    QVERIFY(drill.press("Command1"));
    QCOMPARE(drill.state().targetCount, 59);
}

void TestWordFormDrill::verbInstructions()
{
    Drill drill(5);
    // One pointer for the whole test, as the window stays open through the restart, "&Plus" and
    // the switches.
    QLabel* instruction = drill.label("Label2");
    QCOMPARE(instruction->text(), verbInstructionReady);
    QVERIFY(drill.press("Command1"));
    QCOMPARE(instruction->text(), verbInstructionRunning);
    QCOMPARE(drill.label("Label3")->text(), QStringLiteral("-ni/-ani/-eni"));
    // A miss on the first item, to show that it does not touch the instruction. The item stays in
    // the pool, so the loop gives 19 right answers for 18 verbs.
    drill.answer(QStringLiteral("rossz"));
    while (drill.state().targetCount != 0) {
        drill.answerRight();
        QCOMPARE(instruction->text(), verbInstructionRunning);
    }
    QCOMPARE(drill.button("Command1")->text(), QStringLiteral("&Restart"));
    QCOMPARE(instruction->text(), verbInstructionRunning);
    QVERIFY(drill.press("Command1"));
    QCOMPARE(instruction->text(), verbInstructionRunning);

    QVERIFY(drill.press("Command9"));
    QCOMPARE(instruction->text(), verbInstructionReady);
    QVERIFY(drill.press("Command1"));
    QCOMPARE(instruction->text(), verbInstructionRunning);
    QVERIFY(drill.press("Command10"));
    QCOMPARE(instruction->text(), nounInstruction);
    QVERIFY(drill.press("Command6"));
    QCOMPARE(instruction->text(), verbInstructionReady);
}

// ---------------------------------------------------------------- leaving

void TestWordFormDrill::exercise4Button()
{
    Drill drill(1);
    QVERIFY(drill.press("Command1"));
    drill.answerRight();
    QVERIFY(drill.press("Command15"));

    QVERIFY(!drill.run.program.b09d1());
    B09d4* rewrite = drill.run.program.b09d4();
    QVERIFY(rewrite && rewrite->isVisible());
    // Exercise 4 has code 6, because 1a-c takes 4 and the verbs 5. Its window opens directly from
    // the drill, without the chooser coming back in between.
    QCOMPARE(drill.code(), 6);
    QCOMPARE(child<QLabel>(rewrite, "Label2")->text(), QStringLiteral("4. Rewrite the text. Use the modal \"akar\"."));
    QVERIFY(!child<QPushButton>(rewrite, "Command12")->isEnabled());
    QVERIFY(!drill.run.program.alap());
    QVERIFY(drill.feedback().boxes.isEmpty());
}

void TestWordFormDrill::exitButton()
{
    Drill drill(4);
    QVERIFY(drill.press("Command1"));
    drill.answerRight();
    QVERIFY(drill.press("Command3"));

    QVERIFY(!drill.run.program.b09d1());
    QVERIFY(drill.run.program.alap() && drill.run.program.alap()->isVisible());
    QVERIFY(drill.run.program.hatter());
    // Leaving does not reset the shared code: the chooser is open again while it still names the
    // exercise last used.
    QCOMPARE(drill.code(), 4);
    QVERIFY(drill.feedback().boxes.isEmpty());
}

// The window's variables outlive it; its controls do not, and its load
// resets the run.
void TestWordFormDrill::stateKeptWhileClosed()
{
    Drill drill(1);
    QVERIFY(drill.press("Command9"));
    QVERIFY(drill.press("Command1"));
    QList<int> answered;
    for (int n = 0; n < 3; ++n) {
        answered.append(drill.state().itemIndex);
        drill.answerRight();
    }
    QVERIFY(drill.press("Command11"));
    // Read after the third answer, so it belongs to the fourth item, which was drawn but not
    // answered; an empty one would make the comparison after reopening worthless.
    const QString expected = drill.state().expectedAnswer;
    QVERIFY(!expected.isEmpty());
    // A copy, which keeps these contents when the state's list changes. The three empty places are
    // the three answered items.
    const QStringList nouns = drill.state().nounList;
    QCOMPARE(nouns.count(QString()), 3);
    const QPointer<QTextEdit> oldTranscript = drill.transcript();
    QVERIFY(drill.press("Command3"));
    // A widget given to deleteLater() goes only when its event is handled, and no event loop
    // returns here, so the pending deletions are sent by hand. The QPointer then turns null, which
    // proves that the old controls are gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!oldTranscript);

    drill.run.program.openExercise(drill.run.program.alap(), 3);
    QVERIFY(drill.window());
    QCOMPARE(drill.state().nounList, nouns);
    for (int index : answered)
        QVERIFY(drill.state().nounList.at(index).isEmpty());
    QCOMPARE(drill.state().expectedAnswer, expected);
    // Still the person of the 1a run although 1c is open: loading resets the counters, while
    // person, answer and list wait for "&Start". The person is 3 only after that.
    QCOMPARE(drill.state().person, 1);
    QCOMPARE(drill.state().itemIndex, 0);
    QCOMPARE(drill.state().removedCount, 0);
    QCOMPARE(drill.state().targetCount, 0);
    QCOMPARE(drill.state().plusMode, 0);
    QVERIFY(drill.transcript()->toPlainText().isEmpty());
    QVERIFY(drill.answerBox()->text().isEmpty());
    QVERIFY(drill.label("Label8")->text().isEmpty());
    QVERIFY(drill.label("Label6")->isHidden());
    QVERIFY(drill.button("Command9")->isVisible());
    QCOMPARE(drill.button("Command1")->text(), QStringLiteral("&Start"));
    QCOMPARE(drill.window()->windowTitle(), title + QStringLiteral(": 1c."));

    // "&Start" fills the list again.
    QVERIFY(drill.press("Command1"));
    QCOMPARE(drill.state().nounList.count(QString()), 0);
    QCOMPARE(drill.state().targetCount, 59);
    QCOMPARE(drill.state().person, 3);
}

void TestWordFormDrill::accessibleNames()
{
    Drill drill(4);
    QVERIFY(drill.press("Command1"));
    QCOMPARE(drill.answerBox()->accessibleName(), QStringLiteral("Answer"));
    QCOMPARE(drill.transcript()->accessibleName(), QStringLiteral("Transcript"));

    QLabel* prompt = drill.label("Label8");
    QAccessibleInterface* promptAccess = QAccessible::queryAccessibleInterface(prompt);
    QVERIFY(promptAccess);
    // The description is the shown noun's meaning, and in 1a-c the person
    // that only the picture shows (tst_glosses).
    QCOMPARE(promptAccess->text(QAccessible::Description),
             wordform::nounWithGloss(drill.state().itemIndex)
                 + QStringLiteral(" \u2014 for '%1'").arg(wordform::possessor(drill.state().person)));
    QCOMPARE(promptAccess->text(QAccessible::Name), prompt->text());
    for (const char* name : {"Label2", "Label4", "Label5", "Label7", "Label8", "Label3", "Label6"}) {
        QLabel* label = drill.label(name);
        // A name set on a label would be read out in place of its text, and would stay behind when
        // the text changes. Left empty, the label's current text is its name, which the next check
        // confirms.
        QVERIFY2(label->accessibleName().isEmpty(), name);
        QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), label->text());
    }

    // The person picture says which person it shows, to the eyes as its
    // tooltip; so does its frame, which takes the focus.
    PictureBox* person = drill.image("Image4");
    // Five items in a row, because name and tooltip have to follow each draw; the expected text is
    // made anew before the answer changes the person.
    for (int n = 0; n < 5; ++n) {
        const QString shown = QStringLiteral("The ending for '%1'").arg(wordform::possessor(drill.state().person));
        QCOMPARE(QAccessible::queryAccessibleInterface(person)->text(QAccessible::Name), shown);
        QCOMPARE(person->toolTip(), shown);
        QCOMPARE(QAccessible::queryAccessibleInterface(drill.window()->findChild<QWidget*>(QStringLiteral("Picture1")))
                     ->text(QAccessible::Name),
                 shown);
        drill.answerRight();
    }
}

// Tab walks the enabled, visible controls in the window's order and comes
// back round; the transcript passes Tab on.
void TestWordFormDrill::tabOrder()
{
    // Exercise 1a-c is the one that shows the person picture, so its frame has a place in the
    // round.
    Drill drill(4);
    QVERIFY(waitActive(drill.window()));
    QVERIFY(drill.press("Command1"));
    QCOMPARE(QApplication::focusWidget(), drill.answerBox());
    QStringList visited;
    // The round has 14 stops. The limit of 20 ends the loop if Tab got stuck in a control, and the
    // list then shows where.
    for (int n = 0; n < 20; ++n) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(QApplication::focusWidget()->objectName());
        if (QApplication::focusWidget() == drill.answerBox())
            break;
    }
    // "&Start" (disabled while running) and "1abc" (this exercise's own
    // button) are passed over.
    QCOMPARE(visited, (QStringList{"Command2", "Command3", "Command4", "Command5", "Command6", "Command10",
                                   "Command9", "Command11", "Command12", "Text3", "Command15", "Command13",
                                   "Picture1", "Text1"}));
}

// One seed, one sequence of items and persons: every draw of the window,
// retries included, goes through the program's generator. Each attempt
// draws from the whole range, so emptied entries are drawn and redrawn.
void TestWordFormDrill::drawsComeFromTheProgramsGenerator()
{
    auto sequence = [](std::uint64_t seed, QList<int>* attempts) {
        // A new program with its own generator for each call, so two calls with one seed start
        // from the same point.
        Drill drill(4, seed);
        drill.press("Command9");
        drill.press("Command1");
        QList<int> items;
        while (drill.state().targetCount != 0) {
            // Item and person alternate in the list, which makes 310 numbers for 155 items.
            items << drill.state().itemIndex << drill.state().person;
            drill.answerRight();
        }
        // One draw per attempt, and one person per item.
        attempts->append(int(drill.window()->drawAttempts()));
        // What the generator gave beyond the attempts to draw an item. It must be 155, one person
        // for each item; any other use of the generator by the program would show here.
        attempts->append(int(drill.run.random.drawCount()) - int(drill.window()->drawAttempts()));
        return items;
    };
    QList<int> first, second, other;
    const QList<int> items = sequence(7, &first);
    QCOMPARE(items.size(), 2 * 155);
    QCOMPARE(sequence(7, &second), items);
    QVERIFY(sequence(8, &other) != items);
    QCOMPARE(first, second);
    QCOMPARE(first.at(1), 155);
    // Drawing straight from the items left would take exactly 155 attempts. With even draws from
    // the whole range the last item alone takes about 155 and a run about 870, so more than 310
    // shows that emptied entries are hit and drawn again.
    QVERIFY2(first.at(0) > 2 * 155, qPrintable(QString::number(first.at(0))));
}

void TestWordFormDrill::drawEndsOnAnyPool_data()
{
    QTest::addColumn<QStringList>("pool");
    QTest::addColumn<int>("lo");
    QTest::addColumn<int>("hi");
    // Indexes the draw may return. The range from lo to hi includes both ends, so three entries
    // are 0 to 2, and an empty pool has 0 to -1.
    QTest::addColumn<QList<int>>("drawable"); // none: the draw finds nothing

    QTest::newRow("every entry emptied") << QStringList{"", "", ""} << 0 << 2 << QList<int>{};
    QTest::newRow("no entry at all") << QStringList{} << 0 << -1 << QList<int>{};
    QTest::newRow("one entry left") << QStringList{"", "kert", ""} << 0 << 2 << QList<int>{1};
    QTest::newRow("entries left only outside the range") << QStringList{"ablak", "", ""} << 1 << 2 << QList<int>{};
    // The range may be longer than the list, as with 154 for a pool of two; entries that do not
    // exist count as empty ones.
    QTest::newRow("a range beyond the pool") << QStringList{"", "kert"} << 0 << 154 << QList<int>{1};
    QTest::newRow("two left") << QStringList{"tanul", "", "", "van"} << 0 << 3 << QList<int>{0, 3};
}

// The draw of the next item ends on any pool, also on one whose entries
// are all empty (as a practice pool of items the tables do not have once
// was, and the window then drew for ever).
void TestWordFormDrill::drawEndsOnAnyPool()
{
    QFETCH(QStringList, pool);
    QFETCH(int, lo);
    QFETCH(int, hi);
    QFETCH(QList<int>, drawable);
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        // A new generator for each seed, so that its count of draws belongs to this one call and
        // can be compared with the attempts.
        RandomSource random(seed);
        long long attempts = 0;
        const int entry = wordform::drawEntry(pool, lo, hi, random, &attempts);
        if (drawable.isEmpty()) {
            QCOMPARE(entry, -1);
            // No attempt at all, so the draw has to look whether there is anything to find before
            // it begins; trying a number of times and giving up would fail here.
            QCOMPARE(attempts, 0);
        } else {
            QVERIFY2(drawable.contains(entry), qPrintable(QString::number(entry)));
            QCOMPARE(attempts, qint64(random.drawCount()));
        }
    }
}

// Widgets need a QApplication, which this macro sets up; the tests without windows get by with the
// guiless one.
QTEST_MAIN(TestWordFormDrill)
#include "tst_wordformdrill.moc"
