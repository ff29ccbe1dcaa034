// The memory model and the review schedule: the model's formulas against
// values worked out by hand from them, the due dates of answer histories,
// and a clock moved forward day by day. Every time is given; no test reads
// the system clock.

#include "progress/memorymodel.h"
#include "progress/reviewschedule.h"

#include <QDateTime>
#include <QSet>
#include <QTest>

#include <algorithm>

using namespace brelo;

namespace {

// One answer of a history: when (in days after the history's start), in
// which run, and whether it was right.
struct Step {
    double day;
    int run;
    bool right;
};
using History = QList<Step>;

const RecordItem kert1{ItemKind::Noun, 44, 1};

// 2 March 2026, 10:00 UTC.
constexpr qint64 start = 1'772'445'600'000;

qint64 at(double day)
{
    return start + qint64(std::llround(day * double(ReviewSchedule::dayMs)));
}

ItemMemory replay(const ReviewSchedule& schedule, const History& history)
{
    ItemMemory memory;
    for (const Step& step : history)
        memory = schedule.next(memory, step.run, step.right, at(step.day));
    return memory;
}

} // namespace

Q_DECLARE_METATYPE(History)

class TestReviewSchedule : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void formulas_data();
    void formulas();
    void dueDates_data();
    void dueDates();
    void clockMovedForward();
};

// The values below are worked out from the formulas with the default
// weights, to six places:
//   F = 0.9^(−1/w20) − 1 = 0.9^(−6.485084) − 1 = 0.980346
//   D0(1) = w4 = 6.4133 (e^0 = 1)
//   D0(3) = w4 − e^(2·w5) + 1 = 6.4133 − 5.295196 + 1 = 2.118104
//   D0(4) = w4 − e^(3·w5) + 1 = 6.4133 − 12.184931 + 1 = −4.771631, what
//           the difficulty reverts to with weight w7 = 0.001
//   after a good answer D' = 0.001·(−4.771631) + 0.999·D
//   after a miss D' = 0.001·(−4.771631) + 0.999·(D + 6.0388·(10 − D)/9)
// A due day is the day of the last answer plus S: at a target of 90 % the
// recall is due after S days.
void TestReviewSchedule::formulas_data()
{
    QTest::addColumn<History>("history");
    QTest::addColumn<double>("stability");
    QTest::addColumn<double>("difficulty");
    QTest::addColumn<double>("dueDay");

    // S0(3) = w2; D0(3).
    QTest::newRow("one right answer") << History{{0, 1, true}} << 2.3065 << 2.118104 << 2.3065;
    // S0(1) = w0; D0(1); a miss is due at once.
    QTest::newRow("one miss") << History{{0, 1, false}} << 0.212 << 6.4133 << 0.0;
    // R = (1 + 0.980346·3/2.3065)^(−0.1542) = 2.275109^(−0.1542) = 0.880948
    // S' = 2.3065·(e^1.8722·(11 − 2.118104)·2.3065^(−0.1666)·(e^(0.796·0.119052) − 1) + 1)
    //    = 2.3065·(6.502586·8.881896·0.870025·0.099401 + 1) = 2.3065·5.994756 = 13.826904
    // D' = 0.001·(−4.771631) + 0.999·2.118104 = 2.111214
    QTest::newRow("right, right three days later")
        << History{{0, 1, true}, {3, 2, true}} << 13.826904 << 2.111214 << 3 + 13.826904;
    // R = (1 + 0.980346/0.212)^(−0.1542) = 5.624276^(−0.1542) = 0.766196
    // S' = 0.212·(6.502586·(11 − 6.4133)·0.212^(−0.1666)·(e^(0.796·0.233804) − 1) + 1)
    //    = 0.212·(6.502586·4.5867·1.294889·0.204553 + 1) = 0.212·8.899942 = 1.886788
    // D' = 0.001·(−4.771631) + 0.999·6.4133 = 6.402115
    QTest::newRow("miss, right the next day")
        << History{{0, 1, false}, {1, 2, true}} << 1.886788 << 6.402115 << 1 + 1.886788;
    // R = (1 + 0.980346·5/2.3065)^(−0.1542) = 3.125182^(−0.1542) = 0.838861
    // S' = w11·D^(−w12)·((S + 1)^w13 − 1)·e^(w14·(1 − R))
    //    = 1.4835·2.118104^(−0.0614)·(3.3065^0.2629 − 1)·e^(1.6483·0.161139)
    //    = 1.4835·0.954964·0.369437·1.304219 = 0.682598,
    //    below the bound S/e^(w17·w18) = 2.3065/1.050720 = 2.195161
    // D' = 0.001·(−4.771631) + 0.999·(2.118104 + 6.0388·7.881896/9) = 0.999·7.406681 − 0.004772 = 7.394503
    QTest::newRow("right, missed five days later")
        << History{{0, 1, true}, {5, 2, false}} << 0.682598 << 7.394503 << 5.0;
    // Three hours later is the same day:
    // S' = S·e^(w17·(1 − 3 + w18))·S^(−w19) = 2.3065·e^(0.5425·(−1.9088))·2.3065^(−0.0658)
    //    = 2.3065·0.355040·0.946494 = 0.775084
    QTest::newRow("right, missed three hours later")
        << History{{0, 1, true}, {0.125, 2, false}} << 0.775084 << 7.394503 << 0.125;
    // Same day, good: S' = 0.212·e^(0.5425·0.0912)·0.212^(−0.0658) = 0.212·1.050720·1.107458 = 0.246689
    QTest::newRow("miss, right two hours later in another run")
        << History{{0, 1, false}, {2.0 / 24, 2, true}} << 0.246689 << 6.402115 << 2.0 / 24 + 0.246689;
    // Same day, good: e^(0.5425·0.0912)·2.3065^(−0.0658) = 1.050720·0.946494 = 0.994500, raised to
    // 1: a good answer never shortens the stability.
    QTest::newRow("right, right again four hours later")
        << History{{0, 1, true}, {4.0 / 24, 2, true}} << 2.3065 << 2.111214 << 4.0 / 24 + 2.3065;
    // The retry after a miss in the same run grades nothing: still the one miss.
    QTest::newRow("miss, retried right in the same run")
        << History{{0, 1, false}, {0.0001, 1, true}} << 0.212 << 6.4133 << 0.0;
}

void TestReviewSchedule::formulas()
{
    QFETCH(History, history);
    QFETCH(double, stability);
    QFETCH(double, difficulty);
    QFETCH(double, dueDay);

    const ReviewSchedule schedule;
    const ItemMemory memory = replay(schedule, history);
    QVERIFY2(std::fabs(memory.state.stability - stability) < 1e-5,
             qPrintable(QString::number(memory.state.stability, 'f', 6)));
    QVERIFY2(std::fabs(memory.state.difficulty - difficulty) < 1e-5,
             qPrintable(QString::number(memory.state.difficulty, 'f', 6)));
    const qint64 due = schedule.dueAt(memory);
    QVERIFY2(std::llabs(due - at(dueDay)) < 1000, qPrintable(QString::number(double(due - start) / 86.4e6, 'f', 6)));
}

// Due dates at other targets: I(r, S) = S/F·(r^(−1/w20) − 1).
//   I(0.8, 2.3065) = 2.3065/0.980346·(0.8^(−6.485084) − 1) = 2.352740·3.250790 = 7.648261
//   I(0.95, 2.3065) = 2.352740·(0.95^(−6.485084) − 1) = 2.352740·0.394647 = 0.928502
//   I(0.85, 1.886788) = 1.886788/0.980346·(0.85^(−6.485084) − 1) = 1.924613·1.868958 = 3.597021
void TestReviewSchedule::dueDates_data()
{
    QTest::addColumn<History>("history");
    QTest::addColumn<double>("target");
    QTest::addColumn<double>("dueDay");

    const History right{{0, 1, true}};
    QTest::newRow("one right answer, 80 %") << right << 0.8 << 7.648261;
    QTest::newRow("one right answer, 90 %") << right << 0.9 << 2.3065;
    QTest::newRow("one right answer, 95 %") << right << 0.95 << 0.928502;
    QTest::newRow("miss, right the next day, 85 %") << History{{0, 1, false}, {1, 2, true}} << 0.85 << 1 + 3.597021;
    QTest::newRow("one miss, 80 %") << History{{0, 1, false}} << 0.8 << 0.0;
    QTest::newRow("right, then a miss a week later, 95 %")
        << History{{0, 1, true}, {7, 2, false}} << 0.95 << 7.0;
}

void TestReviewSchedule::dueDates()
{
    QFETCH(History, history);
    QFETCH(double, target);
    QFETCH(double, dueDay);

    ReviewSchedule schedule(target);
    for (const Step& step : history)
        schedule.answer(kert1, step.run, step.right, at(step.day));
    const ItemMemory memory = schedule.memory(kert1);
    const qint64 due = at(dueDay);
    const qint64 minute = 60 * 1000;
    QVERIFY(std::llabs(schedule.dueAt(memory) - due) < 1000);
    if (dueDay > history.last().day)
        QVERIFY(!schedule.isDue(memory, due - minute));
    QVERIFY(schedule.isDue(memory, due + minute));
    QCOMPARE(schedule.dueCount(ItemKind::Noun, due + minute), 1);
    QCOMPARE(schedule.dueCount(ItemKind::Verb, due + minute), 0);

    // The next answer tells whether the item was due when it was given.
    ReviewSchedule late = schedule;
    QCOMPARE(late.answer(kert1, 99, true, due + minute).wasDue, true);
    if (dueDay > history.last().day)
        QCOMPARE(schedule.answer(kert1, 99, true, due - minute).wasDue, false);
}

// Items whose last answers were given at the same moment fall due in the
// order of their stability as the clock moves on, day by day, and the
// forecast made on the first day says how many fall due on each day.
void TestReviewSchedule::clockMovedForward()
{
    struct Item {
        RecordItem item;
        History history; // ends at day 30
    };
    const QList<Item> items = {
        {{ItemKind::Noun, 10, 2}, {{29, 1, true}, {30, 2, true}}},
        {{ItemKind::Verb, 3, 0}, {{30, 1, false}}},
        {{ItemKind::Noun, 44, 1}, {{10, 1, true}, {13, 2, true}, {30, 3, true}}},
        {{ItemKind::Sentence, 11, 3}, {{30, 1, true}}},
        {{ItemKind::Noun, 44, 3}, {{29, 1, false}, {30, 2, true}}},
        {{ItemKind::Verb, 40, 0}, {{0, 1, true}, {3, 2, true}, {20, 3, true}, {30, 4, true}}},
        {{ItemKind::Noun, 2, 1}, {{27, 1, true}, {30, 2, true}}},
        {{ItemKind::Sentence, 4, 1}, {{25, 1, true}, {28, 2, false}, {30, 3, true}}},
    };
    ReviewSchedule schedule;
    for (const Item& item : items) {
        for (const Step& step : item.history)
            schedule.answer(item.item, step.run, step.right, at(step.day));
    }
    QList<RecordItem> byStability;
    for (const Item& item : items)
        byStability.append(item.item);
    std::sort(byStability.begin(), byStability.end(), [&](const RecordItem& a, const RecordItem& b) {
        return schedule.memory(a).state.stability < schedule.memory(b).state.stability;
    });

    // Local midnights, as the forecast counts days.
    const QDate firstDay = QDateTime::fromMSecsSinceEpoch(at(30)).date();
    const auto midnightAfter = [&](int days) { return firstDay.addDays(days + 1).startOfDay().toMSecsSinceEpoch(); };
    const QList<int> forecast = schedule.forecast(at(30), 120);
    QCOMPARE(forecast.size(), 120);

    int dueSoFar = 0;
    int forecastSoFar = 0;
    for (int day = 0; day < 120; ++day) {
        const qint64 now = midnightAfter(day) - 1;
        QList<RecordItem> due;
        for (ItemKind kind : {ItemKind::Noun, ItemKind::Verb, ItemKind::Sentence})
            due += schedule.due(kind, now);
        // What was due stays due, and what falls due comes in the order of
        // the stabilities.
        QVERIFY(due.size() >= dueSoFar);
        const QList<RecordItem> expected = byStability.first(due.size());
        QCOMPARE(QSet<RecordItem>(due.cbegin(), due.cend()), QSet<RecordItem>(expected.cbegin(), expected.cend()));
        dueSoFar = int(due.size());
        forecastSoFar += forecast.at(day);
        QCOMPARE(forecastSoFar, dueSoFar);
    }
    QCOMPARE(dueSoFar, int(items.size()));
    // The items do fall due on different days.
    QVERIFY(std::count_if(forecast.cbegin(), forecast.cend(), [](int count) { return count > 0; }) >= 5);

    // Within a kind, most overdue first.
    const QList<RecordItem> nouns = schedule.due(ItemKind::Noun, midnightAfter(119));
    for (qsizetype i = 1; i < nouns.size(); ++i)
        QVERIFY(schedule.memory(nouns.at(i - 1)).state.stability <= schedule.memory(nouns.at(i)).state.stability);
    QCOMPARE(schedule.due(ItemKind::Noun, midnightAfter(119), 2), nouns.first(2));
}

QTEST_GUILESS_MAIN(TestReviewSchedule)
#include "tst_reviewschedule.moc"
