// The rewrite drill window: whole runs in both persons, the check of an
// answer (blank runs, capitals, accents), the story box, the solution and
// help boxes, the extended variant and its end, the keyboard, and the ways
// into and out of the window.

#include "expectedstory.h"
#include "support.h"

#include "input/answerbox.h"
#include "input/hungariankey.h"
#include "kit/fonts.h"
#include "kit/picturebox.h"
#include "kit/picturebutton.h"
#include "kit/placement.h"
#include "kit/twips.h"

#include <QAccessible>
#include <QAction>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <utility>

using namespace brelo;
using namespace Qt::StringLiterals;
using test::child;
using test::expectedStoryLines;
using test::RecordingFeedback;
using test::Run;
using Icon = Feedback::Icon;

namespace {

// Every box title, the window title and the shared title are compared with this whole string, so
// its two leading blanks count. The shared title has no ": 4." unless the exercise code is 6, as
// loadWithoutPreset and exerciseButtons show.
const QString title = u"  Brelo! 9. lecke: 4."_s;
const QString wrongText = u"Sorry, it's wrong. Try again. Pay attention to the spelling too."_s;
const QString capitalText = u"Attention to capital letters!"_s;
const QString completionText =
    u"The exercise has been accomplished. If you want to restart it, click the\"Restart\" button."_s;
const QString solutionStart = u"The correct solution is: "_s;
const QString helpText =
    u"Click the \"Start\" button and put your solution in the gap. Then press the \"Enter\" key. Go on.\r\n\r\n"
    u"If you want to see how to type the special Hungarian characters (á, é etc.) on an English keyboard, click "
    u"the \"Char\" button. If you want that information to desappear, click again."_s;

// The heading depends on the way in. A load with another exercise code gives the first text, a
// load with code 6 the second; opening from the chooser or from the word-form drill gives the
// third or fourth. Some differ by a single blank, such as the trailing one in the second, so they
// must be copied exactly.
const QString designHeading = u"4.  Rewrite the text. Use the modal \"akar\"."_s;
const QString loadHeading = u"4. Rewrite the text. Use the modal \"akar\" "_s;
const QString chooserHeading = u"4. Rewrite the text. Use the modal verb \"akar\"."_s;
const QString wordFormHeading = u"4. Rewrite the text. Use the modal \"akar\"."_s;

// The story as the learner sees it, sentence by sentence, in one person.
struct Person {
    // The five lists run in parallel: index i is sentence i in each of them, from 0 to 11. An
    // empty opener means that the answer itself begins the sentence.
    QStringList openers;
    // Without the blank that the window puts in front: the closer box shows " ." where this list
    // has ".".
    QStringList closers;
    QStringList prompts;
    // An answer begins with a capital exactly where the opener is empty, at 1, 4, 10 and 11; the
    // prompts keep a small letter there. capitalRule depends on this pairing, so change an opener
    // and its answer together.
    QStringList answers;
    QStringList lines; // story lines, without their line end
};

const Person& person(bool first)
{
    // Built at the first call and kept for the rest of the program, so the reference that is
    // returned stays valid for as long as a test runs.
    static const Person third = {
        {u"Ma reggel Edit"_s, QString(), u"Délelőtt"_s, u"Délben"_s, QString(), u"csak"_s, u"és"_s, u"Délután"_s,
         u"Azután"_s, u"Este"_s, QString(), QString()},
        {u"."_s, u"."_s, u"."_s, u"a büfébe."_s, u","_s, u","_s, u"."_s, u"az irodában."_s, u"."_s, u"."_s,
         u"a barátnőjének."_s, u"."_s},
        {u"korán kel fel"_s, u"pontosan érkezik az irodába"_s, u"három levelet ír"_s, u"lemegy"_s, u"nem ebédel"_s,
         u"egy szendvicset eszik"_s, u"egy kólát iszik"_s, u"5 óráig marad bent"_s, u"hazamegy"_s,
         u"nem marad otthon"_s, u"telefonál"_s, u"együtt mennek moziba"_s},
        {u"korán akar felkelni"_s, u"Pontosan akar az irodába érkezni"_s, u"három levelet akar írni"_s,
         u"le akar menni"_s, u"Nem akar ebédelni"_s, u"egy szendvicset akar enni"_s, u"egy kólát akar inni"_s,
         u"5 óráig akar bent maradni"_s, u"haza akar menni"_s, u"nem akar otthon maradni"_s,
         u"Telefonálni akar"_s, u"Együtt akarnak moziba menni"_s},
        expectedStoryLines(false),
    };
    // Openers and closers differ from the third person in two places only: opener 0 has no "Edit",
    // and closer 10 has "barátnőmnek". Tests use exactly these two to tell which person's texts
    // are loaded.
    static const Person firstPerson = {
        {u"Ma reggel"_s, QString(), u"Délelőtt"_s, u"Délben"_s, QString(), u"csak"_s, u"és"_s, u"Délután"_s,
         u"Azután"_s, u"Este"_s, QString(), QString()},
        {u"."_s, u"."_s, u"."_s, u"a büfébe."_s, u","_s, u","_s, u"."_s, u"az irodában."_s, u"."_s, u"."_s,
         u"a barátnőmnek."_s, u"."_s},
        {u"korán kelek fel"_s, u"pontosan érkezem az irodába"_s, u"három levelet írok"_s, u"lemegyek"_s,
         u"nem ebédelek"_s, u"egy szendvicset eszem"_s, u"egy kólát iszom"_s, u"5 óráig maradok bent"_s,
         u"hazamegyek"_s, u"nem maradok otthon"_s, u"telefonálok"_s, u"együtt megyünk moziba"_s},
        {u"korán akarok felkelni"_s, u"Pontosan akarok az irodába érkezni"_s, u"három levelet akarok írni"_s,
         u"le akarok menni"_s, u"Nem akarok ebédelni"_s, u"egy szendvicset akarok enni"_s,
         u"egy kólát akarok inni"_s, u"5 óráig akarok bent maradni"_s, u"haza akarok menni"_s,
         u"nem akarok otthon maradni"_s, u"Telefonálni akarok"_s, u"Együtt akarunk moziba menni"_s},
        expectedStoryLines(true),
    };
    return first ? firstPerson : third;
}

// The first `count` story lines, each ended as the story box ends them.
QString storyOf(bool first, int count)
{
    // A count of 0 gives an empty string, which is what the story box holds before the first right
    // answer. The count may not pass 12, the length of the list. After sentence i has been
    // accepted the count to ask for is i + 1.
    QString story;
    for (int i = 0; i < count; ++i)
        story += person(first).lines.at(i) + QLatin1Char('\n');
    return story;
}

// The program at the chooser, with the rewrite drill opened from there.
struct Story {
    Story()
    {
        // The window is left open but not started: a test has to press "Command1" before answers
        // count, and "Plus" before that if it wants the first person.
        run.toChooser();
        openFromChooser();
    }

    // Asks the program again at every call, so it gives null once the drill is closed and the
    // current window after it is opened again. The finders below go through it; a control's
    // pointer must therefore not be kept across a close and a reopening.
    B09d4* window() const { return run.program.b09d4(); }
    // The state belongs to the program and not to the window, so it can still be read after the
    // window has closed. exitOpensChooser and closeBoxClosesOnlyTheWindow do so.
    rewrite::RewriteState& state() { return run.program.rewriteState(); }
    RecordingFeedback& feedback() { return run.feedback; }

    QPushButton* button(const char* name) const { return child<QPushButton>(window(), name); }
    QLabel* label(const char* name) const { return child<QLabel>(window(), name); }
    AnswerBox* gap() const { return child<AnswerBox>(window(), "Text1"); }
    AnswerBox* opener() const { return child<AnswerBox>(window(), "Text2"); }
    QLineEdit* closer() const { return child<QLineEdit>(window(), "Text3"); }
    QTextEdit* story() const { return child<QTextEdit>(window(), "Text4"); }
    QLabel* prompt() const { return label("Label3"); }
    PictureBox* image1() const { return child<PictureBox>(window(), "Image1"); }
    // The window's own focus widget is set even when the window is not the active one, so tests
    // need not wait for activation. QApplication::focusWidget() would need that, as enterKeys
    // shows.
    QWidget* focus() const { return window() ? window()->focusWidget() : nullptr; }

    // The chooser's "&4", clicked with the mouse.
    void openFromChooser()
    {
        // Works whether or not the chooser is open at this moment, so it also serves to reopen the
        // drill after the close box, which leaves no chooser behind. Button 6 leads to exercise
        // code 6, whose caption is "4".
        Alap* chooser = run.program.showAlap();
        QTest::mouseClick(chooser->exerciseButton(6), Qt::LeftButton);
    }
    // The word-form drill on exercise 1a, then its "&4".
    void openFromWordForm()
    {
        // Code 1 is exercise 1a. In the word-form window the button that leads here is
        // "Command15"; in this drill the same exercise is "Command12", as the two windows name
        // their buttons differently.
        run.program.openExercise(run.program.showAlap(), 1);
        QTest::mouseClick(child<QPushButton>(run.program.b09d1(), "Command15"), Qt::LeftButton);
    }

    bool press(const char* name) { return test::press(window(), name); }

    // The learner's text in the gap, then Enter in the gap.
    void answer(const QString& text)
    {
        // setText replaces whatever the gap held and sends no key events, so the text arrives as
        // written, without the conversion of keys to accented letters. Tests of that conversion
        // use QTest::keyClicks instead.
        gap()->setText(text);
        QTest::keyClick(gap(), Qt::Key_Return);
    }
    // The person is taken from the state and not from the test, so the same call fits a run with
    // or without "Plus". It needs a started run, since before the start no answer is accepted.
    void answerRight() { answer(person(state().plusMode == 1).answers.at(state().itemIndex)); }

    // Answers right until sentence `index` is on screen.
    bool advanceTo(int index)
    {
        // The guard stops after 12 answers, so an answer that is refused ends in false and not in
        // an endless loop. Nothing is typed if the index is there already, and a run that is past
        // the index also gives false, as it cannot go back.
        for (int guard = 0; guard < rewrite::sentenceCount && state().itemIndex < index; ++guard)
            answerRight();
        return state().itemIndex == index;
    }
    // Answers every sentence left, to the completion.
    bool complete()
    {
        // 11 is the last index, and it does not move on after the last answer. Completion is
        // therefore read from "Command1", which is enabled again with the caption "&Restart". The
        // completion box is recorded on the way, so a test that counts boxes afterwards has to
        // clear the feedback first.
        if (!advanceTo(11))
            return false;
        answerRight();
        return button("Command1")->isEnabled() && button("Command1")->text() == u"&Restart"_s;
    }

    // The title bar's close box: the close request of the window manager.
    void closeBox()
    {
        // The event goes to the window handle, as a request from the platform would, and not
        // through a call of close(). sendEvent returns when the event has been handled, so the
        // event may live on the stack. The handle exists only for a window that has been created
        // on the screen.
        QCloseEvent request;
        QCoreApplication::sendEvent(window()->windowHandle(), &request);
    }

    // Covers the four fields of the sentence on screen. The story box is left out on purpose:
    // after a completed run these fields are empty while the story still stands.
    bool sentenceFieldsEmpty() const
    {
        return opener()->text().isEmpty() && gap()->text().isEmpty() && closer()->text().isEmpty()
            && prompt()->text().isEmpty();
    }

    // Each Story owns its program, so the index, the lists and the extended variant start fresh in
    // every test and in every data row. State that is meant to outlive a window has to be tested
    // by reopening within one Story.
    Run run;
};

} // namespace

// Qt Test calls a slot once for each row of the matching _data slot. A failing QVERIFY or QCOMPARE
// returns only from the function it stands in, which is why the helpers of Story return a bool for
// the tests to verify, instead of checking by themselves.
class TestRewriteDrill : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensReady_data();
    void opensReady();
    void loadWithoutPreset_data();
    void loadWithoutPreset();
    void layout_data();
    void layout();
    void colours_data();
    void colours();
    void tabOrder();
    void accessibleNames();

    void wholeRun_data();
    void wholeRun();
    void blankRuns_data();
    void blankRuns();
    void numberInWords_data();
    void numberInWords();
    void capitalRule_data();
    void capitalRule();
    void decomposedLetters_data();
    void decomposedLetters();
    void boxesNotRead_data();
    void boxesNotRead();

    void readyNeverAccepts_data();
    void readyNeverAccepts();
    void solution_data();
    void solution();
    void helpMessage();

    void enterKeys();
    void enterInBoxesPressesNext_data();
    void enterInBoxesPressesNext();
    void typedKeys_data();
    void typedKeys();
    void charButton();

    void firstPersonListsEmptyBeforeFirstStart();
    void plusLastsUntilWindowCloses_data();
    void plusLastsUntilWindowCloses();

    void exerciseButtons_data();
    void exerciseButtons();
    void exitOpensChooser();
    void closeBoxClosesOnlyTheWindow();
    void windowTitleNeverGrows();
};

// ---------------------------------------------------------------- opening

void TestRewriteDrill::opensReady_data()
{
    QTest::addColumn<bool>("fromWordForm");
    QTest::addColumn<QString>("heading");
    QTest::newRow("from the chooser") << false << chooserHeading;
    QTest::newRow("from the word-form drill") << true << wordFormHeading;
}

// Checks the state between opening and "&Start" for both ways in. They share everything but the
// heading, so one body serves both rows.
void TestRewriteDrill::opensReady()
{
    QFETCH(bool, fromWordForm);
    QFETCH(QString, heading);

    Story s;
    if (fromWordForm) {
        // The constructor has already opened the drill from the chooser. That window must go
        // first, or the checks below could see it instead of the one opened from the word-form
        // drill.
        s.window()->close();
        s.openFromWordForm();
        QVERIFY(!s.run.program.b09d1());
    }
    QVERIFY(!s.run.program.alap());
    QVERIFY(s.run.program.hatter() && s.run.program.hatter()->isVisible());
    B09d4* window = s.window();
    QVERIFY(window && window->isVisible());
    // The code is not the number on the button: 1a, 1b, 1c, 1a-c and 2 have the codes 1 to 5, and
    // exercise 4 has code 6.
    QCOMPARE(s.run.program.shared().exerciseCode, 6);

    QCOMPARE(window->windowTitle(), title);
    QCOMPARE(s.run.program.shared().windowTitle, title);
    QCOMPARE(s.label("Label2")->text(), heading);
    QVERIFY(window->onTopItem()->isChecked());
    QVERIFY(staysOnTop(window));

    // "&4" is the only exercise button that is off.
    QVERIFY(!s.button("Command12")->isEnabled());
    for (const char* name : {"Command5", "Command6", "Command7", "Command10", "Command11"})
        QVERIFY2(s.button(name)->isEnabled(), name);

    QCOMPARE(s.button("Command1")->text(), u"&Start"_s);
    QVERIFY(s.button("Command1")->isEnabled());
    // Focus and default button differ here on purpose. Enter right after the opening goes to the
    // focused "&Start", while Enter in one of the text boxes presses the default button,
    // "Command2".
    QCOMPARE(s.focus(), s.button("Command1"));
    QVERIFY(s.button("Command2")->isEnabled());
    QCOMPARE(window->defaultButton(), s.button("Command2"));
    QVERIFY(s.button("Command2")->isDefault());
    QVERIFY(s.button("Plus")->isVisible());
    QVERIFY(s.label("Label1")->isVisible());
    QVERIFY(!s.image1()->isVisible());
    QVERIFY(!s.label("Label5")->isVisible());
    QCOMPARE(s.label("Label6")->text(), u" +  akar"_s);
    QVERIFY(s.sentenceFieldsEmpty());
    QVERIFY(s.story()->toPlainText().isEmpty());
    // Only the closer is read-only. The learner can type into the opener and story boxes, and
    // boxesNotRead checks that such text has no effect on the answer.
    QVERIFY(s.closer()->isReadOnly());
    QVERIFY(!s.opener()->isReadOnly());
    QVERIFY(!s.story()->isReadOnly());
}

void TestRewriteDrill::loadWithoutPreset_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("windowTitle");
    QTest::addColumn<bool>("filled");
    QTest::newRow("exercise 4") << 6 << loadHeading << title << true;
    QTest::newRow("no exercise chosen") << 0 << designHeading << u"  Brelo! 9. lecke"_s << false;
    QTest::newRow("another exercise") << 5 << designHeading << u"  Brelo! 9. lecke"_s << false;
}

// Builds the window directly and calls load() without showing it, so that what load() sets by
// itself can be told from what the ways in add afterwards. The exercise code must be in the shared
// data before load(), which picks the heading, the title and the lists by it.
void TestRewriteDrill::loadWithoutPreset()
{
    QFETCH(int, code);
    QFETCH(QString, heading);
    QFETCH(QString, windowTitle);
    QFETCH(bool, filled);

    Run run;
    run.program.shared().exerciseCode = code;
    auto window = std::make_unique<B09d4>(run.program, run.program.rewriteState());
    window->load();
    QCOMPARE(child<QLabel>(window.get(), "Label2")->text(), heading);
    QCOMPARE(run.program.shared().windowTitle, windowTitle);
    QCOMPARE(run.program.shared().msgWrong, wrongText);
    const rewrite::RewriteState& state = run.program.rewriteState();
    // The positions are chosen where the filled lists do have text. Opener 1 or closer 11 would
    // not do: opener 1 is empty in the filled lists too, and closer 11 is only a full stop.
    QCOMPARE(state.answerList.at(0).isEmpty(), !filled);
    QCOMPARE(state.openerList.at(0).isEmpty(), !filled);
    QCOMPARE(state.promptList.at(11).isEmpty(), !filled);
    QCOMPARE(state.closerList.at(10).isEmpty(), !filled);
    if (filled)
        QCOMPARE(window->windowTitle(), title);
    // The preset alone turns "&4" off.
    QVERIFY(child<QPushButton>(window.get(), "Command12")->isEnabled());
}

void TestRewriteDrill::layout_data()
{
    // QRect only carries the four numbers here. Twips are 1440 to the inch, so at 96 dots per inch
    // 15 of them make a pixel and a button of 1215 by 495 twips is 81 by 33 pixels.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips"); // left, top, width, height
    QTest::addColumn<QString>("family"); // empty: no text of its own
    QTest::addColumn<double>("points");

    const QString sans = u"MS Sans Serif"_s;
    const QString serif = u"MS Serif"_s;
    const QString arial = u"Arial"_s;
    struct Row {
        const char* name;
        int left, top, width, height;
        QString family;
        double points;
    };
    // Some neighbours overlap by design of the numbers: "Command1" ends at 1215 and "Command4"
    // begins at 1200. Taking the overlap out of one row would make it disagree with the window.
    const Row rows[] = {
        {"Command1", 0, 0, 1215, 495, sans, 9.75},       {"Command4", 1200, 0, 1095, 495, sans, 9.75},
        {"Command3", 2280, 0, 1095, 495, sans, 9.75},    {"Command8", 3360, 0, 1215, 495, sans, 9.75},
        {"Label4", 4680, 120, 1935, 375, arial, 12},     {"Command5", 7440, 0, 615, 495, sans, 13.5},
        {"Command6", 8040, 0, 615, 495, sans, 13.5},     {"Command7", 8640, 0, 615, 495, sans, 13.5},
        {"Command10", 7200, 480, 855, 495, sans, 13.5},  {"Command11", 8040, 480, 615, 495, sans, 13.5},
        {"Command12", 8640, 480, 615, 495, sans, 13.5},  {"Label2", 240, 600, 6615, 375, arial, 12},
        {"Text4", 240, 960, 8775, 2295, serif, 12},      {"Label6", 840, 3480, 1215, 375, serif, 13.5},
        {"Label3", 2400, 3480, 3975, 375, serif, 12},    {"Text2", 0, 3960, 2175, 405, serif, 12},
        {"Text1", 2160, 3960, 4215, 405, serif, 12},     {"Text3", 6360, 3960, 2775, 405, serif, 12},
        {"Command2", 4080, 4440, 1215, 495, sans, 9.75}, {"Image1", 2160, 4440, 870, 885, QString(), 0},
        {"Label1", 3120, 4920, 5055, 615, sans, 9.75},   {"Plus", 8160, 4920, 975, 495, sans, 9.75},
        {"Command9", 120, 5400, 855, 495, sans, 9.75},   {"Label5", 960, 5520, 8175, 375, serif, 12},
    };
    // The row's name is also the object name that the test looks up, so a failure names the
    // control at fault.
    for (const Row& r : rows)
        QTest::newRow(r.name) << QString::fromLatin1(r.name) << QRect(r.left, r.top, r.width, r.height) << r.family
                              << r.points;
}

// The geometry is relative to the parent, so the parent has to be the client area for the numbers
// to mean anything; that is checked before the position is compared.
void TestRewriteDrill::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QFETCH(QString, family);
    QFETCH(double, points);

    Story s;
    QCOMPARE(s.window()->client()->size(), twSize(9225, 5880));
    QWidget* control = child<QWidget>(s.window(), qPrintable(name));
    QVERIFY(control);
    QCOMPARE(control->parentWidget(), s.window()->client());
    QCOMPARE(control->geometry(), twRect(twips.left(), twips.top(), twips.width(), twips.height()));
    if (!family.isEmpty())
        QCOMPARE(control->font(), designFont(family, points));
}

void TestRewriteDrill::colours_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<bool>("border");

    // The numbers hold blue, green and red from the high byte to the low one. So 0x00808000 is
    // teal, with no red, while 0x000000C0 is a dark red and 0x00C0FFFF a light yellow. Read as
    // red, green, blue they would give other colours.
    const QColor teal = bgrColor(0x00808000);
    const QColor white = Qt::white;
    const QColor black = Qt::black;
    QTest::newRow("Label4") << u"Label4"_s << white << teal << false;
    QTest::newRow("Label2") << u"Label2"_s << white << teal << false;
    QTest::newRow("Text4") << u"Text4"_s << black << bgrColor(0x00C0FFC0) << false;
    QTest::newRow("Label6") << u"Label6"_s << bgrColor(0x000000C0) << white << true;
    QTest::newRow("Label3") << u"Label3"_s << white << teal << false;
    QTest::newRow("Text2") << u"Text2"_s << black << white << false;
    QTest::newRow("Text1") << u"Text1"_s << black << white << false;
    QTest::newRow("Text3") << u"Text3"_s << black << white << false;
    QTest::newRow("Label1") << u"Label1"_s << bgrColor(0x00C0FFFF) << bgrColor(0x00400000) << true;
    QTest::newRow("Label5") << u"Label5"_s << black << white << true;
}

void TestRewriteDrill::colours()
{
    QFETCH(QString, name);
    QFETCH(QColor, text);
    QFETCH(QColor, background);
    QFETCH(bool, border);

    Story s;
    QCOMPARE(s.window()->client()->palette().color(QPalette::Window), bgrColor(0x00808000));
    QWidget* control = child<QWidget>(s.window(), qPrintable(name));
    QVERIFY(control);
    // Labels and text boxes take their colours from different palette roles: WindowText and Window
    // for a label, Text and Base for a box. The border is compared for labels only, so that column
    // has no effect in the rows of the text boxes.
    if (auto* label = qobject_cast<QLabel*>(control)) {
        QCOMPARE(label->palette().color(QPalette::WindowText), text);
        QCOMPARE(label->palette().color(QPalette::Window), background);
        QCOMPARE(label->frameShape() != QFrame::NoFrame, border);
    } else {
        QCOMPARE(control->palette().color(QPalette::Text), text);
        QCOMPARE(control->palette().color(QPalette::Base), background);
    }
}

void TestRewriteDrill::tabOrder()
{
    Story s;
    // Labels are not listed, nor is the picture. The walk below skips names that are not in this
    // list, so a new control has to be added here before its place in the order is tested.
    const QStringList expected = {u"Command1"_s,  u"Text2"_s,    u"Text1"_s,    u"Command2"_s, u"Command3"_s,
                                  u"Command4"_s,  u"Command5"_s, u"Command6"_s, u"Command7"_s, u"Command10"_s,
                                  u"Text3"_s,     u"Plus"_s,     u"Command9"_s, u"Command8"_s, u"Text4"_s,
                                  u"Command11"_s, u"Command12"_s};
    QStringList order;
    QWidget* start = s.button("Command1");
    QWidget* w = start;
    // The focus chain is a ring that also runs through labels and inner widgets, so the walk ends
    // when it is back at its start and picks out the expected names only. A listed control that is
    // absent from the chain leaves the order shorter, and the comparison fails.
    do {
        if (expected.contains(w->objectName()) && !order.contains(w->objectName()))
            order.append(w->objectName());
        w = w->nextInFocusChain();
    } while (w && w != start);
    QCOMPARE(order, expected);
}

void TestRewriteDrill::accessibleNames()
{
    Story s;
    // The run must be started, as the prompt label has no text before that and so no name to
    // compare.
    QVERIFY(s.press("Command1"));
    // Gives an empty name if a widget has no accessible interface, so that the comparison fails
    // and the test does not crash on a null pointer.
    auto name = [](QWidget* w) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        return a ? a->text(QAccessible::Name) : QString();
    };
    QCOMPARE(name(s.gap()), u"Answer"_s);
    QCOMPARE(name(s.opener()), u"Opener"_s);
    QCOMPARE(name(s.closer()), u"Closer"_s);
    QCOMPARE(name(s.story()), u"Story"_s);
    QCOMPARE(name(s.image1()), u"Person 1"_s);
    // Labels are known by their text; the prompt also says what it is.
    QCOMPARE(name(s.prompt()), u"korán kel fel"_s);
    QAccessibleInterface* prompt = QAccessible::queryAccessibleInterface(s.prompt());
    QVERIFY(prompt);
    QCOMPARE(prompt->text(QAccessible::Description), u"Prompt"_s);
    QCOMPARE(name(s.label("Label4")), u"Go to exercise:"_s);
}

// ---------------------------------------------------------------- the check

void TestRewriteDrill::wholeRun_data()
{
    QTest::addColumn<bool>("firstPerson");
    QTest::newRow("third person") << false;
    QTest::newRow("first person") << true;
}

// Plays all 12 sentences and checks the window three times over: after "&Start", at each sentence,
// and around the completion box. The rows differ only in whether "Plus" is pressed first.
void TestRewriteDrill::wholeRun()
{
    QFETCH(bool, firstPerson);
    const Person& p = person(firstPerson);

    Story s;
    // Has to come before "Command1": the start hides "Plus", and it stays hidden until the run is
    // complete.
    if (firstPerson)
        QVERIFY(s.press("Plus"));
    QVERIFY(s.press("Command1"));
    QVERIFY(!s.button("Command1")->isEnabled());
    QVERIFY(!s.button("Plus")->isVisible());
    QVERIFY(s.button("Command2")->isEnabled());
    QCOMPARE(s.window()->defaultButton(), s.button("Command2"));
    QCOMPARE(s.focus(), s.gap());
    QCOMPARE(s.image1()->isVisible(), firstPerson);
    QCOMPARE(s.label("Label1")->isVisible(), !firstPerson);

    // What the window shows while the completion box is open.
    struct AtBox {
        // The count and the flags start at values that the checks below refuse, and an empty
        // caption or prompt fails too. A completion box that never opens thus cannot pass
        // unnoticed.
        int beeps = -1;
        QString story;
        QString gap;
        QString prompt;
        bool nextEnabled = true;
        bool nextDefault = true;
        bool startEnabled = true;
        bool plusVisible = true;
        QString startCaption;
    } atBox;
    // Called while the box is up, which is the only moment at which the window can be seen between
    // the last answer and the end of the run. Checks after answer() returns would see just the
    // final state.
    s.feedback().onMessage = [&](const RecordingFeedback::Box&) {
        atBox = {s.feedback().beeps,
                 s.story()->toPlainText(),
                 s.gap()->text(),
                 s.prompt()->text(),
                 s.button("Command2")->isEnabled(),
                 s.button("Command2")->isDefault(),
                 s.button("Command1")->isEnabled(),
                 s.button("Plus")->isVisible(),
                 s.button("Command1")->text()};
    };

    for (int i = 0; i < rewrite::sentenceCount; ++i) {
        // The fields are checked before the answer and the story after it, so each round also
        // proves that the previous answer brought up the next sentence and emptied the gap.
        QCOMPARE(s.state().itemIndex, i);
        QCOMPARE(s.opener()->text(), p.openers.at(i));
        QCOMPARE(s.closer()->text(), u" "_s + p.closers.at(i));
        QCOMPARE(s.prompt()->text(), p.prompts.at(i));
        QVERIFY(s.gap()->text().isEmpty());
        s.answer(p.answers.at(i));
        QCOMPARE(s.story()->toPlainText(), storyOf(firstPerson, i + 1));
        // The newest line stays in view.
        QVERIFY(s.story()->textCursor().atEnd());
        // The twelfth answer is left out, as it brings the completion box and its beep. Those are
        // checked after the loop.
        if (i < 11) {
            QCOMPARE(s.feedback().boxes.size(), 0);
            QCOMPARE(s.feedback().beeps, 0);
        }
    }

    QCOMPARE(s.feedback().boxes.size(), 1);
    const RecordingFeedback::Box box = s.feedback().boxes.first();
    QCOMPARE(box.text, completionText);
    QCOMPARE(box.title, title);
    QCOMPARE(box.icon, Icon::Stop);
    QCOMPARE(s.feedback().beeps, 1);

    // The beep, the last line, the empty gap and "&Next" off come before the box ...
    QCOMPARE(atBox.beeps, 1);
    QCOMPARE(atBox.story, storyOf(firstPerson, 12));
    QVERIFY(atBox.gap.isEmpty());
    QVERIFY(!atBox.nextEnabled);
    QVERIFY(!atBox.nextDefault);
    // ... "&Restart", "&Plus" and the empty sentence after it.
    QVERIFY(!atBox.startEnabled);
    QVERIFY(!atBox.plusVisible);
    QCOMPARE(atBox.startCaption, u"&Start"_s);
    QCOMPARE(atBox.prompt, p.prompts.at(11));

    QCOMPARE(s.story()->toPlainText(), storyOf(firstPerson, 12));
    QCOMPARE(s.button("Command1")->text(), u"&Restart"_s);
    QVERIFY(s.button("Command1")->isEnabled());
    QCOMPARE(s.focus(), s.button("Command1"));
    QVERIFY(!s.button("Command2")->isEnabled());
    QVERIFY(!s.button("Command2")->isDefault());
    // With no default button left, Enter in the gap has nothing to press; enterKeys checks that it
    // then does nothing.
    QVERIFY(!s.window()->defaultButton());
    QVERIFY(s.button("Plus")->isVisible());
    QVERIFY(s.sentenceFieldsEmpty());
    // The index stays on the last sentence and does not become 12, so the solution button can
    // still show the last answer after the run.
    QCOMPARE(s.state().itemIndex, 11);
    QCOMPARE(s.image1()->isVisible(), firstPerson);
}

void TestRewriteDrill::blankRuns_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("collapsed");
    // The caret is counted in the collapsed text. In "korán akar felkelni" the last run replaced
    // is the one after "akar": 5 letters, a blank, 4 letters and a blank put the caret at 11. A
    // run at the end gives the whole length, 20.
    QTest::addColumn<int>("caret"); // -1: nothing to collapse
    QTest::addColumn<bool>("accepted");

    QTest::newRow("inner runs") << u"korán  akar   felkelni"_s << u"korán akar felkelni"_s << 11 << true;
    QTest::newRow("leading run") << u"   korán akar felkelni"_s << u" korán akar felkelni"_s << 1 << true;
    QTest::newRow("trailing run") << u"korán akar felkelni    "_s << u"korán akar felkelni "_s << 20 << true;
    QTest::newRow("runs everywhere") << u"  korán    akar  felkelni   "_s << u" korán akar felkelni "_s << 21
                                     << true;
    QTest::newRow("single blanks") << u" korán akar felkelni "_s << u" korán akar felkelni "_s << -1 << true;
    QTest::newRow("runs in a wrong answer") << u"korán  akar   felkelnii"_s << u"korán akar felkelnii"_s << 11
                                            << false;
    // Only runs of blanks are forgiven, and one blank at either end. A blank that is left out, or
    // a tab in its place, keeps the answer wrong and leaves the text as it was typed.
    QTest::newRow("missing blank stays wrong") << u"koránakar felkelni"_s << u"koránakar felkelni"_s << -1
                                               << false;
    QTest::newRow("a tab is no blank") << u"korán\takar felkelni"_s << u"korán\takar felkelni"_s << -1 << false;
    QTest::newRow("blanks alone") << u"    "_s << u" "_s << 1 << false;
}

void TestRewriteDrill::blankRuns()
{
    QFETCH(QString, typed);
    QFETCH(QString, collapsed);
    QFETCH(int, caret);
    QFETCH(bool, accepted);

    Story s;
    QVERIFY(s.press("Command1"));
    // The gap shows the collapsed text, the caret behind the last replacement.
    s.gap()->setText(typed);
    // Called directly, because a right answer empties the gap at once and the collapsed text could
    // not be seen. answer() below then puts the uncollapsed text back, so the check itself has to
    // collapse it again.
    s.window()->sp(u"  "_s);
    QCOMPARE(s.gap()->text(), collapsed);
    if (caret >= 0)
        QCOMPARE(s.gap()->cursorPosition(), caret);

    s.answer(typed);
    if (accepted) {
        QVERIFY(s.feedback().boxes.isEmpty());
        QCOMPARE(s.story()->toPlainText(), storyOf(false, 1));
        QCOMPARE(s.state().itemIndex, 1);
        QVERIFY(s.gap()->text().isEmpty());
    } else {
        // A wrong answer keeps the collapsed text in the gap for the learner to correct, with a
        // single blank left at each end if there was one.
        QCOMPARE(s.feedback().texts(), QStringList{wrongText});
        QCOMPARE(s.feedback().boxes.first().icon, Icon::Exclamation);
        QCOMPARE(s.feedback().beeps, 1);
        QCOMPARE(s.gap()->text(), collapsed);
        QCOMPARE(s.state().itemIndex, 0);
        QVERIFY(s.story()->toPlainText().isEmpty());
        QCOMPARE(s.opener()->text(), u"Ma reggel Edit"_s);
    }
}

void TestRewriteDrill::numberInWords_data()
{
    QTest::addColumn<bool>("firstPerson");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("öt, third person") << false << u"öt óráig akar bent maradni"_s << true;
    QTest::newRow("öt, first person") << true << u"öt óráig akarok bent maradni"_s << true;
    QTest::newRow("öt with blank runs") << false << u" öt  óráig akar  bent maradni "_s << true;
    QTest::newRow("the digits, as stored") << true << u"5 óráig akarok bent maradni"_s << true;
    // The opener "Délután" begins this sentence, so the number in words needs a small letter like
    // any answer in the middle of a sentence, and no capital warning is given.
    QTest::newRow("öt with a capital") << false << u"Öt óráig akar bent maradni"_s << false;
    QTest::newRow("öt, the verb left finite") << false << u"öt óráig akar bent marad"_s << false;
    QTest::newRow("another number") << true << u"hat óráig akarok bent maradni"_s << false;
}

// Sentence 8 written with its number as a word is right, and the story shows
// the digits all the same.
void TestRewriteDrill::numberInWords()
{
    QFETCH(bool, firstPerson);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);

    Story s;
    if (firstPerson)
        QVERIFY(s.press("Plus"));
    QVERIFY(s.press("Command1"));
    // Index 7 is the eighth sentence. The seven before it are answered as stored, so a box in the
    // feedback afterwards can come only from the text under test.
    QVERIFY(s.advanceTo(7));
    s.answer(typed);
    if (accepted) {
        QVERIFY(s.feedback().boxes.isEmpty());
        QCOMPARE(s.state().itemIndex, 8);
        QCOMPARE(s.story()->toPlainText(), storyOf(firstPerson, 8));
        QVERIFY(s.story()->toPlainText().contains(u"Délután 5 óráig"_s));
    } else {
        QCOMPARE(s.feedback().texts(), QStringList{wrongText});
        QCOMPARE(s.state().itemIndex, 7);
        QCOMPARE(s.story()->toPlainText(), storyOf(firstPerson, 7));
    }
}

void TestRewriteDrill::capitalRule_data()
{
    QTest::addColumn<bool>("firstPerson");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("gapAtWarning"); // empty: no warning
    QTest::addColumn<bool>("accepted");

    // Where the answer begins the sentence (1, 4, 10 and 11) a small first letter is put right
    // with a warning, and the answer is then checked as corrected. In the other sentences a
    // capital is simply a wrong answer, without the warning.
    QTest::newRow("1: small letter corrected")
        << false << 1 << u"pontosan akar az irodába érkezni"_s << u"Pontosan akar az irodába érkezni"_s << true;
    // The blanks at both ends are gone by the time of the warning: "  nem  akar ebédelni " first
    // loses its runs, then the outer blanks, then gets its capital. A wrong answer without a
    // warning keeps its outer blank, as blankRuns shows.
    QTest::newRow("4: blank runs, then the capital")
        << false << 4 << u"  nem  akar ebédelni "_s << u"Nem akar ebédelni"_s << true;
    QTest::newRow("10: small letter corrected")
        << false << 10 << u"telefonálni akar"_s << u"Telefonálni akar"_s << true;
    QTest::newRow("11: small letter corrected")
        << false << 11 << u"együtt akarnak moziba menni"_s << u"Együtt akarnak moziba menni"_s << true;
    QTest::newRow("11 first person: small letter corrected")
        << true << 11 << u"együtt akarunk moziba menni"_s << u"Együtt akarunk moziba menni"_s << true;
    QTest::newRow("1: capital typed, no warning")
        << false << 1 << u"Pontosan akar az irodába érkezni"_s << QString() << true;
    QTest::newRow("4 first person: capital typed") << true << 4 << u"Nem akarok ebédelni"_s << QString() << true;
    QTest::newRow("1: corrected, but still wrong")
        << false << 1 << u"pontosan akar az irodaba erkezni"_s << u"Pontosan akar az irodaba erkezni"_s << false;
    QTest::newRow("0: capital is wrong") << false << 0 << u"Korán akar felkelni"_s << QString() << false;
    QTest::newRow("2: capital is wrong") << false << 2 << u"Három levelet akar írni"_s << QString() << false;
    QTest::newRow("3: capital is wrong") << false << 3 << u"Le akar menni"_s << QString() << false;
    QTest::newRow("9: capital is wrong") << false << 9 << u"Nem akar otthon maradni"_s << QString() << false;
    QTest::newRow("5 first person: capital is wrong")
        << true << 5 << u"Egy szendvicset akarok enni"_s << QString() << false;
    QTest::newRow("7: a digit needs no capital") << false << 7 << u"5 óráig akar bent maradni"_s << QString() << true;
}

void TestRewriteDrill::capitalRule()
{
    QFETCH(bool, firstPerson);
    QFETCH(int, index);
    QFETCH(QString, typed);
    QFETCH(QString, gapAtWarning);
    QFETCH(bool, accepted);

    Story s;
    if (firstPerson)
        QVERIFY(s.press("Plus"));
    QVERIFY(s.press("Command1"));
    QVERIFY(s.advanceTo(index));
    QVERIFY(s.feedback().boxes.isEmpty());

    // Filled only when the capital warning opens. It stays empty otherwise, which equals the empty
    // gapAtWarning of the rows without a warning, so one comparison covers both kinds.
    QString gapAtBox;
    s.feedback().onMessage = [&](const RecordingFeedback::Box& box) {
        if (box.text == capitalText)
            gapAtBox = s.gap()->text();
    };
    s.answer(typed);

    const bool warned = !gapAtWarning.isEmpty();
    // The boxes in the order they must open. "együtt akarnak moziba menni" at index 11 gives the
    // warning and then the completion; "pontosan akar az irodaba erkezni" gives the warning and
    // then the wrong-answer box. Each box comes with one beep, hence the count below.
    QStringList expected;
    if (warned)
        expected << capitalText;
    if (!accepted)
        expected << wrongText;
    else if (index == 11)
        expected << completionText;
    QCOMPARE(s.feedback().texts(), expected);
    QCOMPARE(s.feedback().beeps, int(expected.size()));
    for (const RecordingFeedback::Box& box : std::as_const(s.feedback().boxes)) {
        QCOMPARE(box.title, title);
        QCOMPARE(box.icon, box.text == completionText ? Icon::Stop : Icon::Exclamation);
    }
    // The gap already shows the capital while the warning is up.
    QCOMPARE(gapAtBox, gapAtWarning);

    if (accepted) {
        QCOMPARE(s.story()->toPlainText(), storyOf(firstPerson, index + 1));
        // After the last sentence the index stays at 11, so index + 1 is capped there.
        QCOMPARE(s.state().itemIndex, std::min(index + 1, 11));
    } else {
        QCOMPARE(s.state().itemIndex, index);
        QCOMPARE(s.story()->toPlainText(), storyOf(firstPerson, index));
        QCOMPARE(s.gap()->text(), warned ? gapAtWarning : typed);
        QCOMPARE(s.prompt()->text(), person(firstPerson).prompts.at(index));
    }
}

void TestRewriteDrill::decomposedLetters_data()
{
    QTest::addColumn<bool>("firstPerson");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("typed");
    // U+0301 and U+0308 are combining marks: "a" followed by U+0301 is canonically the same text
    // as the single letter "á". U+0300 is the grave accent and makes "à", a different letter, so
    // that row must be refused.
    QTest::addColumn<bool>("accepted");

    QTest::newRow("á as a + acute") << false << 0 << u"kora\u0301n akar felkelni"_s << true;
    QTest::newRow("á and é, small first letter")
        << false << 1 << u"pontosan akar az iroda\u0301ba e\u0301rkezni"_s << true;
    QTest::newRow("ó and á, first person") << true << 7 << u"5 o\u0301ra\u0301ig akarok bent maradni"_s << true;
    QTest::newRow("ü as u + diaeresis, last sentence")
        << false << 11 << u"Egyu\u0308tt akarnak moziba menni"_s << true;
    QTest::newRow("grave accent stays wrong") << false << 0 << u"kora\u0300n akar felkelni"_s << false;
}

void TestRewriteDrill::decomposedLetters()
{
    QFETCH(bool, firstPerson);
    QFETCH(int, index);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);

    Story s;
    if (firstPerson)
        QVERIFY(s.press("Plus"));
    QVERIFY(s.press("Command1"));
    QVERIFY(s.advanceTo(index));
    s.answer(typed);
    // Only the absence of the wrong-answer box is checked, not an empty feedback. The row with the
    // small first letter also gets the capital warning, and the last sentence gets the completion
    // box.
    QCOMPARE(!s.feedback().texts().contains(wrongText), accepted);
    if (accepted) {
        // The story gets the stored, composed text.
        QCOMPARE(s.story()->toPlainText(), storyOf(firstPerson, index + 1));
    } else {
        QCOMPARE(s.state().itemIndex, index);
    }
}

void TestRewriteDrill::boxesNotRead_data()
{
    QTest::addColumn<QString>("storyEdit"); // typed at the end of the story box; "-" empties it
    QTest::addColumn<QString>("openerEdit");
    QTest::addColumn<QString>("expectedStory");

    const QString line0 = person(false).lines.at(0) + u"\n"_s;
    const QString line1 = person(false).lines.at(1) + u"\n"_s;
    // A new line is appended to whatever the box holds and the story is not built anew. "xyz"
    // typed after the first line therefore stands directly before the second, and an emptied box
    // holds only the second line afterwards.
    QTest::newRow("untouched") << QString() << QString() << line0 + line1;
    QTest::newRow("text typed into the story box") << u"xyz"_s << QString() << line0 + u"xyz"_s + line1;
    QTest::newRow("story box emptied") << u"-"_s << QString() << line1;
    QTest::newRow("text typed into the opener box") << QString() << u"Ma reggel Edit"_s << line0 + line1;
    QTest::newRow("both") << u"Note "_s << u"Este"_s << line0 + u"Note "_s + line1;
}

void TestRewriteDrill::boxesNotRead()
{
    QFETCH(QString, storyEdit);
    QFETCH(QString, openerEdit);
    QFETCH(QString, expectedStory);

    Story s;
    QVERIFY(s.press("Command1"));
    s.answerRight();
    QCOMPARE(s.state().itemIndex, 1);

    if (storyEdit == u"-"_s) {
        s.story()->clear();
    } else if (!storyEdit.isEmpty()) {
        // A text edit takes mouse events in its viewport. The click may put the caret anywhere in
        // the text, so it is moved to the end before typing.
        QTest::mouseClick(s.story()->viewport(), Qt::LeftButton);
        caretToEnd(s.story());
        QTest::keyClicks(s.story(), storyEdit);
    }
    if (!openerEdit.isEmpty()) {
        QTest::mouseClick(s.opener(), Qt::LeftButton);
        QTest::keyClicks(s.opener(), openerEdit);
        // Sentence 1 has an empty opener, so the box now holds exactly what was typed.
        QCOMPARE(s.opener()->text(), openerEdit);
    }
    // The answer typed with the opener it would need is wrong; the opener
    // box is not part of the answer.
    s.answer(openerEdit.isEmpty() ? u"Pontosan akar az irodába érkezni"_s
                                  : openerEdit + u" Pontosan akar az irodába érkezni"_s);
    if (!openerEdit.isEmpty()) {
        // Both typed openers start with a capital, so the refusal comes without the capital
        // warning. Clearing the feedback lets the check below prove that the plain answer raises
        // no box.
        QCOMPARE(s.feedback().texts(), QStringList{wrongText});
        s.feedback().clear();
        s.answer(u"Pontosan akar az irodába érkezni"_s);
    }
    QVERIFY(s.feedback().boxes.isEmpty());
    QCOMPARE(s.state().itemIndex, 2);
    QCOMPARE(s.story()->toPlainText(), expectedStory);
    // The next sentence replaces the opener, whatever the learner had typed there.
    QCOMPARE(s.opener()->text(), u"Délelőtt"_s);
}

// ---------------------------------------------------------------- before a run, solution, help

void TestRewriteDrill::readyNeverAccepts_data()
{
    QTest::addColumn<int>("leftAt"); // sentence on screen when the window last closed; -1 none, 12 completed
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("boxes");

    QTest::newRow("first opening, empty gap") << -1 << QString() << QStringList{wrongText};
    QTest::newRow("first opening, answer of sentence 0")
        << -1 << u"korán akar felkelni"_s << QStringList{wrongText};
    QTest::newRow("left at sentence 5, its answer")
        << 5 << u"egy szendvicset akar enni"_s << QStringList{wrongText};
    // The index outlives the window, so the capital rule still goes by sentence 4, where an answer
    // needs a capital. The warning comes first, and the corrected answer is refused all the same,
    // as no run has been started.
    QTest::newRow("left at sentence 4, small first letter")
        << 4 << u"nem akar ebédelni"_s << QStringList{capitalText, wrongText};
    QTest::newRow("after a completed run, the last answer")
        << 12 << u"Együtt akarnak moziba menni"_s << QStringList{wrongText};
}

void TestRewriteDrill::readyNeverAccepts()
{
    // "Command2" is on before the start, so Enter in the gap does reach the check. The check must
    // refuse even the stored answer of the current index, and must leave the index, the story and
    // the buttons as they are.
    QFETCH(int, leftAt);
    QFETCH(QString, typed);
    QFETCH(QStringList, boxes);

    Story s;
    if (leftAt >= 0) {
        QVERIFY(s.press("Command1"));
        if (leftAt == 12)
            QVERIFY(s.complete());
        else
            QVERIFY(s.advanceTo(leftAt));
        QVERIFY(s.press("Command3"));
        s.openFromChooser();
        // A completed run has left its completion box in the feedback; only the boxes of the
        // coming answer are to be counted.
        s.feedback().clear();
    }
    const int index = s.state().itemIndex;

    // Into the gap with the mouse, then Enter there.
    QTest::mouseClick(s.gap(), Qt::LeftButton);
    QCOMPARE(s.focus(), s.gap());
    s.answer(typed);

    QCOMPARE(s.feedback().texts(), boxes);
    QCOMPARE(s.feedback().beeps, int(boxes.size()));
    const RecordingFeedback::Box wrong = s.feedback().boxes.last();
    QCOMPARE(wrong.icon, Icon::Exclamation);
    QCOMPARE(wrong.title, title);
    QCOMPARE(s.state().itemIndex, index);
    QVERIFY(s.story()->toPlainText().isEmpty());
    QCOMPARE(s.button("Command1")->text(), u"&Start"_s);
    QVERIFY(s.button("Command1")->isEnabled());
    QVERIFY(s.button("Command2")->isEnabled());
    QCOMPARE(s.window()->defaultButton(), s.button("Command2"));
    QVERIFY(s.button("Plus")->isVisible());
    QVERIFY(s.opener()->text().isEmpty() && s.closer()->text().isEmpty() && s.prompt()->text().isEmpty());

    // "&Start" still begins at the first sentence.
    QVERIFY(s.press("Command1"));
    // The start goes back to the first sentence whatever index the last window left behind, such
    // as 5 or 11.
    QCOMPARE(s.state().itemIndex, 0);
    QCOMPARE(s.opener()->text(), u"Ma reggel Edit"_s);
    QVERIFY(s.gap()->text().isEmpty());
}

void TestRewriteDrill::solution_data()
{
    QTest::addColumn<int>("situation");
    QTest::addColumn<QString>("answer");

    QTest::newRow("before the program's first start") << 0 << u"korán akar felkelni"_s;
    QTest::newRow("running, sentence 5") << 1 << u"egy szendvicset akar enni"_s;
    QTest::newRow("running in the first person, sentence 3") << 2 << u"le akarok menni"_s;
    QTest::newRow("completed") << 3 << u"Együtt akarnak moziba menni"_s;
    QTest::newRow("completed in the first person") << 4 << u"Együtt akarunk moziba menni"_s;
    // Closing the window ends the extended variant but keeps the index at 11, so the solution is
    // the last sentence in the third person, although the run was in the first.
    QTest::newRow("reopened after a first-person run") << 5 << u"Együtt akarnak moziba menni"_s;
    // "Plus" makes the solution come from the first-person lists, which are empty until a start
    // fills them. The box then ends right after the colon.
    QTest::newRow("extended variant chosen, its lists not yet filled") << 6 << QString();
}

void TestRewriteDrill::solution()
{
    QFETCH(int, situation);
    QFETCH(QString, answer);

    Story s;
    // Situation 0 has no case: it uses the window as the constructor opened it. Cases 4 and 5
    // share the first-person run, and only 5 closes the window and opens it again.
    switch (situation) {
    case 1:
        QVERIFY(s.press("Command1"));
        QVERIFY(s.advanceTo(5));
        break;
    case 2:
        QVERIFY(s.press("Plus"));
        QVERIFY(s.press("Command1"));
        QVERIFY(s.advanceTo(3));
        break;
    case 3:
        QVERIFY(s.press("Command1"));
        QVERIFY(s.complete());
        break;
    case 4:
    case 5:
        QVERIFY(s.press("Plus"));
        QVERIFY(s.press("Command1"));
        QVERIFY(s.complete());
        if (situation == 5) {
            QVERIFY(s.press("Command3"));
            s.openFromChooser();
        }
        break;
    case 6:
        QVERIFY(s.press("Plus"));
        break;
    }
    s.feedback().clear();
    // No sentence has this text as its answer. It has to be in the gap unchanged at the end, which
    // shows that the solution is neither typed in nor checked.
    s.gap()->setText(u"valami"_s);

    const int index = s.state().itemIndex;
    const QString story = s.story()->toPlainText();
    const bool startEnabled = s.button("Command1")->isEnabled();
    const bool nextEnabled = s.button("Command2")->isEnabled();
    const QString prompt = s.prompt()->text();

    QVERIFY(s.press("Command8"));
    QCOMPARE(s.feedback().boxes.size(), 1);
    const RecordingFeedback::Box box = s.feedback().boxes.first();
    QCOMPARE(box.text, solutionStart + answer);
    QCOMPARE(box.icon, Icon::Information);
    QCOMPARE(box.title, title);
    // This box is silent, unlike the boxes for a wrong answer, a missing capital and the
    // completion, which come with a beep.
    QCOMPARE(s.feedback().beeps, 0);
    QCOMPARE(s.focus(), s.gap());

    // Nothing is skipped or changed.
    QCOMPARE(s.state().itemIndex, index);
    QCOMPARE(s.story()->toPlainText(), story);
    QCOMPARE(s.button("Command1")->isEnabled(), startEnabled);
    QCOMPARE(s.button("Command2")->isEnabled(), nextEnabled);
    QCOMPARE(s.prompt()->text(), prompt);
    QCOMPARE(s.gap()->text(), u"valami"_s);
}

void TestRewriteDrill::helpMessage()
{
    Story s;
    QVERIFY(s.press("Command1"));
    QVERIFY(s.advanceTo(2));
    QVERIFY(s.press("Command4"));
    QCOMPARE(s.feedback().boxes.size(), 1);
    const RecordingFeedback::Box box = s.feedback().boxes.first();
    QCOMPARE(box.text, helpText);
    QCOMPARE(box.icon, Icon::Information);
    QCOMPARE(box.title, title);
    // Under the lesson's text, what the program adds, with the key of
    // "&Listen" as the menu has it.
    QCOMPARE(box.informative, drillHelpAdditions());
    QVERIFY(box.informative.contains(s.window()->listenItem()->shortcut().toString()));
    // Pressing the button by itself would leave the focus there; the drill gives it back to the
    // gap, so the learner can go on typing.
    QCOMPARE(s.focus(), s.gap());
    QCOMPARE(s.state().itemIndex, 2);
    QCOMPARE(s.prompt()->text(), u"három levelet ír"_s);
}

// ---------------------------------------------------------------- keyboard

void TestRewriteDrill::enterKeys()
{
    Story s;
    // Enter right after the opening presses "&Start", which has the focus.
    s.window()->activateWindow();
    // QApplication::focusWidget() is null until the window is active, so the test must wait here
    // before it may send keys to the focused widget.
    QVERIFY(QTest::qWaitForWindowActive(s.window()));
    QCOMPARE(QApplication::focusWidget(), s.button("Command1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!s.button("Command1")->isEnabled());
    QCOMPARE(QApplication::focusWidget(), s.gap());
    QCOMPARE(s.prompt()->text(), u"korán kel fel"_s);

    // Typed key by key, with the chart's keys for the accents, then Enter.
    QTest::keyClicks(s.gap(), u"kor'n akar felkelni"_s);
    // The text had "'" in place of "á". The gap turns the key into the letter while typing, so the
    // answer is already complete when Enter is pressed.
    QCOMPARE(s.gap()->text(), u"korán akar felkelni"_s);
    QTest::keyClick(s.gap(), Qt::Key_Return);
    QCOMPARE(s.state().itemIndex, 1);
    QVERIFY(s.feedback().boxes.isEmpty());
    QVERIFY(s.gap()->text().isEmpty());

    QVERIFY(s.complete());
    s.feedback().clear();
    QCOMPARE(QApplication::focusWidget(), s.button("Command1"));
    // Enter in the gap does nothing until the next start.
    s.gap()->setText(u"Együtt akarnak moziba menni"_s);
    // The key is sent straight to the gap and does not move the focus, which stays on "&Restart"
    // for the Enter further down.
    QTest::keyClick(s.gap(), Qt::Key_Return);
    QVERIFY(s.feedback().boxes.isEmpty());
    QCOMPARE(s.feedback().beeps, 0);
    QCOMPARE(s.story()->toPlainText(), storyOf(false, 12));
    QCOMPARE(s.state().itemIndex, 11);

    // Enter on the focused "&Restart" starts again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!s.button("Command1")->isEnabled());
    QCOMPARE(s.state().itemIndex, 0);
    QVERIFY(s.story()->toPlainText().isEmpty());
    // The gap still held the last answer from above, so the restart has to empty it along with the
    // story.
    QVERIFY(s.gap()->text().isEmpty());
    QCOMPARE(s.opener()->text(), u"Ma reggel Edit"_s);
    QCOMPARE(s.window()->defaultButton(), s.button("Command2"));
    QVERIFY(s.button("Command2")->isEnabled());
}

void TestRewriteDrill::enterInBoxesPressesNext_data()
{
    QTest::addColumn<QString>("box");
    // The answer stands in the gap in every row; only the box that receives Enter changes. The
    // closer box is read-only and the story box has several lines, where Enter would otherwise
    // start a new one. The story must match without a stray line end.
    QTest::newRow("gap") << u"Text1"_s;
    QTest::newRow("opener box") << u"Text2"_s;
    QTest::newRow("closer box") << u"Text3"_s;
    QTest::newRow("story box") << u"Text4"_s;
}

void TestRewriteDrill::enterInBoxesPressesNext()
{
    QFETCH(QString, box);
    Story s;
    QVERIFY(s.press("Command1"));
    s.gap()->setText(u"korán akar felkelni"_s);
    QWidget* target = child<QWidget>(s.window(), qPrintable(box));
    QTest::keyClick(target, Qt::Key_Return);
    QCOMPARE(s.state().itemIndex, 1);
    QCOMPARE(s.story()->toPlainText(), storyOf(false, 1));
}

void TestRewriteDrill::typedKeys_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");

    QTest::newRow("gap: á") << u"Text1"_s << u"kor'n"_s << u"korán"_s;
    QTest::newRow("gap: small letters") << u"Text1"_s << u"';`=0[]-\\"_s << u"áéíóöőúüű"_s;
    QTest::newRow("gap: capitals") << u"Text1"_s << u"\":~+){}_|"_s << u"ÁÉÍÓÖŐÚÜŰ"_s;
    QTest::newRow("gap: other keys pass") << u"Text1"_s << u"(5a.!"_s << u"(5a.!"_s;
    // The opener box has the same type as the gap, but leaves the keys as they are.
    QTest::newRow("opener box: no letters") << u"Text2"_s << u"kor'n [0]"_s << u"kor'n [0]"_s;
}

void TestRewriteDrill::typedKeys()
{
    QFETCH(QString, box);
    QFETCH(QString, keys);
    QFETCH(QString, text);

    Story s;
    QVERIFY(s.press("Command1"));
    auto* target = child<QLineEdit>(s.window(), qPrintable(box));
    // After the start the opener box holds "Ma reggel Edit", which would stand before the typed
    // text.
    target->clear();
    QTest::keyClicks(target, keys);
    QCOMPARE(target->text(), text);
    // The double acute letters are the Hungarian ones.
    QVERIFY(!target->text().contains(QChar(0x00F5)) && !target->text().contains(QChar(0x00FB)));
}

void TestRewriteDrill::charButton()
{
    Story s;
    QLabel* chart = s.label("Label5");
    QCOMPARE(chart->text(), characterChart());
    // The third press leaves the chart visible, so that the check after the reopening has
    // something to prove.
    for (bool shown : {true, false, true}) {
        QVERIFY(s.press("Command9"));
        QCOMPARE(chart->isVisible(), shown);
        QCOMPARE(s.focus(), s.button("Command9"));
    }
    // A new opening hides the chart again.
    QVERIFY(s.press("Command3"));
    s.openFromChooser();
    QVERIFY(!s.label("Label5")->isVisible());
}

// ---------------------------------------------------------------- the extended variant

void TestRewriteDrill::firstPersonListsEmptyBeforeFirstStart()
{
    Story s;
    // Twelve empty strings, not an empty list: the lists have their full length before anything is
    // filled in.
    const QStringList empty(rewrite::sentenceCount, QString());
    QCOMPARE(s.state().plusPromptList, empty);
    QCOMPARE(s.state().plusAnswerList, empty);

    QVERIFY(s.press("Plus"));
    QCOMPARE(s.state().plusMode, 1);
    QVERIFY(s.image1()->isVisible());
    QVERIFY(!s.label("Label1")->isVisible());
    QVERIFY(!s.button("Plus")->isVisible());
    // "&Plus" alone starts nothing and fills nothing.
    QVERIFY(s.button("Command1")->isEnabled());
    QVERIFY(s.sentenceFieldsEmpty());
    QCOMPARE(s.state().plusPromptList, empty);
    QCOMPARE(s.state().plusAnswerList, empty);
    // The choice alone leaves the third-person openers in place; it is the start that changes
    // them.
    QCOMPARE(s.state().openerList.at(0), u"Ma reggel Edit"_s);

    QVERIFY(s.press("Command1"));
    QCOMPARE(s.state().plusPromptList, person(true).prompts);
    QCOMPARE(s.state().plusAnswerList, person(true).answers);
    // The start with "Plus" fills the two lists of its own, but writes the first-person openers
    // and closers over the shared ones. Answers and prompts of the third person are untouched.
    // That is why a later opening has to put the openers and closers back.
    QCOMPARE(s.state().openerList, person(true).openers);
    QCOMPARE(s.state().closerList, person(true).closers);
    QCOMPARE(s.state().answerList, person(false).answers);
    QCOMPARE(s.state().promptList, person(false).prompts);
}

void TestRewriteDrill::plusLastsUntilWindowCloses_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("close box") << 0;
    QTest::newRow("\"&Exit\"") << 1;
    QTest::newRow("exercise button") << 2;
}

void TestRewriteDrill::plusLastsUntilWindowCloses()
{
    QFETCH(int, way);

    Story s;
    QVERIFY(s.press("Command1"));
    QVERIFY(s.complete());
    // "&Plus" in Completed: the story stays until the next start.
    QVERIFY(s.press("Plus"));
    QVERIFY(s.image1()->isVisible());
    QVERIFY(!s.label("Label1")->isVisible());
    QCOMPARE(s.story()->toPlainText(), storyOf(false, 12));

    // The second round begins with "&Restart", to show that the variant lasts over a restart and
    // does not need "Plus" again.
    for (int round = 0; round < 2; ++round) {
        QVERIFY(s.press("Command1"));
        QVERIFY(s.story()->toPlainText().isEmpty());
        QCOMPARE(s.state().plusMode, 1);
        QCOMPARE(s.opener()->text(), u"Ma reggel"_s);
        QCOMPARE(s.prompt()->text(), u"korán kelek fel"_s);
        QVERIFY(s.image1()->isVisible());
        QVERIFY(!s.label("Label1")->isVisible());
        QVERIFY(s.complete());
        QCOMPARE(s.story()->toPlainText(), storyOf(true, 12));
    }

    // Each way closes the window by a different path and then opens the drill again. The third
    // goes through the word-form drill, so it comes back by that window's "Command15" and not by
    // the chooser.
    switch (way) {
    case 0:
        s.closeBox();
        QVERIFY(!s.window());
        s.openFromChooser();
        break;
    case 1:
        QVERIFY(s.press("Command3"));
        s.openFromChooser();
        break;
    case 2:
        QVERIFY(s.press("Command5"));
        QVERIFY(!s.window());
        QTest::mouseClick(child<QPushButton>(s.run.program.b09d1(), "Command15"), Qt::LeftButton);
        break;
    }
    QVERIFY(s.window());
    QCOMPARE(s.state().plusMode, 0);
    // The opening put the third-person texts back.
    QCOMPARE(s.state().openerList.at(0), u"Ma reggel Edit"_s);
    QCOMPARE(s.state().closerList.at(10), u"a barátnőjének."_s);
    // The first-person prompts and answers stay filled once a start has written them. They do no
    // harm, as plusMode 0 keeps them out of use.
    QCOMPARE(s.state().plusAnswerList, person(true).answers);
    QVERIFY(s.label("Label1")->isVisible());
    QVERIFY(!s.image1()->isVisible());
    QVERIFY(s.button("Plus")->isVisible());
    QCOMPARE(s.button("Command1")->text(), u"&Start"_s);

    QVERIFY(s.press("Command1"));
    QCOMPARE(s.opener()->text(), u"Ma reggel Edit"_s);
    QCOMPARE(s.prompt()->text(), u"korán kel fel"_s);
    QVERIFY(s.advanceTo(10));
    QCOMPARE(s.closer()->text(), u" a barátnőjének."_s);
    // A whole third-person run after the reopening would stop at the first answer or story line
    // still taken from the first person.
    QVERIFY(s.complete());
    QCOMPARE(s.story()->toPlainText(), storyOf(false, 12));
}

// ---------------------------------------------------------------- ways out

void TestRewriteDrill::exerciseButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("code");
    // This is a name in the word-form window, where the same names stand for other exercises.
    // "Command5" is 1a in this drill but is off there for 1b, while "Command10" is 1a-c here and
    // is off there for 1a.
    QTest::addColumn<QString>("disabled");
    QTest::addColumn<QString>("captionSuffix");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("hint"); // empty: the person picture instead

    QTest::newRow("1a") << u"Command5"_s << 1 << u"Command10"_s << u": 1a."_s << u"1a."_s
                        << u"-m/-om/-am/-em/-öm"_s;
    QTest::newRow("1b") << u"Command6"_s << 2 << u"Command5"_s << u": 1b."_s << u"1b."_s
                        << u"-d/-od/-ad/-ed/-öd"_s;
    QTest::newRow("1c") << u"Command7"_s << 3 << u"Command13"_s << u": 1c."_s << u"1c."_s << u"-a/-ja/-e/-je"_s;
    QTest::newRow("1a-c") << u"Command10"_s << 4 << u"Command16"_s << u": 1a-c."_s << u"1a-c."_s << QString();
    QTest::newRow("2") << u"Command11"_s << 5 << u"Command6"_s << u": 2."_s << u"2."_s << u"-ni/-ani/-eni"_s;
}

void TestRewriteDrill::exerciseButtons()
{
    QFETCH(QString, button);
    QFETCH(int, code);
    QFETCH(QString, disabled);
    QFETCH(QString, captionSuffix);
    QFETCH(QString, number);
    QFETCH(QString, hint);

    Story s;
    // Chosen first so that the check of plusMode below shows that leaving by an exercise button
    // resets it.
    QVERIFY(s.press("Plus"));
    QVERIFY(s.press(qPrintable(button)));

    QVERIFY(!s.window());
    QCOMPARE(s.state().plusMode, 0);
    QVERIFY(!s.run.program.alap());
    QVERIFY(s.run.program.hatter() && s.run.program.hatter()->isVisible());
    QCOMPARE(s.run.program.shared().exerciseCode, code);

    B09d1* drill = s.run.program.b09d1();
    QVERIFY(drill && drill->isVisible());
    QCOMPARE(drill->windowTitle(), u"  Brelo! 9. lecke"_s + captionSuffix);
    QCOMPARE(s.run.program.shared().windowTitle, u"  Brelo! 9. lecke"_s);
    // Exactly one of the six is off, the button of the exercise that is open. Its name must match
    // the row, and the other five have to be enabled.
    for (const char* name : {"Command10", "Command5", "Command13", "Command16", "Command6", "Command15"})
        QCOMPARE(child<QPushButton>(drill, name)->isEnabled(), disabled != QLatin1String(name));
    QCOMPARE(child<QLabel>(drill, "Label7")->text(), number);
    QLabel* label3 = child<QLabel>(drill, "Label3");
    QWidget* picture1 = child<QWidget>(drill, "Picture1");
    if (hint.isEmpty()) {
        QVERIFY(!label3->isVisible());
        QVERIFY(picture1->isVisible());
    } else {
        QVERIFY(label3->isVisible());
        QCOMPARE(label3->text(), hint);
        QVERIFY(!picture1->isVisible());
    }
}

void TestRewriteDrill::exitOpensChooser()
{
    Story s;
    QVERIFY(s.press("Plus"));
    QVERIFY(s.press("Command1"));
    QVERIFY(s.advanceTo(3));
    QVERIFY(s.press("Command3"));
    QVERIFY(!s.window());
    Alap* chooser = s.run.program.alap();
    QVERIFY(chooser && chooser->isVisible());
    QVERIFY(s.run.program.hatter() && s.run.program.hatter()->isVisible());
    QVERIFY(!s.run.program.b09d1());
    QCOMPARE(s.run.program.shared().exerciseCode, 6);
    // Leaving the drill ends the extended variant but not the place in the story: the index stays
    // at 3 until the next start sets it to 0.
    QCOMPARE(s.state().plusMode, 0);
    QCOMPARE(s.state().itemIndex, 3);
}

void TestRewriteDrill::closeBoxClosesOnlyTheWindow()
{
    Story s;
    QVERIFY(s.press("Plus"));
    QVERIFY(s.press("Command1"));
    QVERIFY(s.advanceTo(4));
    s.closeBox();
    QVERIFY(!s.window());
    QVERIFY(!s.run.program.alap());
    QVERIFY(!s.run.program.b09d1());
    QVERIFY(s.run.program.hatter() && s.run.program.hatter()->isVisible());
    // Unlike "&Exit", the close box opens no chooser, and it must not end the program although
    // only the window behind is left.
    QVERIFY(!s.run.quitCalled);
    QVERIFY(!s.run.program.hasEnded());
    QCOMPARE(s.state().plusMode, 0);
    // The index and the lists stay for the next opening.
    QCOMPARE(s.state().itemIndex, 4);
    QCOMPARE(s.state().plusAnswerList, person(true).answers);
}

void TestRewriteDrill::windowTitleNeverGrows()
{
    Story s;
    // Each round leaves and returns by both ways. If an opening added ": 4." to the shared title
    // without the word-form drill first taking it back, the title would be longer from round to
    // round.
    for (int round = 0; round < 3; ++round) {
        QCOMPARE(s.window()->windowTitle(), title);
        QCOMPARE(s.run.program.shared().windowTitle, title);
        QVERIFY(s.press("Command4"));
        QCOMPARE(s.feedback().boxes.last().title, title);
        // Through the word-form drill and back by its "&4".
        QVERIFY(s.press("Command11"));
        QCOMPARE(s.run.program.shared().windowTitle, u"  Brelo! 9. lecke"_s);
        QTest::mouseClick(child<QPushButton>(s.run.program.b09d1(), "Command15"), Qt::LeftButton);
        QCOMPARE(s.window()->windowTitle(), title);
        QCOMPARE(s.run.program.shared().windowTitle, title);
        // And through the chooser.
        QVERIFY(s.press("Command3"));
        s.openFromChooser();
    }
    QCOMPARE(s.window()->windowTitle(), title);
}

QTEST_MAIN(TestRewriteDrill)
#include "tst_rewritedrill.moc"
