/*
 * Keeps a memory state per item and works out from it when the item is due. An answer goes through
 * answer() to next(), which counts the learner's days since the last review and asks the model for
 * the new state. Due times are not stored: dueAt derives them at each call from the state, the
 * target recall and the learner's days, and isDue, due, dueCount and forecast all build on it.
 * Answers have to be folded in the order they were given, as each state grows out of the one
 * before.
 */
#include "progress/reviewschedule.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace brelo {

namespace {

// The Julian day number of 1 January 1970.
constexpr qint64 epochJulianDay = 2440588;

// Division that rounds down for a positive divisor, where C++ rounds towards zero: -1 / dayMs is
// 0, but the moment before the epoch belongs to day -1.
qint64 floorDiv(qint64 value, qint64 divisor)
{
    const qint64 quotient = value / divisor;
    return quotient * divisor > value ? quotient - 1 : quotient;
}

} // namespace

LearnerDays::LearnerDays(const QTimeZone& zone)
    : zone_(zone.isValid() ? zone : QTimeZone::utc())
{
}

// A default Span has `from` after `to`, so it holds no moment and the first call always asks the
// zone. Const methods write the spans, so one object must not be used by two threads at once.
qint64 LearnerDays::offset(qint64 at, Span& span) const
{
    if (at >= span.from && at < span.to)
        return span.offset;
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(at, zone_);
    if (!moment.isValid())
        return 0;
    span.offset = zone_.offsetFromUtc(moment) * 1000LL;
    span.from = std::numeric_limits<qint64>::min();
    span.to = std::numeric_limits<qint64>::max();
    if (zone_.hasTransitions()) {
        // previousTransition looks strictly before the time it is given; the added millisecond
        // lets a change at this very moment open the span.
        const QTimeZone::OffsetData before = zone_.previousTransition(moment.addMSecs(1));
        const QTimeZone::OffsetData after = zone_.nextTransition(moment);
        if (before.atUtc.isValid())
            span.from = before.atUtc.toMSecsSinceEpoch();
        if (after.atUtc.isValid())
            span.to = after.atUtc.toMSecsSinceEpoch();
    }
    return span.offset;
}

qint64 LearnerDays::day(qint64 at) const
{
    // In UTC, 03:59 on 1 January 1970 gives a negative value and so 31 December 1969; 04:00 gives
    // 1 January.
    return floorDiv(at + offset(at, daySpan_) - startHourMs, dayMs) + epochJulianDay;
}

qint64 LearnerDays::start(qint64 day) const
{
    const qint64 local = (day - epochJulianDay) * dayMs + startHourMs;
    // The offset at the moment itself, which a change of the clocks between
    // the first guess and it may move.
    const qint64 guess = local - offset(local, startSpan_);
    // If clocks go from UTC-5 to UTC-4 at 07:00 UTC, 4:00 read as UTC still finds -5 and the guess
    // is 09:00 UTC; there the offset is -4, which gives the right 08:00 UTC.
    return local - offset(guess, startSpan_);
}

ReviewSchedule::ReviewSchedule(double targetRecall, const MemoryModel& model, const LearnerDays& days)
    : model_(model)
    , days_(days)
{
    setTargetRecall(targetRecall);
}

// Since items keep no due times, a new target moves the due days of all of them at once, without
// touching their memories.
void ReviewSchedule::setTargetRecall(double target)
{
    target_ = target;
    daysPerStability_ = model_.daysUntilRecall(target, 1.0);
}

ItemMemory ReviewSchedule::next(const ItemMemory& memory, qint64 run, bool right, qint64 answeredAt) const
{
    if (memory.answered() && memory.run == run)
        return memory;
    const Grade grade = right ? Grade::Good : Grade::Again;
    ItemMemory after;
    // Days, not hours, are subtracted: answers at 23:00 and at 03:00 the next morning are 0 days
    // apart.
    if (memory.answered()) {
        // A clock set back counts as no time at all.
        const qint64 elapsedDays = std::max<qint64>(days_.day(answeredAt) - days_.day(memory.reviewedAt), 0);
        after.state = model_.next(memory.state, grade, double(elapsedDays));
    } else {
        after.state = model_.first(grade);
    }
    after.reviewedAt = answeredAt;
    after.run = run;
    after.lapsed = !right;
    return after;
}

int ReviewSchedule::intervalDays(const MemoryState& state) const
{
    // A product of 0.3 rounds to 0 and becomes 1 day. The minimum is taken while still a double,
    // as a huge value would not fit the cast to int.
    const double days = std::round(daysPerStability_ * state.stability);
    // Also a stability that is not a number yields a bounded interval.
    return days >= 1.0 ? int(std::min(days, double(longestIntervalDays))) : 1;
}

qint64 ReviewSchedule::dueAt(const ItemMemory& memory) const
{
    if (memory.lapsed)
        return memory.reviewedAt;
    return days_.start(days_.day(memory.reviewedAt) + intervalDays(memory.state));
}

bool ReviewSchedule::isDue(const ItemMemory& memory, qint64 now) const
{
    // The answered() test matters: a default memory has reviewedAt 0 and would otherwise seem long
    // overdue.
    return memory.answered() && now >= dueAt(memory);
}

ReviewSchedule::Graded ReviewSchedule::answer(const RecordItem& item, qint64 run, bool right, qint64 answeredAt)
{
    // A new item gets a default, unanswered memory here, which next() then treats as a first
    // answer.
    ItemMemory& memory = items_[item];
    if (memory.answered() && memory.run == run)
        return {};
    // Must be read before the memory is overwritten, since the new state has another due time.
    const bool wasDue = isDue(memory, answeredAt);
    memory = next(memory, run, right, answeredAt);
    return {true, wasDue};
}

QList<RecordItem> ReviewSchedule::due(ItemKind kind, qint64 now, int limit) const
{
    struct Due {
        qint64 at;
        RecordItem item;
    };
    QList<Due> found;
    for (auto it = items_.cbegin(); it != items_.cend(); ++it) {
        if (it.key().kind == kind && isDue(it.value(), now))
            found.append({dueAt(it.value()), it.key()});
    }
    // Index and person break ties, so that the order does not depend on the hash's iteration
    // order.
    std::sort(found.begin(), found.end(), [](const Due& a, const Due& b) {
        return std::tie(a.at, a.item.index, a.item.person) < std::tie(b.at, b.item.index, b.item.person);
    });
    if (limit >= 0 && found.size() > limit)
        found.resize(limit);
    QList<RecordItem> items;
    items.reserve(found.size());
    for (const Due& d : found)
        items.append(d.item);
    return items;
}

int ReviewSchedule::dueCount(ItemKind kind, qint64 now) const
{
    int count = 0;
    for (auto it = items_.cbegin(); it != items_.cend(); ++it) {
        if (it.key().kind == kind && isDue(it.value(), now))
            ++count;
    }
    return count;
}

QList<int> ReviewSchedule::forecast(qint64 now, int days) const
{
    QList<int> counts(std::max(days, 0), 0);
    const qint64 today = days_.day(now);
    for (const ItemMemory& memory : items_) {
        if (!memory.answered())
            continue;
        const qint64 at = dueAt(memory);
        // Overdue items go to today, as their day difference could be negative. A right answer on
        // day 100 with an interval of 3 is counted on day 101 in counts[2]; days past the end are
        // dropped.
        const qint64 day = at <= now ? 0 : days_.day(at) - today;
        if (day >= 0 && day < counts.size())
            ++counts[day];
    }
    return counts;
}

} // namespace brelo
