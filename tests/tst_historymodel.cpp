// The history window's model: local times looked up once a day yet right on
// the days the clocks change, the table's cells made when asked, and the
// chart of shares with at most a point per line for each pixel.

#include "progress/progresshistory.h"

#include <QDateTime>
#include <QSet>
#include <QTest>
#include <QTimeZone>

#include <time.h>

using namespace brelo;

namespace {

constexpr qint64 minute = 60 * 1000LL;
constexpr qint64 hour = 60 * minute;
constexpr qint64 day = 24 * hour;

qint64 utc(const char* when)
{
    return QDateTime::fromString(QString::fromLatin1(when), Qt::ISODate).toMSecsSinceEpoch();
}

// The system's zone for the test: a POSIX rule, so that no zone file is needed.
void useZone(const QByteArray& rule)
{
    qputenv("TZ", rule);
    tzset();
}

RecordedRun run(const QString& exercise, const QString& variant, qint64 startedAt, int share, bool finished = true)
{
    RecordedRun made;
    made.exercise = exercise;
    made.variant = variant;
    made.startedAt = startedAt;
    made.answers = 10;
    made.firstAttemptRight = share / 10;
    made.lastAnswerAt = startedAt + 5 * minute;
    made.endedAt = finished ? made.lastAnswerAt : -1;
    return made;
}

} // namespace

Q_DECLARE_METATYPE(brelo::RecordedRun)

class TestHistoryModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { useZone("UTC0"); }
    void localTimesAsTheSystemConvertsThem_data();
    void localTimesAsTheSystemConvertsThem();
    void localDaysBeginAtLocalMidnight();
    void tableCells_data();
    void tableCells();
    void chartOfFewRunsHasEveryRun();
    void chartOfManyRuns_data();
    void chartOfManyRuns();
};

void TestHistoryModel::localTimesAsTheSystemConvertsThem_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("Central Europe") << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3");
    QTest::newRow("US East") << QByteArray("EST5EDT,M3.2.0,M11.1.0");
    QTest::newRow("New Zealand, summer across the new year") << QByteArray("NZST-12NZDT,M9.5.0,M4.1.0/3");
    QTest::newRow("India, half an hour") << QByteArray("IST-5:30");
    QTest::newRow("UTC") << QByteArray("UTC0");
}

// Two years in steps that land on every time of day, the days the clocks
// change among them: every time is shown as the system's own conversion
// shows it.
void TestHistoryModel::localTimesAsTheSystemConvertsThem()
{
    QFETCH(QByteArray, zone);
    useZone(zone);
    const LocalTimes times;
    const qint64 from = utc("2025-12-30T00:00:00Z");
    for (qint64 at = from; at < from + 2 * 366 * day; at += 37 * minute + 13 * 1000) {
        const QString expected = QDateTime::fromMSecsSinceEpoch(at).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        if (times.text(at) != expected)
            QFAIL(qPrintable(QStringLiteral("%1 UTC: %2, the system says %3")
                                 .arg(QDateTime::fromMSecsSinceEpoch(at, QTimeZone::utc()).toString(Qt::ISODate),
                                      times.text(at), expected)));
    }
    // The hour the clocks go forward in Central Europe, before and after.
    if (zone.startsWith("CET")) {
        QCOMPARE(times.text(utc("2026-03-29T00:59:00Z")), QStringLiteral("2026-03-29 01:59"));
        QCOMPARE(times.text(utc("2026-03-29T01:00:00Z")), QStringLiteral("2026-03-29 03:00"));
    }
}

void TestHistoryModel::localDaysBeginAtLocalMidnight()
{
    useZone("CET-1CEST,M3.5.0,M10.5.0/3");
    const LocalTimes times;
    const qint64 july1 = QDate(2026, 7, 1).toJulianDay() - QDate(1970, 1, 1).toJulianDay();
    QCOMPARE(times.day(utc("2026-06-30T21:59:00Z")), july1 - 1);
    QCOMPARE(times.day(utc("2026-06-30T22:00:00Z")), july1);
    // Before 1970 too.
    QCOMPARE(times.day(utc("1969-12-31T23:30:00Z")), 0);
    QCOMPARE(times.day(utc("1969-12-31T22:30:00Z")), -1);
}

void TestHistoryModel::tableCells_data()
{
    QTest::addColumn<RecordedRun>("shown");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("dueSpoken");

    const qint64 at = utc("2026-12-23T14:05:00Z");
    RecordedRun story = run(QStringLiteral("4"), QStringLiteral("extended"), at, 80);
    QTest::newRow("story in the first person")
        << story << QStringList{"2026-12-23 14:05", "4", "first person", "80 %", "5 min 0 s", "finished", ""}
        << "none due";
    story.variant = QStringLiteral("standard");
    story.endedAt = -1;
    story.lastAnswerAt = at + 58 * 1000;
    QTest::newRow("story in the third person, left unfinished")
        << story << QStringList{"2026-12-23 14:05", "4", "third person", "80 %", "58 s", "not finished", ""}
        << "none due";
    RecordedRun review = run(QStringLiteral("4"), QStringLiteral("review"), at, 100);
    review.dueAsked = 9;
    review.dueRecalled = 7;
    QTest::newRow("story review with its due items")
        << review << QStringList{"2026-12-23 14:05", "4", "review", "100 %", "5 min 0 s", "finished", "7 of 9 (78 %)"}
        << "7 of 9 (78 %)";
    RecordedRun practice = run(QStringLiteral("1a-c"), QStringLiteral("practice"), at, 50);
    practice.endedAt = practice.lastAnswerAt = at + 3723 * 1000;
    QTest::newRow("practice of nouns over an hour")
        << practice << QStringList{"2026-12-23 14:05", "1a-c", "practice", "50 %", "1 h 2 min", "finished", ""}
        << "none due";
}

void TestHistoryModel::tableCells()
{
    QFETCH(RecordedRun, shown);
    QFETCH(QStringList, cells);
    QFETCH(QString, dueSpoken);

    // The run asked about, between an older and a newer one: newest first.
    const RecordedRun older = run(QStringLiteral("1a"), QStringLiteral("standard"), 0, 10);
    const RecordedRun newer = run(QStringLiteral("2"), QStringLiteral("extended"), shown.startedAt + day, 20);
    const RunTableModel table({older, shown, newer});
    QCOMPARE(table.rowCount(), 3);
    QCOMPARE(table.columnCount(), int(RunTableModel::ColumnCount));
    QCOMPARE(table.index(0, RunTableModel::Exercise).data().toString(), QStringLiteral("2"));
    QCOMPARE(table.index(2, RunTableModel::Exercise).data().toString(), QStringLiteral("1a"));
    QStringList row;
    for (int column = 0; column < table.columnCount(); ++column)
        row.append(table.index(1, column).data().toString());
    QCOMPARE(row, cells);
    QCOMPARE(table.index(1, RunTableModel::DueRecalled).data(Qt::AccessibleTextRole).toString(), dueSpoken);
}

// While the chart has room for every finished run, each is a point of its
// own, on the line of its exercise; unfinished runs are in the table only.
void TestHistoryModel::chartOfFewRunsHasEveryRun()
{
    const qint64 at = utc("2026-12-01T10:00:00Z");
    const ShareChart chart = shareChart({run("1a", "standard", at, 50), run("2", "standard", at + hour, 60),
                                         run("1a", "standard", at + 2 * hour, 70, false),
                                         run("1a-c", "practice", at + 3 * hour, 80), run("1a", "extended", at + day, 90),
                                         run("4", "review", at + 2 * day, 100)},
                                        5, LocalTimes());
    QCOMPARE(chart.daysPerPoint, 0);
    QStringList names;
    for (const ChartLine& line : chart.lines)
        names.append(line.name);
    QCOMPARE(names, (QStringList{"1a", "2", "practice: nouns", "review: story"}));
    QCOMPARE(chart.lines.at(0).points,
             (QList<QPointF>{QPointF(double(at), 50), QPointF(double(at + day), 90)}));
    QCOMPARE(chart.first, at);
    QCOMPARE(chart.last, at + 2 * day);
    QCOMPARE(shareChartTitle(chart), QStringLiteral("Items right at the first attempt, per finished run"));
    QCOMPARE(shareChartTitle(shareChart({}, 5, LocalTimes())), QStringLiteral("No finished run is recorded yet."));
}

void TestHistoryModel::chartOfManyRuns_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("runsPerDay");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("daysPerPoint");
    QTest::addColumn<QString>("title");

    QTest::newRow("three days of many runs") << 3 << 47 << 100 << 1
                                             << "Items right at the first attempt, mean of the finished runs of each day";
    QTest::newRow("more days than pixels") << 1000 << 2 << 300 << 4
                                           << "Items right at the first attempt, mean of the finished runs of every 4 days";
    QTest::newRow("as many days as pixels") << 300 << 2 << 300 << 1
                                            << "Items right at the first attempt, mean of the finished runs of each day";
}

// Beyond one point per pixel, a point is the mean of a line's runs of a
// local day or span of days: no line has more points than pixels, and none
// two of one day.
void TestHistoryModel::chartOfManyRuns()
{
    QFETCH(int, days);
    QFETCH(int, runsPerDay);
    QFETCH(int, pixels);
    QFETCH(int, daysPerPoint);
    QFETCH(QString, title);

    useZone("CET-1CEST,M3.5.0,M10.5.0/3");
    const LocalTimes times;
    // Each local day: 1a from 00:30 to 23:30 local time, shares going up
    // through the day, and one run of 2 at 12:00 local time.
    QList<RecordedRun> runs;
    for (int d = 0; d < days; ++d) {
        const qint64 midnight = QDateTime(QDate(2026, 1, 1).addDays(d), QTime(0, 0)).toMSecsSinceEpoch();
        for (int k = 0; k < runsPerDay; ++k) {
            const qint64 at = midnight + 30 * minute + k * (23 * hour) / std::max(runsPerDay - 1, 1);
            runs.append(run("1a", "standard", at, 10 * (k % 11)));
        }
        runs.append(run("2", "standard", midnight + 12 * hour, 70));
    }
    const ShareChart chart = shareChart(runs, pixels, times);
    QCOMPARE(chart.daysPerPoint, daysPerPoint);
    QCOMPARE(shareChartTitle(chart), title);
    QCOMPARE(chart.lines.size(), 2);
    for (const ChartLine& line : chart.lines) {
        QVERIFY2(line.points.size() <= pixels, qPrintable(QString::number(line.points.size())));
        QCOMPARE(line.points.size(), (days + daysPerPoint - 1) / daysPerPoint);
        QSet<qint64> pointDays;
        for (const QPointF& point : line.points)
            pointDays.insert(times.day(qint64(point.x())));
        QCOMPARE(pointDays.size(), line.points.size());
    }
    // A day's point is at the mean of its runs: 1a's first day from 00:30 to
    // 23:30, its mean share that of its runs.
    if (daysPerPoint == 1) {
        double sum = 0;
        for (int k = 0; k < runsPerDay; ++k)
            sum += 10 * (k % 11);
        const QPointF first = chart.lines.at(0).points.at(0);
        QCOMPARE(first.y(), sum / runsPerDay);
        QCOMPARE(times.text(qint64(first.x())), QStringLiteral("2026-01-01 12:00"));
        QCOMPARE(chart.lines.at(1).points.at(0).y(), 70.0);
    }
}

QTEST_GUILESS_MAIN(TestHistoryModel)

#include "tst_historymodel.moc"
