#pragma once

#include "progress/learningrecord.h"
#include "progress/rulehistory.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

// The history of the learning record as the history window shows it: every
// text and every point of it made here, so that the window only lays it out.
// Nothing is made ahead for every run: the table's cells are made when the
// view asks for them, and the chart has at most a point per line for each
// pixel it has, so that a record of any size opens at once.
namespace brelo {

// One bar of the forecast: the items that fall due on a day.
struct ForecastDay {
    QDate day;
    QString date; // "Thursday, 24 December 2026"
    int items = 0;
};

struct ProgressHistory {
    QList<RecordedRun> runs;     // in the order they were recorded
    QStringList missedMost;      // "tükör (my): my mirror, 5 times", most missed first
    QList<ForecastDay> forecast; // today first; today's bar counts what is due already
    QList<HistoryRule> rules;    // every rule of the lesson; none while the mastery is not known
};

// How many days the forecast shows.
inline constexpr int forecastDays = 30;

// How many of the items missed most the history lists.
inline constexpr int historyMissedItems = 10;

class LessonCatalogue;

// The history of `runs` and of the items `missed` most, named as `lesson`
// names them.
ProgressHistory buildHistory(QList<RecordedRun> runs, const QList<MissedItem>& missed, const LessonCatalogue& lesson);
// The forecast of `dueByDay`, the items falling due on each day from `today`.
QList<ForecastDay> buildForecast(const QList<int>& dueByDay, const QDate& today);

// The share of a run that the history shows, in whole percent: right at the
// first attempt, as the record gives it.
int runShare(const RecordedRun& run);
// The line of the chart a run belongs to: "1a", ..., "4", "practice: nouns",
// "review: story".
QString runSeries(const RecordedRun& run);

// The record's times (milliseconds since the epoch, UTC) in the system's
// time zone, as it is when the LocalTimes is made. The offset is looked up
// once per day: a day with the same
// offset at its first and its last millisecond has it all day; only a day
// on which the clocks change is converted moment by moment.
class LocalTimes {
public:
    LocalTimes();
    // The local wall-clock time of `utcMs`, as milliseconds since the
    // epoch of the local calendar.
    qint64 local(qint64 utcMs) const;
    // "2026-12-23 14:05".
    QString text(qint64 utcMs) const;
    // The local day of `utcMs`, counted from the epoch.
    qint64 day(qint64 utcMs) const;

private:
    static constexpr int changesThatDay = 1 << 30; // no offset: the clocks change
    mutable QHash<qint64, int> offsets_; // UTC day → offset in seconds
};

// The runs as the history window's table shows them, newest first, one
// column per Column. Each cell is made when the view asks for it.
class RunTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Date, Exercise, Variant, Share, Time, Finished, DueRecalled, ColumnCount };

    explicit RunTableModel(QList<RecordedRun> runs, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // Qt::DisplayRole, and Qt::AccessibleTextRole, which says "none due"
    // where the column of due items is empty.
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<RecordedRun> runs_;
    LocalTimes times_;
};

// One line of the chart of shares: x is the time (milliseconds since the
// epoch, UTC), y the share in percent.
struct ChartLine {
    QString name;
    QList<QPointF> points; // in the order of the runs
};

struct ShareChart {
    QList<ChartLine> lines; // in the order the series are first met
    // Days whose finished runs make one point: 0 while every finished run
    // is a point of its own.
    int daysPerPoint = 0;
    // The earliest and the latest time of a point; 0 and 0 without points.
    qint64 first = 0, last = 0;
};

// The chart of the shares of the finished runs, one line per series (runs
// left unfinished are in the table only). While there are no more finished
// runs than `pixels` (the chart's width), every run is a point. Beyond that
// a point stands for the runs of a line on one local day (or, when there are
// more days than pixels, on a span of as many whole days as needed to have
// no more points than pixels), at their mean time with their mean share.
ShareChart shareChart(const QList<RecordedRun>& runs, int pixels, const LocalTimes& times);
// The chart's title.
QString shareChartTitle(const ShareChart& chart);

} // namespace brelo
