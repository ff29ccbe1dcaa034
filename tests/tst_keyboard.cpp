// The Hungarian letters of the answer box, typed on an English keyboard,
// the character chart of the word-form drill window, and where the caret
// goes in the answer box and the transcript.

#include "support.h"

#include "input/answerbox.h"
#include "kit/picturebutton.h"
#include "wordform/verbs.h"

#include <QClipboard>
#include <QScrollBar>

using namespace brelo;
using test::child;
using test::Run;

namespace {

// Two tests compare the label's whole text with this, so the blanks count too: two follow á and
// each semicolon but the last, one follows the other letters. The doubled backslash is a single
// one in the string.
const QString chart = QStringLiteral("á  ( ' );  é ( ; );  í ( ` );  ó ( = );  ö ( 0 );  ő ( [ );  ú ( ] );  "
                                     "ü ( - );  ű ( \\ )");

// The drill window opened from the chooser, active, so that focus moves
// and focus events happen as they do on a desktop.
struct Drill {
    // The drill is opened from the chooser, so the chooser has to be up before openExercise gets
    // it as the window to leave. If no drill window appears, active stays false, and the tests
    // that need focus stop at their first check.
    explicit Drill(int code)
    {
        run.toChooser();
        run.program.openExercise(run.program.alap(), code);
        if (window()) {
            window()->activateWindow();
            // Keyboard focus exists only in an active window, and the window system grants
            // activation some time after it is asked for. The wait gives false when it times out.
            active = QTest::qWaitForWindowActive(window());
        }
    }

    // Asked of the program at each call and never kept, since a test may close the window and open
    // it again. The lookups below go through it, so they find the widgets of the window now open.
    B09d1* window() const { return run.program.b09d1(); }
    AnswerBox* answerBox() const { return child<AnswerBox>(window(), "Text1"); }
    QTextEdit* transcript() const { return child<QTextEdit>(window(), "Text3"); }
    QLabel* chartLabel() const { return child<QLabel>(window(), "Label6"); }
    QPushButton* button(const char* name) const { return child<QPushButton>(window(), name); }
    wordform::WordFormState& state() { return run.program.wordFormState(); }

    Run run;
    bool active = false;
};

// The keys of an English keyboard that give `text` in an answer box.
QString keysFor(const QString& text)
{
    // The two strings run in parallel: a letter's place in the first is its key's place in the
    // second. ő is at 5, and so is [. Only small letters are listed; a capital would go through
    // unchanged.
    static const QString letters = QStringLiteral("áéíóöőúüű");
    static const QString keys = QStringLiteral("';`=0[]-\\");
    QString typed;
    for (QChar c : text) {
        // Characters not among the letters give -1 and are typed as they are. A text holding one
        // of the nine keys itself, such as a hyphen, would therefore not come back from the box as
        // it was.
        const qsizetype at = letters.indexOf(c);
        typed.append(at < 0 ? c : keys.at(at));
    }
    return typed;
}

} // namespace

// Each test builds a Drill of its own, so no run or window is handed from one to the next. A
// function ending in _data fills the rows for the test of the same name, which is then run once
// per row.
class TestKeyboard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typedKey_data();
    void typedKey();
    void hungarianLetterTypedDirectly_data();
    void hungarianLetterTypedDirectly();
    void typingContinuesAtTheCaret();
    void wholeRunTypedOnTheKeys_data();
    void wholeRunTypedOnTheKeys();
    void pastedTextStays_data();
    void pastedTextStays();
    void chartText();
    void chartButtonFocus();
    void chartHiddenAtEveryOpening_data();
    void chartHiddenAtEveryOpening();
    void caretToEndOnTab_data();
    void caretToEndOnTab();
    void transcriptShowsItsEnd();
};

// ---------------------------------------------------------------- key table

void TestKeyboard::typedKey_data()
{
    QTest::addColumn<char>("key");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QString>("received");

    // The letters are given by code point, which pins each to one composed character whatever
    // accents look alike on the screen.
    QTest::newRow("' gives á") << '\'' << false << QStringLiteral("\u00E1");
    QTest::newRow("; gives é") << ';' << false << QStringLiteral("\u00E9");
    QTest::newRow("` gives í") << '`' << false << QStringLiteral("\u00ED");
    QTest::newRow("= gives ó") << '=' << false << QStringLiteral("\u00F3");
    QTest::newRow("0 gives ö") << '0' << false << QStringLiteral("\u00F6");
    QTest::newRow("[ gives ő") << '[' << false << QStringLiteral("\u0151");
    QTest::newRow("] gives ú") << ']' << false << QStringLiteral("\u00FA");
    QTest::newRow("- gives ü") << '-' << false << QStringLiteral("\u00FC");
    QTest::newRow("\\ gives ű") << '\\' << false << QStringLiteral("\u0171");

    // The capitals come from the same keys with Shift.
    QTest::newRow("Shift ' gives Á") << '"' << true << QStringLiteral("\u00C1");
    // With Shift the key column holds the character the shifted key sends, here a colon and not a
    // semicolon, because keyClick passes that character on as the text of the event.
    QTest::newRow("Shift ; gives É") << ':' << true << QStringLiteral("\u00C9");
    QTest::newRow("Shift ` gives Í") << '~' << true << QStringLiteral("\u00CD");
    QTest::newRow("Shift = gives Ó") << '+' << true << QStringLiteral("\u00D3");
    QTest::newRow("Shift 0 gives Ö") << ')' << true << QStringLiteral("\u00D6");
    QTest::newRow("Shift [ gives Ő") << '{' << true << QStringLiteral("\u0150");
    QTest::newRow("Shift ] gives Ú") << '}' << true << QStringLiteral("\u00DA");
    QTest::newRow("Shift - gives Ü") << '_' << true << QStringLiteral("\u00DC");
    QTest::newRow("Shift \\ gives Ű") << '|' << true << QStringLiteral("\u0170");

    // Everything else passes.
    QTest::newRow("Shift 9 gives (") << '(' << true << QStringLiteral("(");
    // The loop starts at 1 because 0 is the one digit that gives a letter. addRow is used since
    // the row's name has to be formatted.
    for (char digit = '1'; digit <= '9'; ++digit)
        QTest::addRow("%c passes", digit) << digit << false << QString(QLatin1Char(digit));
    QTest::newRow("a passes") << 'a' << false << QStringLiteral("a");
    QTest::newRow("Shift a gives A") << 'A' << true << QStringLiteral("A");
    QTest::newRow("o passes") << 'o' << false << QStringLiteral("o");
    QTest::newRow("blank passes") << ' ' << false << QStringLiteral(" ");
    QTest::newRow(". passes") << '.' << false << QStringLiteral(".");
    QTest::newRow(", passes") << ',' << false << QStringLiteral(",");
    QTest::newRow("/ passes") << '/' << false << QStringLiteral("/");
    QTest::newRow("Shift / gives ?") << '?' << true << QStringLiteral("?");
    QTest::newRow("Shift 1 gives !") << '!' << true << QStringLiteral("!");
}

void TestKeyboard::typedKey()
{
    QFETCH(char, key);
    QFETCH(bool, shift);
    QFETCH(QString, received);

    Drill drill(1);
    QVERIFY(drill.active);
    AnswerBox* box = drill.answerBox();
    box->setFocus();
    QTest::keyClick(box, key, shift ? Qt::ShiftModifier : Qt::NoModifier);
    // No run has been started, so the box is empty before the key and its whole text can be
    // compared.
    QCOMPARE(box->text(), received);
    // Twice, after what is there.
    QTest::keyClick(box, key, shift ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(box->text(), received + received);
}

void TestKeyboard::hungarianLetterTypedDirectly_data()
{
    QTest::addColumn<QString>("letter");
    // ő and ű lie outside Latin-1, at U+0151 and U+0171, while á and ö lie within it, so both
    // ranges are tried.
    QTest::newRow("ő") << QStringLiteral("\u0151");
    QTest::newRow("ű") << QStringLiteral("\u0171");
    QTest::newRow("Ő") << QStringLiteral("\u0150");
    QTest::newRow("á") << QStringLiteral("\u00E1");
    QTest::newRow("ö") << QStringLiteral("\u00F6");
}

// A Hungarian keyboard layout sends the letter itself.
void TestKeyboard::hungarianLetterTypedDirectly()
{
    QFETCH(QString, letter);
    Drill drill(5);
    QVERIFY(drill.active);
    AnswerBox* box = drill.answerBox();
    box->setFocus();
    // The char form of keyClick cannot carry ő, so the letter goes in as the text of the event. Qt
    // numbers its Latin-1 letter keys by the capital's code point, hence the upper case: á gives
    // 0xC1, which is Key_Aacute.
    QTest::sendKeyEvent(QTest::Click, box, Qt::Key(letter.toUpper().at(0).unicode()), letter, Qt::NoModifier);
    QCOMPARE(box->text(), letter);
}

void TestKeyboard::typingContinuesAtTheCaret()
{
    Drill drill(1);
    QVERIFY(drill.active);
    QTest::keyClick(drill.button("Command1"), Qt::Key_Space);
    AnswerBox* box = drill.answerBox();
    QCOMPARE(QApplication::focusWidget(), box);
    const QString prefilled = box->text();
    // The prefilled text starts with a blank, which the whole-run test below has to skip when it
    // compares words.
    QVERIFY(prefilled.startsWith(QLatin1Char(' ')));
    // x passes unchanged, then 0, [ and ; become ö, ő and é, all behind the prefilled text.
    QTest::keyClicks(box, QStringLiteral("x0[;"));
    QCOMPARE(box->text(), prefilled + QStringLiteral("x\u00F6\u0151\u00E9"));
}

void TestKeyboard::wholeRunTypedOnTheKeys_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("1a-c") << 4;
    QTest::newRow("2") << 5;
}

// A learner with an English keyboard plays a run with keys alone: the
// caret is behind the prefilled word, so a suffix is typed straight on;
// other words are rubbed out and typed anew.
void TestKeyboard::wholeRunTypedOnTheKeys()
{
    QFETCH(int, code);
    Drill drill(code);
    QVERIFY(drill.active);
    // The key goes to whatever has the focus just after opening, so this also checks that a run
    // can be started without mouse or Tab.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(drill.state().targetCount > 0);

    int answers = 0;
    int suffixesOnly = 0;
    // targetCount falls to 0 when the run ends. The limit of 100, above the longer run's 59
    // answers, keeps a run that does not move on from looping for ever.
    while (drill.state().targetCount != 0 && answers < 100) {
        AnswerBox* box = drill.answerBox();
        QCOMPARE(QApplication::focusWidget(), box);
        const QString word = box->text().mid(1);
        const QString expected = drill.state().expectedAnswer;
        // With "ablak" in the box and "ablakom" expected, only "om" is typed. An empty word counts
        // here as well, and the whole answer is then typed.
        if (expected.startsWith(word)) {
            QTest::keyClicks(box, keysFor(expected.mid(word.size())));
            ++suffixesOnly;
        } else {
            // The length is read once, before the first key: one Backspace for each character, the
            // leading blank included.
            for (qsizetype n = box->text().size(); n > 0; --n)
                QTest::keyClick(box, Qt::Key_Backspace);
            QVERIFY(box->text().isEmpty());
            QTest::keyClicks(box, keysFor(expected));
        }
        // In the suffix branch the leading blank is still in the box, so it is trimmed off before
        // comparing.
        QCOMPARE(box->text().trimmed(), expected);
        QTest::keyClick(box, Qt::Key_Return);
        ++answers;
    }
    // The exact count also shows that the loop ended with the run and not at its limit.
    QCOMPARE(answers, code == 5 ? 18 : 59);
    QVERIFY(suffixesOnly > 0);
    // One message box in the whole run and no beep: a refused or wrong answer must not slip by
    // unnoticed.
    QCOMPARE(drill.run.feedback.boxes.size(), 1);
    QCOMPARE(drill.run.feedback.beeps, 0);
    QCOMPARE(drill.button("Command1")->text(), QStringLiteral("&Restart"));
}

void TestKeyboard::pastedTextStays_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("insert") << "insert";
    QTest::newRow("paste") << "paste";
    QTest::newRow("Ctrl+V") << "ctrl+v";
    QTest::newRow("Shift+Insert") << "shift+insert";
}

void TestKeyboard::pastedTextStays()
{
    QFETCH(QString, how);
    Drill drill(1);
    QVERIFY(drill.active);
    AnswerBox* box = drill.answerBox();
    box->setFocus();
    // Mostly characters that would turn into letters if typed, so any conversion of inserted text
    // would change the comparison below.
    const QString pasted = QStringLiteral("'0[-;) (\\");
    if (how == QStringLiteral("insert")) {
        box->insert(pasted);
    } else {
        QApplication::clipboard()->setText(pasted);
        if (how == QStringLiteral("paste"))
            box->paste();
        else if (how == QStringLiteral("ctrl+v"))
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        else
            QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
    }
    QCOMPARE(box->text(), pasted);
    // Keys typed after it are still turned into letters.
    QTest::keyClick(box, '0');
    QCOMPARE(box->text(), pasted + QStringLiteral("\u00F6"));
}

// ---------------------------------------------------------------- the chart

void TestKeyboard::chartText()
{
    Drill drill(2);
    QLabel* label = drill.chartLabel();
    QVERIFY(label);
    QCOMPARE(label->text(), chart);
    QVERIFY(label->text().contains(QChar(0x0151)));
    QVERIFY(label->text().contains(QChar(0x0171)));
    // õ and û, the Latin-1 letters often seen in place of ő and ű, must not appear. Code points
    // are used so that a look-alike in the constant above cannot hide the mistake.
    QVERIFY(!label->text().contains(QChar(0x00F5)));
    QVERIFY(!label->text().contains(QChar(0x00FB)));
    QVERIFY(label->isHidden());

    // The rewrite drill window shows the same chart.
    QTest::mouseClick(drill.button("Command15"), Qt::LeftButton);
    QVERIFY(drill.run.program.b09d4());
    QCOMPARE(child<QLabel>(drill.run.program.b09d4(), "Label5")->text(), chart);
}

void TestKeyboard::chartButtonFocus()
{
    Drill drill(1);
    QVERIFY(drill.active);
    QTest::keyClick(drill.button("Command1"), Qt::Key_Return);
    AnswerBox* box = drill.answerBox();
    QPushButton* charButton = drill.button("Command11");
    QTest::keyClicks(box, QStringLiteral("om"));
    const QString typed = box->text();
    // The caret is moved away from the end on purpose; otherwise the check that it is put back
    // there would pass without anything having moved it.
    box->setCursorPosition(1);

    // Shown: the focus goes back into the answer box, the caret behind
    // what is typed, nothing selected.
    QTest::mouseClick(charButton, Qt::LeftButton);
    QVERIFY(drill.chartLabel()->isVisible());
    QCOMPARE(QApplication::focusWidget(), box);
    QCOMPARE(box->text(), typed);
    QCOMPARE(box->cursorPosition(), int(typed.size()));
    QVERIFY(!box->hasSelectedText());

    // Hidden: the focus stays on the button.
    QTest::mouseClick(charButton, Qt::LeftButton);
    // isHidden tells of the label's own state, whereas isVisible would also be false if merely its
    // window were not shown.
    QVERIFY(drill.chartLabel()->isHidden());
    QCOMPARE(QApplication::focusWidget(), charButton);

    // Space on the focused button shows it again.
    QTest::keyClick(charButton, Qt::Key_Space);
    QVERIFY(drill.chartLabel()->isVisible());
    QCOMPARE(QApplication::focusWidget(), box);
    QCOMPARE(box->cursorPosition(), int(typed.size()));
    QCOMPARE(drill.run.feedback.boxes.size(), 0);
}

void TestKeyboard::chartHiddenAtEveryOpening_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Exit, then the chooser") << "exit";
    QTest::newRow("close box, then reopened") << "close";
    QTest::newRow("4, then back from exercise 4") << "4";
}

void TestKeyboard::chartHiddenAtEveryOpening()
{
    QFETCH(QString, how);
    Drill drill(3);
    // The chart has to be showing before the window is left, or finding it hidden afterwards would
    // prove nothing.
    QTest::mouseClick(drill.button("Command11"), Qt::LeftButton);
    QVERIFY(drill.chartLabel()->isVisible());

    if (how == QStringLiteral("exit")) {
        QTest::mouseClick(drill.button("Command3"), Qt::LeftButton);
        QVERIFY(drill.run.program.alap());
        QTest::mouseClick(drill.run.program.alap()->exerciseButton(3), Qt::LeftButton);
    } else if (how == QStringLiteral("close")) {
        drill.window()->close();
        // Once closed, the drill window is no longer handed out, so the null pointer here shows
        // that the next line really opens it anew.
        QVERIFY(!drill.window());
        drill.run.program.openExercise(nullptr, 3);
    } else {
        QTest::mouseClick(drill.button("Command15"), Qt::LeftButton);
        QVERIFY(drill.run.program.b09d4());
        QTest::mouseClick(child<QPushButton>(drill.run.program.b09d4(), "Command7"), Qt::LeftButton);
    }
    // The pointer is tested first because a failed reopening leaves no window to ask.
    QVERIFY(drill.window() && drill.window()->isVisible());
    QVERIFY(drill.chartLabel()->isHidden());
    QCOMPARE(drill.chartLabel()->text(), chart);
}

// ---------------------------------------------------------------- the caret

void TestKeyboard::caretToEndOnTab_data()
{
    QTest::addColumn<bool>("running");
    QTest::newRow("Tab from Start before the run") << false;
    QTest::newRow("Shift+Tab from Next in a run") << true;
}

// Focus arriving by Tab selects nothing: what the learner types goes on
// after the text.
void TestKeyboard::caretToEndOnTab()
{
    QFETCH(bool, running);
    Drill drill(1);
    QVERIFY(drill.active);
    AnswerBox* box = drill.answerBox();
    QPushButton* start = drill.button("Command1");
    QPushButton* next = drill.button("Command2");
    if (running) {
        QTest::mouseClick(start, Qt::LeftButton);
        QTest::keyClicks(box, QStringLiteral("o"));
        next->setFocus();
        QCOMPARE(QApplication::focusWidget(), next);
        // Qt reports Shift+Tab as the key Backtab with Shift held, not as Tab.
        QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
    } else {
        // The box gets some text before the focus leaves it, as an empty box could not show
        // whether arriving by Tab selects anything. A plain QLineEdit selects all its text then.
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("ablak"));
        start->setFocus();
        QCOMPARE(QApplication::focusWidget(), start);
        QTest::keyClick(start, Qt::Key_Tab);
    }
    QCOMPARE(QApplication::focusWidget(), box);
    QVERIFY(!box->hasSelectedText());
    QCOMPARE(box->cursorPosition(), int(box->text().size()));
    const QString before = box->text();
    QTest::keyClick(box, 'm');
    // Had the text been selected, the typed letter would have replaced it; had the caret been
    // elsewhere, the letter would not be last.
    QCOMPARE(box->text(), before + QStringLiteral("m"));
}

// The transcript keeps its newest entry in view however long it grows.
void TestKeyboard::transcriptShowsItsEnd()
{
    Drill drill(1);
    QTest::mouseClick(drill.button("Command9"), Qt::LeftButton);
    QTest::mouseClick(drill.button("Command1"), Qt::LeftButton);
    QTextEdit* transcript = drill.transcript();
    QScrollBar* bar = transcript->verticalScrollBar();
    int answers = 0;
    int scrolled = 0;
    while (drill.state().targetCount != 0) {
        // setText replaces the prefilled word and skips the key conversion, since here only the
        // growth of the transcript matters.
        drill.answerBox()->setText(drill.state().expectedAnswer);
        QTest::keyClick(drill.answerBox(), Qt::Key_Return);
        ++answers;
        QVERIFY(transcript->textCursor().atEnd());
        QVERIFY(!transcript->textCursor().hasSelection());
        // The last character of the text, whole, inside the visible part.
        QTextCursor last(transcript->document());
        // This cursor is separate from the transcript's own, so moving it neither scrolls the view
        // nor disturbs the caret checked above. One step left from the end puts it before the last
        // character.
        last.movePosition(QTextCursor::End);
        last.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor);
        const QRect end = transcript->cursorRect(last);
        // cursorRect answers in viewport coordinates, so the two rectangles can be compared
        // directly. contains wants the whole height of the line inside, not just a part.
        QVERIFY2(transcript->viewport()->rect().contains(end),
                 qPrintable(QStringLiteral("after %1 answers").arg(answers)));
        // A bar value above 0 means the text has been scrolled down, so this counts the answers
        // after which the transcript was taller than its box.
        scrolled += bar->value() > 0 ? 1 : 0;
    }
    QCOMPARE(answers, 155);
    // Without this, a transcript that always fitted its box would pass the visibility check above
    // without ever having to scroll.
    QVERIFY2(scrolled > 50, "the transcript never outgrew its box");
    // The last expected answer is still in the state after the run has ended, and the transcript
    // closes it with a semicolon and a blank.
    QVERIFY(transcript->toPlainText().endsWith(drill.state().expectedAnswer + QStringLiteral("; ")));
}

// The tests use widgets, focus and the clipboard, so they need the full QApplication that this
// macro creates.
QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
