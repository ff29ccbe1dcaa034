#pragma once

#include "progress/learningrecord.h"
#include "progress/memorymodel.h"

#include <QHash>
#include <QList>
#include <QTimeZone>
#include <QtGlobal>

// The review schedule: for every item of the record, its memory state after
// the answers given to it, and from that the day it falls due again.
// Widget-free; every time is passed in (milliseconds since the epoch, UTC),
// so nothing here reads a clock.
namespace brelo {

// The recall the learner aims at unless they choose another.
inline constexpr double defaultTargetRecall = 0.9;

// The version of the rules that turn answers into memory states (model,
// weights, grades, the learner's days). A record whose states were worked
// out by other rules has them worked out again.
inline constexpr int memoryRulesVersion = 2;

// The learner's days: a day begins at 4:00 local time, so that answers given
// late in the evening and after midnight belong to one day. A day is told by
// the Julian day number of its date.
class LearnerDays {
public:
    static constexpr qint64 hourMs = 3600 * 1000LL;
    static constexpr qint64 dayMs = 24 * hourMs;
    static constexpr qint64 startHourMs = 4 * hourMs;

    explicit LearnerDays(const QTimeZone& zone = QTimeZone::systemTimeZone());

    // The learner's day of a moment.
    qint64 day(qint64 at) const;
    // The moment a learner's day begins: 4:00 local time of its date.
    qint64 start(qint64 day) const;

private:
    // The offset of local time from UTC during the span between two changes
    // of the clocks.
    struct Span {
        qint64 from = 1;
        qint64 to = 0;
        qint64 offset = 0;
    };
    // The offset of local time from UTC at a moment, in milliseconds; the
    // span around it is kept, so that a long run of answers asks the time
    // zone only a few times. Days and their starts (often the due days
    // ahead, in another span) keep one span each.
    qint64 offset(qint64 at, Span& span) const;

    QTimeZone zone_;
    mutable Span daySpan_;
    mutable Span startSpan_;
};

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
    static constexpr qint64 dayMs = LearnerDays::dayMs;
    // The longest interval, as the model's reference has it: a hundred years.
    static constexpr int longestIntervalDays = 36500;

    explicit ReviewSchedule(double targetRecall = defaultTargetRecall, const MemoryModel& model = MemoryModel(),
                            const LearnerDays& days = LearnerDays());

    const MemoryModel& model() const { return model_; }
    const LearnerDays& days() const { return days_; }
    // The recall below which an item is due: 0.8 to 0.95.
    double targetRecall() const { return target_; }
    void setTargetRecall(double target);

    // What one answer does to an item's memory. The first answer to it in a
    // run grades it (right: a good recall, wrong: a miss); the answers that
    // follow in the same run, retries after a miss, change nothing. The time
    // between two answers is counted in the learner's whole days; two answers
    // of one day take the model's same-day rule.
    ItemMemory next(const ItemMemory& memory, qint64 run, bool right, qint64 answeredAt) const;

    // When the item falls due: at once after a miss; after a right answer at
    // the start of the day on which its predicted recall falls to the
    // target, a whole number of days later and at least the next day.
    qint64 dueAt(const ItemMemory& memory) const;
    bool isDue(const ItemMemory& memory, qint64 now) const;
    // The days from a right answer to the day it falls due.
    int intervalDays(const MemoryState& state) const;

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
    // How many items fall due on each of `days` learner's days, today first;
    // today's count includes those already due.
    QList<int> forecast(qint64 now, int days) const;

private:
    MemoryModel model_;
    LearnerDays days_;
    double target_ = defaultTargetRecall;
    double daysPerStability_ = 1; // the interval to the target is this times S
    QHash<RecordItem, ItemMemory> items_;
};

} // namespace brelo
