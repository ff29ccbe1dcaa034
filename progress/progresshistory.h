#pragma once

#include "progress/learningrecord.h"
#include "progress/rulehistory.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The history of the learning record as the history window shows it: every
// text made here, so that the window only lays it out.
namespace brelo {

struct HistoryRun {
    qint64 startedAt = 0; // milliseconds since the epoch, for the chart's time axis
    QString date;         // local time, "2026-12-23 14:05"
    QString exercise;     // "1a", ..., "4"
    QString variant;      // "standard", "extended", "practice", "review"; for 4 "third person" or "first person"
    int percent = 0;      // right at the first attempt
    QString time;         // "4 min 12 s"
    bool finished = false;
    QString series;       // the line of the chart the run belongs to ("1a", ..., "practice: nouns", "review: story")
    QString dueRecalled;  // "7 of 9 (78 %)" of the items due when asked; "" when it asked none
};

// One bar of the forecast: the items that fall due on a day.
struct ForecastDay {
    QDate day;
    QString date; // "Thursday, 24 December 2026"
    int items = 0;
};

struct ProgressHistory {
    QList<HistoryRun> runs;  // oldest first
    QStringList missedMost;  // "tükör (my): my mirror, 5 times", most missed first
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
ProgressHistory buildHistory(const QList<RecordedRun>& runs, const QList<MissedItem>& missed,
                             const LessonCatalogue& lesson);
// The forecast of `dueByDay`, the items falling due on each day from `today`.
QList<ForecastDay> buildForecast(const QList<int>& dueByDay, const QDate& today);

} // namespace brelo
