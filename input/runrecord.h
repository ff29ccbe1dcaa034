#pragma once

#include <QList>
#include <QString>

namespace brelo {

// What a learner did in one run of a drill: every answer checked, which of
// them were right at the first attempt, the misses per item and the time the
// run took. It makes the summary shown at the end of the run.
class RunRecord {
public:
    // A new run begins at `now` (milliseconds on any steady clock).
    void start(qint64 now);
    // A right answer; `firstAttempt` when the item had no miss before.
    void right(bool firstAttempt);
    // A wrong answer to `item` (the word or sentence shown).
    void wrong(const QString& item);
    // The run is done at `now`.
    void finish(qint64 now);

    int answers() const { return answers_; }
    int firstAttemptRight() const { return firstAttemptRight_; }
    int misses() const { return misses_; }
    // Share of all answers that were right at the first attempt, rounded to
    // a whole percent.
    int percent() const;
    qint64 durationMs() const { return finished_ - started_; }

    struct Missed {
        QString item;
        int count;
    };
    // The items missed most, most misses first (the earlier missed first
    // among equals), at most `limit`.
    QList<Missed> missedMost(int limit = 3) const;

    // "95 % right at the first attempt · 4 min 12 s", followed by
    // " · missed most: kanál ×2, tükör ×1" when `withItems` and there were
    // misses.
    QString summary(bool withItems) const;
    // The same in full sentences, for the tooltip and screen readers.
    QString fullSummary(bool withItems) const;

private:
    QString missedText() const;

    qint64 started_ = 0;
    qint64 finished_ = 0;
    int answers_ = 0;
    int firstAttemptRight_ = 0;
    int misses_ = 0;
    QList<Missed> missed_;
};

} // namespace brelo
