#include "progress/reviewschedule.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace brelo {

ReviewSchedule::ReviewSchedule(double targetRecall, const MemoryModel& model)
    : model_(model)
{
    setTargetRecall(targetRecall);
}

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
    if (memory.answered()) {
        // A clock set back counts as no time at all.
        const double elapsedDays = double(std::max<qint64>(answeredAt - memory.reviewedAt, 0)) / double(dayMs);
        after.state = model_.next(memory.state, grade, elapsedDays);
    } else {
        after.state = model_.first(grade);
    }
    after.reviewedAt = answeredAt;
    after.run = run;
    after.lapsed = !right;
    return after;
}

qint64 ReviewSchedule::dueAt(const ItemMemory& memory) const
{
    if (memory.lapsed)
        return memory.reviewedAt;
    const double days = daysPerStability_ * memory.state.stability;
    // A hundred years of stability is far beyond any date to show.
    return memory.reviewedAt + qint64(std::llround(std::min(days, 1e6) * double(dayMs)));
}

bool ReviewSchedule::isDue(const ItemMemory& memory, qint64 now) const
{
    return memory.answered() && now >= dueAt(memory);
}

double ReviewSchedule::recall(const ItemMemory& memory, qint64 now) const
{
    if (!memory.answered())
        return 0;
    return model_.recall(double(now - memory.reviewedAt) / double(dayMs), memory.state.stability);
}

ReviewSchedule::Graded ReviewSchedule::answer(const RecordItem& item, qint64 run, bool right, qint64 answeredAt)
{
    ItemMemory& memory = items_[item];
    if (memory.answered() && memory.run == run)
        return {};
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
    const QDate today = QDateTime::fromMSecsSinceEpoch(now).date();
    for (const ItemMemory& memory : items_) {
        if (!memory.answered())
            continue;
        const qint64 at = dueAt(memory);
        const qint64 day = at <= now ? 0 : today.daysTo(QDateTime::fromMSecsSinceEpoch(at).date());
        if (day >= 0 && day < counts.size())
            ++counts[day];
    }
    return counts;
}

} // namespace brelo
