#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace brelo {

// What a learner did in one run of a drill: the items it asked, which of
// them were missed (a wrong answer, or the solution shown before the right
// one) and the time the run took. It makes the result shown at the end of
// the run. An item is known by its entry, its place in the run: every
// showing of one item has the same entry, whatever person it is drawn with.
class RunRecord {
public:
    // A new run begins at `now` (milliseconds on any steady clock).
    void start(qint64 now);
    // A right answer to the item of entry `key`.
    void right(int key);
    // A wrong answer to the item of entry `key`, named `name` (the word or
    // the phrase shown).
    void wrong(int key, const QString& name);
    // The solution of the item of entry `key` was shown before it was
    // answered right: the learner did not know it, so it is missed too.
    void peeked(int key, const QString& name);
    // The run is done at `now`.
    void finish(qint64 now);

    // The items the run asked, and how many of them it had right at the
    // first attempt: never missed, their solution never shown.
    int items() const { return int(entries_.size()); }
    int itemsRightFirst() const { return items() - int(missed_.size()); }
    // The answers checked, and the wrong ones among them.
    int answers() const { return answers_; }
    int misses() const { return misses_; }
    // The share of the items right at the first attempt, rounded to a whole
    // percent (0 before any item).
    int percent() const;
    qint64 durationMs() const { return finished_ - started_; }

    struct Missed {
        QString item;
        int count; // wrong answers and solutions shown
    };
    // The items missed, most misses first (the earlier missed first among
    // equals).
    QList<Missed> missedMost() const;

    // How many of the items missed most the result names.
    static constexpr int resultMissedItems = 5;
    // The result of the run, `itemsName` being what its items are ("nouns",
    // "verbs", "sentences"): "56 of 59 nouns right at the first attempt
    // (95 %) · 2 min 10 s · missed: fiók, szék, kert", the five missed
    // most, then "and 3 more".
    QString result(const QString& itemsName) const;
    // The same in full sentences, for the tooltip and screen readers.
    QString fullResult(const QString& itemsName) const;

private:
    struct Entry {
        QString name;
        int misses = 0;
        int peeks = 0; // solutions shown
    };
    Entry& entry(int key, const QString& name = QString());
    // The entry, counted among those missed from now on.
    Entry& missedEntry(int key, const QString& name);
    // "56 of 59 nouns", "1 of 1 noun".
    QString itemsText(const QString& itemsName) const;
    // "fiók, szék, kert", or with more than resultMissedItems "…, tükör and
    // 3 more"; `beforeLast` joins the last two when all are named.
    QString missedText(const QString& beforeLast) const;

    qint64 started_ = 0;
    qint64 finished_ = 0;
    int answers_ = 0;
    int misses_ = 0;
    QHash<int, Entry> entries_;
    QList<int> missed_; // entries in the order first missed
};

} // namespace brelo
