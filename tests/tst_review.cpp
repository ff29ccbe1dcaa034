// Spaced review as the learner meets it: the program with its real module
// and a real record file, its clock moved forward by days (the record's
// clock is given; the system clock is never read for the schedule). A run
// with misses makes those items due at once, the others as their predicted
// recall falls below the target; review runs play the due items in the
// drill windows and the counts follow; the history window shows the
// forecast.

#include "learner.h"
#include "support.h"

#include "progress/progresshistory.h"
#include "rewrite/story.h"
#include "wordform/nouns.h"
#include "wordform/wordformstate.h"

#include <QAction>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QMenu>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>

using namespace brelo;
using test::child;

namespace {

constexpr qint64 day = 24 * 3600 * 1000LL;

// 10:00 local time on 2 March 2026, a day far from any change of the clocks.
qint64 firstMorning()
{
    return QDateTime(QDate(2026, 3, 2), QTime(10, 0)).toMSecsSinceEpoch();
}

// A learner's program with its record in `folder` and a clock of its own.
struct Learner : test::Learner {
    explicit Learner(const QString& folder, std::uint64_t seed = 1)
        : test::Learner(folder, seed, Clock::Own, firstMorning())
    {
    }
};

const QString solutionNote = QStringLiteral(" \u00B7 shown by Solution: it will come back");

} // namespace

class TestReview : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dueAsTheDaysGoBy();
    void storyReviewInTheSentencesOwnPerson();
    void targetRecallIsRemembered();
    void solutionShownIsAMiss_data();
    void solutionShownIsAMiss();
};

// After a 1a run with three misses the three are due at once; the other
// nouns only when their predicted recall has fallen below 90 %, which for a
// first right answer is 2.3 days later (the model's first stability): from
// the start of the learner's day two days after the run. A
// review run plays the most overdue first, 30 at most, and each answer
// changes the counts at once.
void TestReview::dueAsTheDaysGoBy()
{
    QTemporaryDir home;
    Learner learner(home.path(), 3);
    learner.chooser()->rememberItem()->trigger();
    QCOMPARE(learner.reviewText(ItemKind::Noun), QStringLiteral("&Nouns (0)"));
    QVERIFY(!learner.chooser()->reviewItem(ItemKind::Noun)->isEnabled());
    learner.program().openExercise(learner.chooser(), 1);
    learner.words()->startClicked();
    const QSet<int> toMiss = {0, 25, 46}; // ablak, kanál, tükör
    QCOMPARE(learner.playRun(toMiss).size(), wordform::standardNounCount);
    learner.words()->exitClicked();

    QCOMPARE(learner.reviewText(ItemKind::Noun), QStringLiteral("&Nouns (3)"));
    QVERIFY(learner.chooser()->reviewItem(ItemKind::Noun)->isEnabled());
    QCOMPARE(learner.reviewText(ItemKind::Verb), QStringLiteral("&Verbs (0)"));
    QCOMPARE(learner.reviewText(ItemKind::Sentence), QStringLiteral("&Story (0)"));
    // The next day the others are still remembered well enough; 2.3 days
    // of stability make an interval of two whole days, due from 4:00 on the
    // second day after the run.
    learner.now = firstMorning() + day;
    QCOMPARE(learner.reviewText(ItemKind::Noun), QStringLiteral("&Nouns (3)"));
    learner.now = firstMorning() + 2 * day - 6 * 3600 * 1000 - 1;
    QCOMPARE(learner.reviewText(ItemKind::Noun), QStringLiteral("&Nouns (3)"));
    learner.now = firstMorning() + 2 * day - 6 * 3600 * 1000;
    QCOMPARE(learner.reviewText(ItemKind::Noun), QStringLiteral("&Nouns (59)"));

    // The history forecasts it on the day after the run: the three today,
    // the rest the next day; nothing after.
    learner.now = firstMorning() + day;
    QCOMPARE(learner.records().forecast(forecastDays).mid(0, 3), (QList<int>{3, 56, 0}));
    learner.chooser()->historyItem()->trigger();
    auto* bars = child<QChartView>(learner.program().history(), "HistoryForecast");
    const auto* series = qobject_cast<QBarSeries*>(bars->chart()->series().value(0));
    QVERIFY(series);
    QCOMPARE(series->barSets().value(0)->count(), forecastDays);
    QCOMPARE(series->barSets().value(0)->at(0), 3.0);
    QCOMPARE(series->barSets().value(0)->at(1), 56.0);
    QCOMPARE(bars->accessibleDescription(), QStringLiteral("Tuesday, 3 March 2026: 3; Wednesday, 4 March 2026: 56"));
    learner.program().history()->close();

    // Ten days after the run: a review of the 30 most overdue, the three
    // missed first; one of the rest is missed again.
    learner.now = firstMorning() + 10 * day;
    learner.chooser()->reviewItem(ItemKind::Noun)->trigger();
    B09d1* review = learner.words();
    QVERIFY(review && review->reviewing());
    QVERIFY(!learner.chooser());
    QVERIFY2(review->windowTitle().endsWith(QStringLiteral(": review of nouns.")), qPrintable(review->windowTitle()));
    QCOMPARE(child<QLabel>(review, "Label2")->text(), QStringLiteral("Review: the nouns that are due."));
    review->startClicked();
    QCOMPARE(learner.state().targetCount, RecordKeeper::reviewRunSize);
    const RecordItem firstOfTheRest = learner.records().reviewItems(ItemKind::Noun).value(3);
    const QList<RecordItem> met = learner.playRun({firstOfTheRest.index});
    QCOMPARE(met.size(), RecordKeeper::reviewRunSize);
    QCOMPARE(QSet<int>({met.at(0).index, met.at(1).index, met.at(2).index}), toMiss);
    QCOMPARE(met.at(3), firstOfTheRest);

    const QList<RecordedRun> runs = learner.records().runs();
    QCOMPARE(runs.last().variant, QStringLiteral("review"));
    QCOMPARE(runs.last().exercise, QStringLiteral("1a-c"));
    QCOMPARE(runs.last().dueAsked, 30);
    QCOMPARE(runs.last().dueRecalled, 29);
    // 59 were due: 29 recalled are not due any more, the one missed is.
    review->exitClicked();
    QCOMPARE(learner.reviewText(ItemKind::Noun), QStringLiteral("&Nouns (30)"));
    learner.chooser()->historyItem()->trigger();
    const QAbstractItemModel* table = child<QTableView>(learner.program().history(), "HistoryRuns")->model();
    QCOMPARE(table->index(0, 2).data().toString(), QStringLiteral("review"));
    QCOMPARE(table->index(0, 6).data().toString(), QStringLiteral("29 of 30 (97 %)"));
    QCOMPARE(table->index(1, 6).data().toString(), QString());
}

// A story review plays the due sentences in the story's order, each in the
// person of the run that missed it, with the story's own check.
void TestReview::storyReviewInTheSentencesOwnPerson()
{
    QTemporaryDir home;
    Learner learner(home.path(), 7);
    learner.chooser()->rememberItem()->trigger();
    const rewrite::RewriteState& state = learner.program().rewriteState();
    // A third-person run missing sentences 6 and 3, then a first-person run
    // missing sentence 1 (0-based 5, 2 and 0).
    auto playStory = [&](bool firstPerson, const QSet<int>& toMiss) {
        learner.program().openExercise(learner.chooser(), 6, Alap::exercise4Heading());
        B09d4* story = learner.story();
        if (firstPerson)
            story->plusClicked();
        story->startClicked();
        auto* gap = child<QLineEdit>(story, "Text1");
        QSet<int> missed;
        for (int guard = 0; child<QPushButton>(story, "Command2")->isEnabled() && guard < 100; ++guard) {
            learner.now += 5000;
            const int sentence = state.itemIndex;
            const bool miss = toMiss.contains(sentence) && !missed.contains(sentence);
            if (miss)
                missed.insert(sentence);
            gap->setText(miss ? QStringLiteral("rossz") : rewrite::storyAnswer(sentence, state.plusMode != 0));
            QTest::keyClick(gap, Qt::Key_Return);
        }
        QCOMPARE(missed, toMiss);
        story->exitClicked();
    };
    playStory(false, {5, 2});
    playStory(true, {0});
    QCOMPARE(learner.reviewText(ItemKind::Sentence), QStringLiteral("&Story (3)"));

    learner.now += 3600 * 1000;
    learner.chooser()->reviewItem(ItemKind::Sentence)->trigger();
    B09d4* review = learner.story();
    QVERIFY(review && review->reviewing());
    QVERIFY(review->windowTitle().endsWith(QStringLiteral("Review of the story.")));
    QVERIFY(child<QPushButton>(review, "Plus")->isHidden());
    review->startClicked();
    auto* gap = child<QLineEdit>(review, "Text1");
    struct Shown {
        int sentence;
        bool firstPerson;
        QString opener;
        QString prompt;
    };
    QList<Shown> shown;
    for (int guard = 0; child<QPushButton>(review, "Command2")->isEnabled() && guard < 10; ++guard) {
        learner.now += 5000;
        shown.append({state.itemIndex, state.plusMode != 0, child<QLineEdit>(review, "Text2")->text(),
                      child<QLabel>(review, "Label3")->text()});
        gap->setText(rewrite::storyAnswer(state.itemIndex, state.plusMode != 0));
        QTest::keyClick(gap, Qt::Key_Return);
    }
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown.at(0).sentence, 0);
    QVERIFY(shown.at(0).firstPerson);
    QCOMPARE(shown.at(0).opener, QStringLiteral("Ma reggel"));
    QCOMPARE(shown.at(0).prompt, rewrite::storyPrompt(0, true));
    QCOMPARE(shown.at(1).sentence, 2);
    QVERIFY(!shown.at(1).firstPerson);
    QCOMPARE(shown.at(1).prompt, rewrite::storyPrompt(2, false));
    QCOMPARE(shown.at(2).sentence, 5);
    QVERIFY(learner.run.feedback.texts().last().startsWith(QStringLiteral("The exercise has been accomplished.")));
    QCOMPARE(learner.records().runs().last().variant, QStringLiteral("review"));
    QCOMPARE(learner.records().runs().last().exercise, QStringLiteral("4"));
    review->exitClicked();
    QCOMPARE(learner.reviewText(ItemKind::Sentence), QStringLiteral("&Story (0)"));
    learner.chooser()->historyItem()->trigger();
    const QAbstractItemModel* table = child<QTableView>(learner.program().history(), "HistoryRuns")->model();
    QCOMPARE(table->index(0, 2).data().toString(), QStringLiteral("review"));
    QCOMPARE(table->index(0, 6).data().toString(), QStringLiteral("3 of 3 (100 %)"));
}

// The target recall is the learner's choice, remembered; a higher target
// brings the items back sooner. While the record is off it cannot be
// chosen, and nothing is written.
void TestReview::targetRecallIsRemembered()
{
    QTemporaryDir home;
    {
        Learner learner(home.path(), 5);
        Q_EMIT learner.chooser()->progressMenu()->aboutToShow();
        QVERIFY(!learner.chooser()->targetMenu()->menuAction()->isEnabled());
        QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("settings.conf"))));
        learner.chooser()->rememberItem()->trigger();
        QVERIFY(learner.chooser()->targetMenu()->menuAction()->isEnabled());
        QVERIFY(learner.chooser()->targetItem(90)->isChecked());
        learner.program().openExercise(learner.chooser(), 5);
        learner.words()->startClicked();
        learner.playRun();
        learner.words()->exitClicked();
        // A day later, at 90 %, nothing is due; at 95 % every verb is (a
        // first right answer keeps 95 % for 0.93 days).
        learner.now += day;
        QCOMPARE(learner.reviewText(ItemKind::Verb), QStringLiteral("&Verbs (0)"));
        learner.chooser()->targetItem(95)->trigger();
        QCOMPARE(learner.reviewText(ItemKind::Verb), QStringLiteral("&Verbs (18)"));
        QVERIFY(learner.chooser()->targetItem(95)->isChecked());
        QVERIFY(!learner.chooser()->targetItem(90)->isChecked());
    }
    QCOMPARE(QSettings(home.filePath(QStringLiteral("settings.conf")), QSettings::IniFormat)
                 .value(QStringLiteral("progress/targetRecall"))
                 .toInt(),
             95);
    Learner again(home.path(), 6);
    again.now += day;
    QTRY_VERIFY(again.records().isOpen());
    QVERIFY(again.chooser()->targetItem(95)->isChecked());
    QCOMPARE(again.reviewText(ItemKind::Verb), QStringLiteral("&Verbs (18)"));
}

void TestReview::solutionShownIsAMiss_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("remembering");
    QTest::newRow("1a") << 1 << true;
    QTest::newRow("story") << 6 << true;
    QTest::newRow("1a, progress not remembered") << 1 << false;
}

// "S&olution", then the form it showed: the drill goes on as ever (no "*",
// the item leaves the pool, no miss counted), but the learner did not know
// the item: the result counts it missed, and the record makes it due for
// practice and review at once, as a miss does; the status line says so.
void TestReview::solutionShownIsAMiss()
{
    QFETCH(int, code);
    QFETCH(bool, remembering);

    QTemporaryDir home;
    Learner learner(home.path(), 7);
    if (remembering)
        learner.rememberProgress();
    const bool story = code == 6;
    learner.program().openExercise(learner.chooser(), code, story ? Alap::exercise4Heading() : QString());
    DrillWindow* drill = story ? static_cast<DrillWindow*>(learner.story()) : learner.words();
    auto* box = child<QLineEdit>(drill, "Text1");
    const rewrite::RewriteState& sentences = learner.program().rewriteState();
    auto expected = [&] { return story ? sentences.answerList.value(sentences.itemIndex) : learner.state().expectedAnswer; };
    QVERIFY(test::press(drill, "Command1"));
    QString shownItem;
    QString statusAfter;
    for (int answers = 0; !child<QPushButton>(drill, "Command1")->isEnabled(); ++answers) {
        QVERIFY(answers < 1000);
        learner.now += 5000;
        const bool peek = answers == 2;
        if (peek) {
            shownItem = story ? rewrite::storyPrompt(sentences.itemIndex, false)
                              : wordform::noun(learner.state().itemIndex);
            QVERIFY(test::press(drill, story ? "Command8" : "Command4"));
            QVERIFY(learner.run.feedback.texts().last().endsWith(expected()));
        }
        box->setText(expected());
        QTest::keyClick(box, Qt::Key_Return);
        if (peek)
            statusAfter = drill->statusLine()->text();
    }
    // The drill: one right answer at the first attempt, as the lesson has it.
    QVERIFY(!statusAfter.contains(u"misses 1"));
    if (!story) {
        QVERIFY(!child<QTextEdit>(drill, "Text3")->toPlainText().contains(u'*'));
        QVERIFY(statusAfter.endsWith(remembering ? u"misses 0"_qs + solutionNote : u"misses 0"_qs));
    } else {
        QVERIFY(statusAfter.endsWith(u"Sentence 4 of 12"_qs + solutionNote));
    }
    // The result: the item was not known.
    const QString result = learner.run.feedback.boxes.last().informative;
    const QString expectedStart = story ? u"11 of 12 sentences right at the first attempt (92 %)"_qs
                                        : u"58 of 59 nouns right at the first attempt (98 %)"_qs;
    QVERIFY2(result.startsWith(expectedStart) && result.endsWith(u"missed: "_qs + shownItem), qPrintable(result));
    if (!remembering)
        return;

    // The record: a miss, due at once.
    QCOMPARE(learner.records().runs().value(0).percent(), story ? 92 : 98);
    QVERIFY(test::press(drill, "Command3")); // "&Exit"
    if (story) {
        QCOMPARE(learner.reviewText(ItemKind::Sentence), QStringLiteral("&Story (1)"));
    } else {
        QCOMPARE(learner.chooser()->practiseItem(ItemKind::Noun)->text(), QStringLiteral("&Nouns (1)"));
        QCOMPARE(learner.reviewText(ItemKind::Noun), QStringLiteral("&Nouns (1)"));
    }
    QCOMPARE(learner.chooser()->progressMenu()->title(), QStringLiteral("&Progress (1 due)"));
}

QTEST_MAIN(TestReview)
#include "tst_review.moc"
