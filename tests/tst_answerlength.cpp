// How much the answer boxes hold: far more than any answer of the lesson,
// and no more, so that a huge paste is cut at the bound with a word in the
// status line, and the answer is checked as it then stands.

#include "support.h"

#include "input/answerbox.h"
#include "kit/elidinglabel.h"
#include "rewrite/story.h"
#include "wordform/nouns.h"
#include "wordform/verbs.h"

#include <QAccessible>
#include <QClipboard>
#include <QMimeData>

using namespace brelo;
using test::child;
using test::Run;

namespace {

const QString dot = QStringLiteral(" \u00B7 ");
const QString wrongText = QStringLiteral("Sorry, it's wrong. Try again. Pay attention to the spelling too.");

// A text of `length` characters that is no answer: Hungarian letters and
// blanks, as a learner might paste a page of something.
QString pageOfText(int length)
{
    const QString pattern = QStringLiteral("árvíztűrő tükörfúrógép ");
    QString text;
    while (text.size() < length)
        text += pattern;
    return text.left(length);
}

// A drill window with a run going, and one of its boxes.
struct Drill {
    Drill(int code, const char* boxName)
    {
        run.toChooser();
        run.program.openExercise(run.program.alap(), code);
        window = code == 6 ? static_cast<DrillWindow*>(run.program.b09d4()) : run.program.b09d1();
        test::press(window, "Command1");
        box = child<AnswerBox>(window, boxName);
        box->setFocus();
    }
    QString status() const { return window->statusLine()->text(); }
    // The right answer of the first item or sentence, with Enter.
    void answerRight()
    {
        auto* gap = child<AnswerBox>(window, "Text1");
        gap->setText(window == run.program.b09d4() ? run.program.rewriteState().answerList.value(0)
                                                   : run.program.wordFormState().expectedAnswer);
        QTest::keyClick(gap, Qt::Key_Return);
    }
    // What the status line paints at its width, "…" where it is cut.
    QString shownStatus() const { return static_cast<ElidingLabel*>(window->statusLine())->shownText(); }

    Run run;
    DrillWindow* window = nullptr;
    AnswerBox* box = nullptr;
};

// The ways a text gets into a box other than typing it key by key.
enum class Way { Keys, ShiftInsert, Drop };

void putIn(AnswerBox* box, const QString& text, Way way)
{
    switch (way) {
    case Way::Keys:
        QApplication::clipboard()->setText(text);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        break;
    case Way::ShiftInsert:
        QApplication::clipboard()->setText(text);
        QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case Way::Drop: {
        QMimeData data;
        data.setText(text);
        const QPoint end(box->width() - 2, box->height() / 2);
        QDragEnterEvent enter(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &enter);
        QDropEvent drop(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &drop);
        break;
    }
    }
}

} // namespace

Q_DECLARE_METATYPE(Way)

class TestAnswerLength : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void boundFarAboveEveryAnswer();
    void pasteCutAtTheBound_data();
    void pasteCutAtTheBound();
    void keyIntoFullBox();
    void cutAnswerCheckedAsItStands_data();
    void cutAnswerCheckedAsItStands();
    void noteWithoutRun();
};

// Every answer the lesson accepts fits many times over: a bound near the
// longest answer would cut an answer typed with a few extra blanks.
void TestAnswerLength::boundFarAboveEveryAnswer()
{
    qsizetype longest = 0;
    for (int index = 0; index < wordform::nounCount; ++index)
        for (int person = 1; person <= 3; ++person)
            for (const QString& form : wordform::acceptedForms(index, person))
                longest = std::max(longest, form.size());
    for (int index = 0; index < wordform::verbCount; ++index)
        longest = std::max(longest, wordform::infinitive(index).size());
    for (int index = 0; index < rewrite::sentenceCount; ++index)
        for (bool firstPerson : {false, true})
            longest = std::max(longest, rewrite::storyAnswer(index, firstPerson).size());
    QVERIFY(longest > 20);
    QVERIFY2(AnswerBox::maximumLength >= 5 * longest, qPrintable(QString::number(longest)));
}

void TestAnswerLength::pasteCutAtTheBound_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<Way>("way");
    QTest::addColumn<bool>("selectFirst");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("afterRightAnswer"); // a long status line, with the answer's meaning

    const int bound = AnswerBox::maximumLength;
    QTest::newRow("1a, Ctrl+V over the word, 20,000") << 1 << "Text1" << Way::Keys << true << 20000 << false;
    QTest::newRow("1a, Ctrl+V after the word, 20,000") << 1 << "Text1" << Way::Keys << false << 20000 << false;
    QTest::newRow("1a, Shift+Insert, one too many") << 1 << "Text1" << Way::ShiftInsert << true << bound + 1 << false;
    QTest::newRow("1a, Ctrl+V, just fits") << 1 << "Text1" << Way::Keys << true << bound << false;
    QTest::newRow("1a, dropped after the word, 20,000") << 1 << "Text1" << Way::Drop << false << 20000 << false;
    QTest::newRow("1a, after a right answer, 20,000") << 1 << "Text1" << Way::Keys << true << 20000 << true;
    QTest::newRow("2, Ctrl+V, 20,000") << 5 << "Text1" << Way::Keys << true << 20000 << false;
    QTest::newRow("4, gap, Ctrl+V, 20,000") << 6 << "Text1" << Way::Keys << true << 20000 << false;
    QTest::newRow("4, gap, dropped, 20,000") << 6 << "Text1" << Way::Drop << false << 20000 << false;
    QTest::newRow("4, gap, just fits") << 6 << "Text1" << Way::ShiftInsert << true << bound << false;
    QTest::newRow("4, gap, after a right answer, 20,000") << 6 << "Text1" << Way::Keys << true << 20000 << true;
    QTest::newRow("4, opener, Ctrl+V after it, 20,000") << 6 << "Text2" << Way::Keys << false << 20000 << false;
}

// The box keeps what it held and as much of the paste as fits; the status
// line puts one sentence before what it showed, where a line cut with "…"
// still shows it, and screen readers hear it; a second paste adds nothing
// more. A paste that fits changes nothing in the status line.
void TestAnswerLength::pasteCutAtTheBound()
{
    QFETCH(int, code);
    QFETCH(QString, boxName);
    QFETCH(Way, way);
    QFETCH(bool, selectFirst);
    QFETCH(int, length);
    QFETCH(bool, afterRightAnswer);

    Drill drill(code, qPrintable(boxName));
    QVERIFY(drill.box);
    if (afterRightAnswer) {
        drill.answerRight();
        QVERIFY2(drill.status().contains(QStringLiteral(" \u2014 ")), qPrintable(drill.status()));
        drill.box->setFocus();
    }
    if (selectFirst)
        drill.box->selectAll();
    else
        drill.box->end(false);
    const QString kept = selectFirst ? QString() : drill.box->text();
    const QString before = drill.status();
    const QString heardBefore = drill.window->statusLine()->accessibleDescription();
    QVERIFY(!before.isEmpty());
    const QString page = pageOfText(length);

    putIn(drill.box, page, way);
    const int bound = AnswerBox::maximumLength;
    const bool cut = kept.size() + length > bound;
    QCOMPARE(drill.box->text(), kept + page.left(bound - kept.size()));
    if (!cut) {
        QCOMPARE(drill.status(), before);
        return;
    }
    const QString note = DrillWindow::cutAtBoundNote();
    QCOMPARE(drill.status(), note + dot + before);
    QVERIFY2(drill.shownStatus().startsWith(note), qPrintable(drill.shownStatus()));
    QAccessibleInterface* line = QAccessible::queryAccessibleInterface(drill.window->statusLine());
    QCOMPARE(line->text(QAccessible::Description), note + dot + heardBefore);

    // Once: pasting again over it says nothing more.
    drill.box->selectAll();
    putIn(drill.box, page, way);
    QCOMPARE(drill.box->text().size(), bound);
    QCOMPARE(drill.status(), note + dot + before);
    // And the box takes keys as before.
    drill.box->end(false);
    QTest::keyClick(drill.box, Qt::Key_Backspace);
    QTest::keyClick(drill.box, Qt::Key_A);
    QCOMPARE(drill.box->text().size(), bound);
    QVERIFY(drill.box->text().endsWith(QLatin1Char('a')));
}

// A key typed into a full box is dropped, and the status line says why; a
// substituted key (';' for é) too.
void TestAnswerLength::keyIntoFullBox()
{
    Drill drill(1, "Text1");
    drill.box->setText(pageOfText(AnswerBox::maximumLength));
    const QString full = drill.box->text();
    const QString before = drill.status();
    QTest::keyClick(drill.box, Qt::Key_Semicolon);
    QCOMPARE(drill.box->text(), full);
    QCOMPARE(drill.status(), DrillWindow::cutAtBoundNote() + dot + before);
}

void TestAnswerLength::cutAnswerCheckedAsItStands_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("1a") << 1;
    QTest::newRow("2") << 5;
    QTest::newRow("4") << 6;
}

// The cut answer is an answer like any other: checked as the same text put
// in without a paste is (a twin run of the same seed), so wrong, with the
// beep, the box and the mistake in the status line, which replaces the
// note; the item stays, and its right answer in place of the cut text is
// taken.
void TestAnswerLength::cutAnswerCheckedAsItStands()
{
    QFETCH(int, code);
    Drill drill(code, "Text1");
    Drill twin(code, "Text1");
    drill.box->selectAll();
    putIn(drill.box, pageOfText(20000), Way::Keys);
    QVERIFY(drill.status().startsWith(DrillWindow::cutAtBoundNote()));
    twin.box->setText(drill.box->text());
    drill.run.feedback.clear();
    twin.run.feedback.clear();

    QTest::keyClick(drill.box, Qt::Key_Return);
    QTest::keyClick(twin.box, Qt::Key_Return);
    QCOMPARE(drill.run.feedback.texts(), QStringList{wrongText});
    QCOMPARE(drill.run.feedback.beeps, 1);
    QCOMPARE(drill.status(), twin.status());
    QVERIFY(!drill.status().contains(DrillWindow::cutAtBoundNote()));
    QCOMPARE(drill.box->text(), twin.box->text());

    drill.run.feedback.clear();
    drill.answerRight();
    twin.answerRight();
    QCOMPARE(drill.run.feedback.beeps, 0);
    QVERIFY(drill.run.feedback.boxes.isEmpty());
    QCOMPARE(drill.status(), twin.status());
}

// Before any run the status line is empty: the note stands alone.
void TestAnswerLength::noteWithoutRun()
{
    Run run;
    run.toChooser();
    run.program.openExercise(run.program.alap(), 1);
    B09d1* window = run.program.b09d1();
    QVERIFY(window->statusLine()->text().isEmpty());
    auto* box = child<AnswerBox>(window, "Text1");
    box->setFocus();
    putIn(box, pageOfText(20000), Way::Keys);
    QCOMPARE(box->text().size(), AnswerBox::maximumLength);
    QCOMPARE(window->statusLine()->text(), DrillWindow::cutAtBoundNote());
    QCOMPARE(window->statusLine()->toolTip(), DrillWindow::cutAtBoundNote());
}

QTEST_MAIN(TestAnswerLength)
#include "tst_answerlength.moc"
