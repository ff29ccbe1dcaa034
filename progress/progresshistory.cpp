/*
 * Turns recorded runs into what the history shows: the cells of a table, the points of a chart and
 * the labels of a forecast. Start times shown in the table or grouped by day go through
 * LocalTimes, which shifts UTC to local wall-clock time and remembers the offset per UTC day.
 * shareChart goes over the runs twice, first to count the finished ones and choose how many days
 * make a point, then to fill the lines that runSeries names; shareChartTitle reads that choice
 * back from the chart.
 */
#include "progress/progresshistory.h"

#include "kit/durationtext.h"
#include "progress/lessoncatalogue.h"

#include <QDateTime>
#include <QLocale>
#include <QMap>
#include <QTimeZone>

#include <algorithm>

#include <time.h>

namespace brelo {

namespace {

constexpr qint64 dayMs = 24 * 3600 * 1000LL;

// Rounds down where plain division rounds towards zero, so times before 1970 land in the right
// day: -1 ms divided by dayMs gives 0 with remainder -1, hence day -1. The divisor must be
// positive.
qint64 floorDiv(qint64 value, qint64 divisor)
{
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

// The offset from UTC of the system's zone at `utcMs`, in seconds, as the
// system's own conversion gives it (QDateTime's local time asks the system
// to read its zone again first, every time).
int zoneOffset(qint64 utcMs)
{
    const time_t seconds = time_t(floorDiv(utcMs, 1000));
    tm parts{};
    // localtime_r need not read the zone itself, which is why the LocalTimes constructor calls
    // tzset() first. A failed conversion counts as UTC.
    return localtime_r(&seconds, &parts) ? int(parts.tm_gmtoff) : 0;
}

QString variantText(const RecordedRun& run)
{
    if (run.variant == QLatin1String("rule"))
        return QStringLiteral("rule practice");
    // Without the test for a review, a review of exercise 4 would read "third person".
    if (run.exercise == QLatin1String("4") && run.variant != QLatin1String("review"))
        return run.variant == QLatin1String("extended") ? QStringLiteral("first person")
                                                        : QStringLiteral("third person");
    return run.variant;
}

QString dueRecalledText(const RecordedRun& run)
{
    // The empty text also tells data() that nothing was due.
    if (run.dueAsked <= 0)
        return QString();
    return QStringLiteral("%1 of %2 (%3 %)")
        .arg(run.dueRecalled)
        .arg(run.dueAsked)
        .arg(run.duePercent());
}

} // namespace

int runShare(const RecordedRun& run)
{
    return run.percent();
}

QString runSeries(const RecordedRun& run)
{
    // Other variants share one line per exercise, so both persons of exercise 4 are on line "4". A
    // review of exercise 2 becomes "review: verbs".
    if (run.variant != QLatin1String("practice") && run.variant != QLatin1String("review")
        && run.variant != QLatin1String("rule"))
        return run.exercise;
    const QString what = run.exercise == QLatin1String("4")   ? QStringLiteral("story")
                         : run.exercise == QLatin1String("2") ? QStringLiteral("verbs")
                                                              : QStringLiteral("nouns");
    return variantText(run) + QStringLiteral(": ") + what;
}

ProgressHistory buildHistory(QList<RecordedRun> runs, const QList<MissedItem>& missed, const LessonCatalogue& lesson)
{
    ProgressHistory history;
    history.runs = std::move(runs);
    for (const MissedItem& item : missed) {
        const QString meaning = lesson.meaning(item.item);
        // One arg() call with all the texts fills the places in a single pass, so a "%1" inside a
        // name or meaning stays as it is. An item without a meaning loses the comma too.
        history.missedMost.append(QStringLiteral("%1: %2%3 %4")
                                      .arg(lesson.name(item.item),
                                           meaning.isEmpty() ? QString() : meaning + QStringLiteral(", "),
                                           QString::number(item.count),
                                           item.count == 1 ? QStringLiteral("time") : QStringLiteral("times")));
    }
    // The forecast and the rules are still empty here; the caller fills them in.
    return history;
}

QList<ForecastDay> buildForecast(const QList<int>& dueByDay, const QDate& today)
{
    // A fixed locale keeps the day and month names English whatever the system's language.
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    QList<ForecastDay> days;
    days.reserve(dueByDay.size());
    for (qsizetype i = 0; i < dueByDay.size(); ++i) {
        const QDate day = today.addDays(i);
        days.append({day, english.toString(day, QStringLiteral("dddd, d MMMM yyyy")), dueByDay.at(i)});
    }
    return days;
}

// ---------------------------------------------------------------------------
// Local times

LocalTimes::LocalTimes()
{
    // The zone as it is now, read once.
    tzset();
}

// The cache is filled from const methods, so one LocalTimes must not be used by two threads at
// once.
qint64 LocalTimes::local(qint64 utcMs) const
{
    const qint64 utcDay = floorDiv(utcMs, dayMs);
    auto found = offsets_.constFind(utcDay);
    if (found == offsets_.constEnd()) {
        const int atStart = zoneOffset(utcDay * dayMs);
        const int atEnd = zoneOffset(utcDay * dayMs + dayMs - 1);
        found = offsets_.insert(utcDay, atStart == atEnd ? atStart : changesThatDay);
    }
    // The marker is no real offset and must not reach the sum below; on such a day each moment is
    // converted by itself.
    const int offset = *found == changesThatDay ? zoneOffset(utcMs) : *found;
    return utcMs + offset * 1000LL;
}

QString LocalTimes::text(qint64 utcMs) const
{
    // The value is already shifted to local time; naming UTC here keeps Qt from shifting it a
    // second time.
    return QDateTime::fromMSecsSinceEpoch(local(utcMs), QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

qint64 LocalTimes::day(qint64 utcMs) const
{
    // With an offset of 3600 s, 23:00 UTC on day 0 is local midnight, so the result is day 1.
    return floorDiv(local(utcMs), dayMs);
}

// ---------------------------------------------------------------------------
// The table of runs

RunTableModel::RunTableModel(QList<RecordedRun> runs, QObject* parent)
    : QAbstractTableModel(parent)
    , runs_(std::move(runs))
{
}

int RunTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(runs_.size());
}

int RunTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RunTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= runs_.size() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return QVariant();
    // Runs are stored oldest first: of five runs, row 0 shows index 4 and row 4 shows index 0.
    const RecordedRun& run = runs_.at(runs_.size() - 1 - index.row());
    switch (Column(index.column())) {
    case Date:
        return times_.text(run.startedAt);
    case Exercise:
        return run.exercise;
    case Variant:
        return variantText(run);
    case Share:
        return QStringLiteral("%1 %").arg(runShare(run));
    case Time:
        return durationText(run.durationMs());
    case Finished:
        return run.finished() ? QStringLiteral("finished") : QStringLiteral("not finished");
    case DueRecalled: {
        const QString text = dueRecalledText(run);
        return text.isEmpty() && role == Qt::AccessibleTextRole ? QStringLiteral("none due") : text;
    }
    case ColumnCount:
        break;
    }
    return QVariant();
}

QVariant RunTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The order must match the Column enum, since the section is the index.
    static const char* const names[] = {"Date",     "Exercise", "Variant", "Right at the first attempt", "Time",
                                        "Finished", "Due items recalled"};
    return QString::fromLatin1(names[section]);
}

// ---------------------------------------------------------------------------
// The chart of shares

ShareChart shareChart(const QList<RecordedRun>& runs, int pixels, const LocalTimes& times)
{
    ShareChart chart;
    qsizetype finished = 0;
    qint64 firstDay = 0, lastDay = 0;
    for (const RecordedRun& run : runs) {
        if (!run.finished())
            continue;
        const qint64 day = times.day(run.startedAt);
        firstDay = finished == 0 ? day : std::min(firstDay, day);
        lastDay = finished == 0 ? day : std::max(lastDay, day);
        ++finished;
    }
    // A chart not laid out yet may have no width; at least 1 keeps the division below valid.
    const int width = std::max(pixels, 1);
    // This rounds up the number of days divided by the width: 800 days on 300 pixels give (799 +
    // 300) / 300 = 3 days per point, so at most 267 spans.
    if (finished > width)
        chart.daysPerPoint = int(std::max<qint64>(1, (lastDay - firstDay + width) / width));

    // The points of each line, and while they are made, the sums of the
    // span of days each line is at.
    struct Span {
        // Real buckets start at 0, so -1 never matches one and a line's first run always opens a
        // new span.
        qint64 bucket = -1;
        double time = 0, share = 0;
        int runs = 0;
    };
    QMap<QString, qsizetype> lineOf;
    QList<Span> spans;
    auto close = [&](qsizetype line) {
        Span& span = spans[line];
        // A span without runs adds no point, which also avoids dividing by zero.
        if (span.runs > 0)
            chart.lines[line].points.append(QPointF(span.time / span.runs, span.share / span.runs));
        span = Span();
    };
    for (const RecordedRun& run : runs) {
        if (!run.finished())
            continue;
        const QString series = runSeries(run);
        auto found = lineOf.constFind(series);
        if (found == lineOf.constEnd()) {
            // The value is an index into both chart.lines and spans, which must grow together.
            found = lineOf.insert(series, chart.lines.size());
            chart.lines.append({series, {}});
            spans.append(Span());
        }
        const qsizetype line = *found;
        if (chart.daysPerPoint == 0) {
            chart.lines[line].points.append(QPointF(double(run.startedAt), runShare(run)));
            continue;
        }
        // The runs are in the order they were recorded, which a clock put
        // back makes another order than their times: a span goes on only
        // while its runs follow each other.
        const qint64 bucket = (times.day(run.startedAt) - firstDay) / chart.daysPerPoint;
        if (spans[line].bucket != bucket)
            close(line);
        Span& span = spans[line];
        span.bucket = bucket;
        span.time += double(run.startedAt);
        span.share += runShare(run);
        ++span.runs;
    }
    // The last span of each line is still open. When every run is its own point, the spans are
    // empty and this adds nothing.
    for (qsizetype line = 0; line < spans.size(); ++line)
        close(line);

    // Until a first point is seen, the initial zeros must not take part in the minimum and
    // maximum.
    bool any = false;
    for (const ChartLine& line : chart.lines) {
        for (const QPointF& point : line.points) {
            const qint64 at = qint64(point.x());
            chart.first = any ? std::min(chart.first, at) : at;
            chart.last = any ? std::max(chart.last, at) : at;
            any = true;
        }
    }
    return chart;
}

QString shareChartTitle(const ShareChart& chart)
{
    // shareChart makes a line only for a finished run, so no lines means no finished runs.
    if (chart.lines.isEmpty())
        return QStringLiteral("No finished run is recorded yet.");
    if (chart.daysPerPoint == 0)
        return QStringLiteral("Items right at the first attempt, per finished run");
    if (chart.daysPerPoint == 1)
        return QStringLiteral("Items right at the first attempt, mean of the finished runs of each day");
    return QStringLiteral("Items right at the first attempt, mean of the finished runs of every %1 days")
        .arg(chart.daysPerPoint);
}

} // namespace brelo
