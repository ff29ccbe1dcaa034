#pragma once

#include "progress/learningrecord.h"
#include "progress/memorymodel.h"

#include <QHash>
#include <QList>
#include <QtGlobal>

// The review schedule: for every item of the record, its memory state after
// the answers given to it, and from that the day it falls due again.
// Widget-free; every time is passed in (milliseconds since the epoch, UTC),
// so nothing here reads a clock.
namespace brelo {

// The recall the learner aims at unless they choose another.
inline constexpr double defaultTargetRecall = 0.9;

// The version of the rules that turn answers into memory states (model,
// weights, grades). A record whose states were worked out by other rules
// has them worked out again.
inline constexpr int memoryRulesVersion = 1;

// What the schedule knows of one item.
struct ItemMemory {
    MemoryState state;
    qint64 reviewedAt = 0; // the answer that graded it last
    qint64 run = -1;       // the run of that answer; -1: never answered
    bool lapsed = false;   // that answer was a miss: due until a later run has it right

    bool answered() const { return run >= 0; }
    friend bool operator==(const ItemMemory&, const ItemMemory&) = default;
};

class ReviewSchedule {
public:
    static constexpr qint64 dayMs = 24 * 3600 * 1000LL;

    explicit ReviewSchedule(double targetRecall = defaultTargetRecall, const MemoryModel& model = MemoryModel());

    const MemoryModel& model() const { return model_; }
    // The recall below which an item is due: 0.8 to 0.95.
    double targetRecall() const { return target_; }
    void setTargetRecall(double target);

    // What one answer does to an item's memory. The first answer to it in a
    // run grades it (right: a good recall, wrong: a miss); the answers that
    // follow in the same run, retries after a miss, change nothing. Less
    // than a day after the answer before counts as the same day.
    ItemMemory next(const ItemMemory& memory, qint64 run, bool right, qint64 answeredAt) const;

    // When the item falls due: at once after a miss, otherwise when its
    // predicted recall falls to the target.
    qint64 dueAt(const ItemMemory& memory) const;
    bool isDue(const ItemMemory& memory, qint64 now) const;
    // The predicted recall at `now` (0 for an item never answered).
    double recall(const ItemMemory& memory, qint64 now) const;

    // What an answer told about the schedule: whether it graded the item,
    // and whether the item was due when it was given.
    struct Graded {
        bool graded = false;
        bool wasDue = false;
    };
    // Folds an answer into the item's memory; answers come in the order
    // they were given.
    Graded answer(const RecordItem& item, qint64 run, bool right, qint64 answeredAt);
    void setMemory(const RecordItem& item, const ItemMemory& memory) { items_.insert(item, memory); }
    ItemMemory memory(const RecordItem& item) const { return items_.value(item); }
    const QHash<RecordItem, ItemMemory>& items() const { return items_; }
    void clear() { items_.clear(); }

    // The due items of one kind, most overdue first (at most `limit`, all
    // when it is negative).
    QList<RecordItem> due(ItemKind kind, qint64 now, int limit = -1) const;
    int dueCount(ItemKind kind, qint64 now) const;
    // How many items fall due on each of `days` local calendar days, today
    // first; today's count includes those already due.
    QList<int> forecast(qint64 now, int days) const;

private:
    MemoryModel model_;
    double target_ = defaultTargetRecall;
    double daysPerStability_ = 1; // the interval to the target is this times S
    QHash<RecordItem, ItemMemory> items_;
};

} // namespace brelo
