// The status line of the drill windows: progress, the kind of each mistake,
// and the summary at the end of a run.

#include "support.h"

#include "app/twips.h"
#include "input/mistake.h"

#include <QAccessible>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStatusBar>

using namespace brelo;
using test::child;
using test::Run;

namespace {

const QString dot = QStringLiteral(" \u00B7 ");

// The parts of a status line as the window joins them.
QString line(const QStringList& parts)
{
    return parts.join(dot);
}

struct WordDrill {
    explicit WordDrill(int code)
    {
        run.toChooser();
        run.program.openExercise(run.program.alap(), code);
        window = run.program.b09d1();
        answerBox = child<QLineEdit>(window, "Text1");
    }
    QString status() const { return window->statusLine()->text(); }
    void answer(const QString& text)
    {
        answerBox->setText(text);
        QTest::keyClick(answerBox, Qt::Key_Return);
    }
    void answerRight() { answer(run.program.wordFormState().expectedAnswer); }
    bool running() const { return !child<QPushButton>(window, "Command1")->isEnabled(); }

    Run run;
    B09d1* window = nullptr;
    QLineEdit* answerBox = nullptr;
};

} // namespace

class TestStatusLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clientAreaKeepsItsSize();
    void emptyWhileReady();
    void progressDuringRun();
    void mistakeNamedAfterTheBoxCloses_data();
    void mistakeNamedAfterTheBoxCloses();
    void summaryAtCompletion();
    void summaryOfFlawlessRun();
    void screenReadersHearEachVerdict();
    void rewriteSentenceAndMistake();
    void rewriteSummary();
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
    QCOMPARE(drill.status(), line({"Done 2 of 18", "misses 0"}));
    QCOMPARE(bar->value(), 2);
    drill.answer(QStringLiteral("nem tudom"));
    drill.answerRight(); // right after a miss: stays in the pool
    QCOMPARE(drill.status(), line({"Done 2 of 18", "misses 1"}));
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
    QTest::newRow("nothing near") << 1 << 0 << 1 << "ablak" << "Check the word again";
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
    QCOMPARE(shownWithBox, before);
    const QString done = code == 5 ? QStringLiteral("Done 0 of 18") : QStringLiteral("Done 0 of 59");
    QCOMPARE(drill.status(), line({kind, done, "misses 1"}));
    // The verdict never gives the answer away.
    QVERIFY(!drill.status().contains(state.expectedAnswer));
}

void TestStatusLine::summaryAtCompletion()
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
    // 18 right at the first attempt of 23 answers: 3 wrong and 2 right after a miss.
    const QString summary = drill.status();
    QVERIFY2(summary.startsWith(QStringLiteral("78 % right at the first attempt") + dot), qPrintable(summary));
    QVERIFY(QRegularExpression(QStringLiteral("\u00B7 \\d+ s \u00B7")).match(summary).hasMatch());
    QVERIFY2(summary.endsWith(QStringLiteral("missed most: %1 \u00D72, %2 \u00D71").arg(missedTwice, missedOnce)),
             qPrintable(summary));
    QVERIFY(shownWithBox != summary); // the summary comes once the box is closed
    QLabel* statusLine = drill.window->statusLine();
    QVERIFY(statusLine->toolTip().startsWith(
        QStringLiteral("Run complete. 18 of 23 answers were right at the first attempt (78 %).")));
    QCOMPARE(statusLine->accessibleDescription(), statusLine->toolTip());
    QCOMPARE(drill.window->statusProgress()->value(), drill.window->statusProgress()->maximum());

    // "&Restart" begins a new count.
    drill.window->startClicked();
    QCOMPARE(drill.status(), line({"Done 0 of 18", "misses 0"}));
}

void TestStatusLine::summaryOfFlawlessRun()
{
    WordDrill drill(2);
    drill.window->startClicked();
    while (drill.running())
        drill.answerRight();
    QVERIFY2(drill.status().startsWith(QStringLiteral("100 % right at the first attempt") + dot),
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
    QVERIFY(line->text(QAccessible::Description).startsWith(QStringLiteral("Done 0 of 59")));
    drill.answerRight();
    QVERIFY(line->text(QAccessible::Description).startsWith(QStringLiteral("Done 1 of 59")));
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
    QCOMPARE(story->statusLine()->text(), QStringLiteral("Sentence 2 of 12"));
}

void TestStatusLine::rewriteSummary()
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
    // 11 right at the first attempt of 13 answers: one wrong, one right after it.
    const QString summary = story->statusLine()->text();
    QVERIFY2(summary.startsWith(QStringLiteral("85 % right at the first attempt") + dot), qPrintable(summary));
    QVERIFY(!summary.contains(QStringLiteral("missed")));
    QVERIFY(story->statusLine()->toolTip().startsWith(
        QStringLiteral("Run complete. 11 of 13 answers were right at the first attempt (85 %).")));
    QCOMPARE(story->statusLine()->accessibleDescription(), story->statusLine()->toolTip());
}

QTEST_MAIN(TestStatusLine)
#include "tst_statusline.moc"
