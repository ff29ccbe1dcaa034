#pragma once

#include "progress/learningrecord.h"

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
    QString variant;      // "standard", "extended", "practice"; for 4 "third person" or "first person"
    int percent = 0;      // right at the first attempt
    QString time;         // "4 min 12 s"
    bool finished = false;
    QString series;       // the line of the chart the run belongs to ("1a", ..., "practice: nouns")
};

struct ProgressHistory {
    QList<HistoryRun> runs;  // oldest first
    QStringList missedMost;  // "tükör (my): my mirror, 5 times", most missed first
};

// How many of the items missed most the history lists.
inline constexpr int historyMissedItems = 10;

// A drill item in words: "tükör (my)", "eszik", "sentence 12 of the story:
// együtt mennek moziba".
QString describeItem(const RecordItem& item);

ProgressHistory buildHistory(const QList<RecordedRun>& runs, const QList<MissedItem>& missed);

} // namespace brelo
