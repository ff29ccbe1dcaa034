// The memory model and the review schedule: the model's formulas against
// values worked out by hand from them, the due dates of answer histories in
// the learner's whole days (which begin at 4:00 local time), and a clock
// moved forward day by day. Every time and time zone is given; no test
// reads the system clock.

#include "progress/memorymodel.h"
#include "progress/reviewschedule.h"

#include <QDateTime>
#include <QSet>
#include <QTest>
#include <QTimeZone>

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
constexpr qint64 hour = 3600 * 1000LL;

qint64 at(double day)
{
    return start + qint64(std::llround(day * double(ReviewSchedule::dayMs)));
}

// The start of the learner's day `days` after the first, 4:00 UTC.
qint64 dayStart(int days)
{
    return start - 6 * hour + days * ReviewSchedule::dayMs;
}

// Schedules count the learner's days in UTC here, unless a test names a
// zone.
ReviewSchedule utcSchedule(double target = defaultTargetRecall)
{
    return ReviewSchedule(target, MemoryModel(), LearnerDays(QTimeZone::utc()));
}

// The due time a table names: the start of a learner's day, or, for -1,
// the answer that graded the item last (a miss is due at once).
qint64 dueTime(int dueDay, const QList<struct Step>& history);

ItemMemory replay(const ReviewSchedule& schedule, const History& history)
{
    ItemMemory memory;
    for (const Step& step : history)
        memory = schedule.next(memory, step.run, step.right, at(step.day));
    return memory;
}

qint64 dueTime(int dueDay, const History& history)
{
    if (dueDay >= 0)
        return dayStart(dueDay);
    // The first answer of the last run graded it.
    const auto graded = std::find_if(history.cbegin(), history.cend(),
                                     [&history](const Step& step) { return step.run == history.last().run; });
    return at(graded->day);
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
    void learnerDays_data();
    void learnerDays();
    void sameLearnerDay_data();
    void sameLearnerDay();
    void intervalsGrowAtEveryReview();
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
// At a target of 90 % the recall falls to the target after S days: an item
// is due on the learner's day of its last answer plus S rounded to whole
// days, at least one, from 4:00 (here UTC) on.
void TestReviewSchedule::formulas_data()
{
    QTest::addColumn<History>("history");
    QTest::addColumn<double>("stability");
    QTest::addColumn<double>("difficulty");
    QTest::addColumn<int>("dueDay");

    // S0(3) = w2; D0(3).
    QTest::newRow("one right answer") << History{{0, 1, true}} << 2.3065 << 2.118104 << 2;
    // S0(1) = w0; D0(1); a miss is due at once.
    QTest::newRow("one miss") << History{{0, 1, false}} << 0.212 << 6.4133 << -1;
    // R = (1 + 0.980346·3/2.3065)^(−0.1542) = 2.275109^(−0.1542) = 0.880948
    // S' = 2.3065·(e^1.8722·(11 − 2.118104)·2.3065^(−0.1666)·(e^(0.796·0.119052) − 1) + 1)
    //    = 2.3065·(6.502586·8.881896·0.870025·0.099401 + 1) = 2.3065·5.994756 = 13.826904
    // D' = 0.001·(−4.771631) + 0.999·2.118104 = 2.111214
    QTest::newRow("right, right three days later")
        << History{{0, 1, true}, {3, 2, true}} << 13.826904 << 2.111214 << 3 + 14;
    // R = (1 + 0.980346/0.212)^(−0.1542) = 5.624276^(−0.1542) = 0.766196
    // S' = 0.212·(6.502586·(11 − 6.4133)·0.212^(−0.1666)·(e^(0.796·0.233804) − 1) + 1)
    //    = 0.212·(6.502586·4.5867·1.294889·0.204553 + 1) = 0.212·8.899942 = 1.886788
    // D' = 0.001·(−4.771631) + 0.999·6.4133 = 6.402115
    QTest::newRow("miss, right the next day")
        << History{{0, 1, false}, {1, 2, true}} << 1.886788 << 6.402115 << 1 + 2;
    // R = (1 + 0.980346·5/2.3065)^(−0.1542) = 3.125182^(−0.1542) = 0.838861
    // S' = w11·D^(−w12)·((S + 1)^w13 − 1)·e^(w14·(1 − R))
    //    = 1.4835·2.118104^(−0.0614)·(3.3065^0.2629 − 1)·e^(1.6483·0.161139)
    //    = 1.4835·0.954964·0.369437·1.304219 = 0.682598,
    //    below the bound S/e^(w17·w18) = 2.3065/1.050720 = 2.195161
    // D' = 0.001·(−4.771631) + 0.999·(2.118104 + 6.0388·7.881896/9) = 0.999·7.406681 − 0.004772 = 7.394503
    QTest::newRow("right, missed five days later")
        << History{{0, 1, true}, {5, 2, false}} << 0.682598 << 7.394503 << -1;
    // Three hours later is the same day:
    // S' = S·e^(w17·(1 − 3 + w18))·S^(−w19) = 2.3065·e^(0.5425·(−1.9088))·2.3065^(−0.0658)
    //    = 2.3065·0.355040·0.946494 = 0.775084
    QTest::newRow("right, missed three hours later")
        << History{{0, 1, true}, {0.125, 2, false}} << 0.775084 << 7.394503 << -1;
    // Same day, good: S' = 0.212·e^(0.5425·0.0912)·0.212^(−0.0658) = 0.212·1.050720·1.107458 = 0.246689;
    // under a day, so the next day.
    QTest::newRow("miss, right two hours later in another run")
        << History{{0, 1, false}, {2.0 / 24, 2, true}} << 0.246689 << 6.402115 << 1;
    // Same day, good: e^(0.5425·0.0912)·2.3065^(−0.0658) = 1.050720·0.946494 = 0.994500, raised to
    // 1: a good answer never shortens the stability.
    QTest::newRow("right, right again four hours later")
        << History{{0, 1, true}, {4.0 / 24, 2, true}} << 2.3065 << 2.111214 << 2;
    // The retry after a miss in the same run grades nothing: still the one miss.
    QTest::newRow("miss, retried right in the same run")
        << History{{0, 1, false}, {0.0001, 1, true}} << 0.212 << 6.4133 << -1;
}

void TestReviewSchedule::formulas()
{
    QFETCH(History, history);
    QFETCH(double, stability);
    QFETCH(double, difficulty);
    QFETCH(int, dueDay);

    const ReviewSchedule schedule = utcSchedule();
    const ItemMemory memory = replay(schedule, history);
    QVERIFY2(std::fabs(memory.state.stability - stability) < 1e-5,
             qPrintable(QString::number(memory.state.stability, 'f', 6)));
    QVERIFY2(std::fabs(memory.state.difficulty - difficulty) < 1e-5,
             qPrintable(QString::number(memory.state.difficulty, 'f', 6)));
    const qint64 due = schedule.dueAt(memory);
    QVERIFY2(due == dueTime(dueDay, history), qPrintable(QString::number(double(due - start) / 86.4e6, 'f', 6)));
}

// Due dates at other targets: I(r, S) = S/F·(r^(−1/w20) − 1), rounded to
// whole days, at least one.
//   I(0.8, 2.3065) = 2.3065/0.980346·(0.8^(−6.485084) − 1) = 2.352740·3.250790 = 7.648261: 8 days
//   I(0.95, 2.3065) = 2.352740·(0.95^(−6.485084) − 1) = 2.352740·0.394647 = 0.928502: 1 day
//   I(0.85, 1.886788) = 1.886788/0.980346·(0.85^(−6.485084) − 1) = 1.924613·1.868958 = 3.597021: 4 days
void TestReviewSchedule::dueDates_data()
{
    QTest::addColumn<History>("history");
    QTest::addColumn<double>("target");
    QTest::addColumn<int>("dueDay");

    const History right{{0, 1, true}};
    QTest::newRow("one right answer, 80 %") << right << 0.8 << 8;
    QTest::newRow("one right answer, 90 %") << right << 0.9 << 2;
    QTest::newRow("one right answer, 95 %") << right << 0.95 << 1;
    QTest::newRow("miss, right the next day, 85 %") << History{{0, 1, false}, {1, 2, true}} << 0.85 << 1 + 4;
    QTest::newRow("one miss, 80 %") << History{{0, 1, false}} << 0.8 << -1;
    QTest::newRow("right, then a miss a week later, 95 %") << History{{0, 1, true}, {7, 2, false}} << 0.95 << -1;
    // Answered at 3:00, before the learner's day begins: it belongs to the
    // day before, and its interval counts from there.
    QTest::newRow("one right answer at 3:00, 90 %") << History{{17.0 / 24, 1, true}} << 0.9 << 2;
}

void TestReviewSchedule::dueDates()
{
    QFETCH(History, history);
    QFETCH(double, target);
    QFETCH(int, dueDay);

    ReviewSchedule schedule = utcSchedule(target);
    for (const Step& step : history)
        schedule.answer(kert1, step.run, step.right, at(step.day));
    const ItemMemory memory = schedule.memory(kert1);
    const qint64 due = dueTime(dueDay, history);
    const qint64 minute = 60 * 1000;
    QCOMPARE(schedule.dueAt(memory), due);
    if (dueDay >= 0)
        QVERIFY(!schedule.isDue(memory, due - minute));
    QVERIFY(schedule.isDue(memory, due + minute));
    QCOMPARE(schedule.dueCount(ItemKind::Noun, due + minute), 1);
    QCOMPARE(schedule.dueCount(ItemKind::Verb, due + minute), 0);

    // The next answer tells whether the item was due when it was given.
    ReviewSchedule late = schedule;
    QCOMPARE(late.answer(kert1, 99, true, due + minute).wasDue, true);
    if (dueDay >= 0)
        QCOMPARE(schedule.answer(kert1, 99, true, due - minute).wasDue, false);
}

// A learner's day begins at 4:00 local time, also on the days the clocks
// change.
void TestReviewSchedule::learnerDays_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("moment"); // in the zone's local time
    QTest::addColumn<QDate>("day");

    const QTimeZone budapest("Europe/Budapest");
    QTest::newRow("UTC, 3:59 is the day before") << QByteArray("UTC") << QDateTime(QDate(2026, 3, 2), QTime(3, 59), QTimeZone::utc()) << QDate(2026, 3, 1);
    QTest::newRow("UTC, 4:00 is the day") << QByteArray("UTC") << QDateTime(QDate(2026, 3, 2), QTime(4, 0), QTimeZone::utc()) << QDate(2026, 3, 2);
    QTest::newRow("UTC, 23:59") << QByteArray("UTC") << QDateTime(QDate(2026, 3, 2), QTime(23, 59), QTimeZone::utc()) << QDate(2026, 3, 2);
    QTest::newRow("Budapest, winter, 3:30") << QByteArray("Europe/Budapest") << QDateTime(QDate(2026, 1, 10), QTime(3, 30), budapest) << QDate(2026, 1, 9);
    QTest::newRow("Budapest, the clocks go forward, 3:30") << QByteArray("Europe/Budapest") << QDateTime(QDate(2026, 3, 29), QTime(3, 30), budapest) << QDate(2026, 3, 28);
    QTest::newRow("Budapest, the clocks go forward, 4:00") << QByteArray("Europe/Budapest") << QDateTime(QDate(2026, 3, 29), QTime(4, 0), budapest) << QDate(2026, 3, 29);
    QTest::newRow("Budapest, the clocks go back, 3:59") << QByteArray("Europe/Budapest") << QDateTime(QDate(2026, 10, 25), QTime(3, 59), budapest) << QDate(2026, 10, 24);
    QTest::newRow("Budapest, summer, 4:00") << QByteArray("Europe/Budapest") << QDateTime(QDate(2026, 7, 1), QTime(4, 0), budapest) << QDate(2026, 7, 1);
}

void TestReviewSchedule::learnerDays()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, moment);
    QFETCH(QDate, day);
    const QTimeZone timeZone(zone);
    QVERIFY(timeZone.isValid());
    const LearnerDays days(timeZone);
    const qint64 learnerDay = days.day(moment.toMSecsSinceEpoch());
    QCOMPARE(QDate::fromJulianDay(learnerDay), day);
    // The day begins at 4:00 of its date, in the local time of that date.
    QCOMPARE(days.start(learnerDay), QDateTime(day, QTime(4, 0), timeZone).toMSecsSinceEpoch());
    QCOMPARE(days.day(days.start(learnerDay)), learnerDay);
    QCOMPARE(days.day(days.start(learnerDay) - 1), learnerDay - 1);
}

// The model's same-day rule takes two answers of one learner's day,
// whatever the calendar says, and only those.
void TestReviewSchedule::sameLearnerDay_data()
{
    QTest::addColumn<double>("first");  // hours after the start's midnight, UTC
    QTest::addColumn<double>("second");
    QTest::addColumn<bool>("sameDay");
    QTest::newRow("23:00 and 1:00 the night after") << 23.0 << 25.0 << true;
    QTest::newRow("5:00 and 3:00 the next morning") << 5.0 << 27.0 << true;
    QTest::newRow("3:00 and 5:00") << 3.0 << 5.0 << false;
    QTest::newRow("23:00 and 23:00 the next evening") << 23.0 << 47.0 << false;
}

void TestReviewSchedule::sameLearnerDay()
{
    QFETCH(double, first);
    QFETCH(double, second);
    QFETCH(bool, sameDay);
    const ReviewSchedule schedule = utcSchedule();
    const qint64 midnight = start - 10 * hour;
    ItemMemory memory = schedule.next({}, 1, true, midnight + qint64(first * hour));
    const MemoryState before = memory.state;
    memory = schedule.next(memory, 2, true, midnight + qint64(second * hour));
    const MemoryModel model;
    const MemoryState expected = sameDay ? model.next(before, Grade::Good, 0) : model.next(before, Grade::Good, 1);
    QCOMPARE(memory.state, expected);
}

// At a target of 95 % an item answered right every 23 hours has a longer
// interval after every review: each answer is on the next learner's day,
// so none counts as the same day. Every interval is a whole number of days,
// at least one, and ends at the start of a day.
void TestReviewSchedule::intervalsGrowAtEveryReview()
{
    const ReviewSchedule schedule = utcSchedule(0.95);
    const qint64 firstAnswer = start + 4 * hour; // 14:00
    ItemMemory memory;
    qint64 lastInterval = 0;
    for (int review = 0; review < 10; ++review) {
        const qint64 answeredAt = firstAnswer + review * 23 * hour;
        memory = schedule.next(memory, review + 1, true, answeredAt);
        const qint64 dayBegan = schedule.days().start(schedule.days().day(answeredAt));
        const qint64 interval = schedule.dueAt(memory) - dayBegan;
        QVERIFY2(interval % ReviewSchedule::dayMs == 0 && interval >= ReviewSchedule::dayMs,
                 qPrintable(QString::number(interval)));
        if (review > 0)
            QVERIFY2(interval > lastInterval, qPrintable(QStringLiteral("review %1: %2 days after %3")
                                                             .arg(review)
                                                             .arg(interval / ReviewSchedule::dayMs)
                                                             .arg(lastInterval / ReviewSchedule::dayMs)));
        lastInterval = interval;
    }
    // A long run of misses never brings a right answer's interval under a
    // day.
    for (int miss = 0; miss < 30; ++miss)
        memory = schedule.next(memory, 100 + miss, false, firstAnswer + (10 + miss) * ReviewSchedule::dayMs);
    const qint64 answeredAt = firstAnswer + 41 * ReviewSchedule::dayMs;
    memory = schedule.next(memory, 200, true, answeredAt);
    QVERIFY2(schedule.model().daysUntilRecall(0.95, memory.state.stability) < 0.5,
             qPrintable(QString::number(memory.state.stability)));
    QCOMPARE(schedule.dueAt(memory), dayStart(41 + 1));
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
    ReviewSchedule schedule = utcSchedule();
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

    // The ends of the learner's days, as the forecast counts them.
    const qint64 firstDay = schedule.days().day(at(30));
    const auto midnightAfter = [&](int days) { return schedule.days().start(firstDay + days + 1); };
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
