/*
 * Turns stored variants into typed values and gives an empty optional for whatever does not pass.
 * The integer checks on a QVariant first go through storedInteger, which judges by the stored
 * type, and then through a range test; times, counts and ids share that test with an overload for
 * integers already read. checkedKind matches text instead, and the stability and difficulty checks
 * take plain doubles. forRecord makes the bounds that checkedTime and isSound can then test
 * against. No state is kept between calls.
 */
#include "progress/recordvalues.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace brelo {

// A first run in mid-2024 gives 31 December 2023, 00:00 UTC, as the earliest time; `latest` keeps
// its default on every path.
TimeBounds TimeBounds::forRecord(std::optional<qint64> firstRunStart, qint64 now)
{
    TimeBounds bounds;
    if (!firstRunStart || !bounds.contains(*firstRunStart))
        return bounds;
    // A `now` outside the possible times is left out of the minimum, so that a badly wrong clock
    // cannot move the bound.
    const qint64 first = bounds.contains(now) ? std::min(*firstRunStart, now) : *firstRunStart;
    const int year = QDateTime::fromMSecsSinceEpoch(first, QTimeZone::utc()).date().year();
    const qint64 newYear = QDateTime(QDate(year, 1, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    // For a first run in 2000 the day before new year lies below firstPossible, and the maximum
    // brings the bound back to it.
    bounds.earliest = std::max(firstPossible, newYear - ReviewSchedule::dayMs);
    return bounds;
}

std::optional<qint64> storedInteger(const QVariant& value)
{
    // The type is tested before the conversion because toLongLong would also read a text such as
    // "12" as a number.
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt: {
        bool ok = false;
        const qint64 integer = value.toLongLong(&ok);
        return ok ? std::optional<qint64>(integer) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<double> storedReal(const QVariant& value)
{
    // A whole number stored as an integer passes too: 3 becomes 3.0.
    if (value.typeId() != QMetaType::Double)
        return storedInteger(value) ? std::optional<double>(double(*storedInteger(value))) : std::nullopt;
    const double real = value.toDouble();
    return std::isfinite(real) ? std::optional<double>(real) : std::nullopt;
}

std::optional<qint64> checkedTime(const QVariant& value, const TimeBounds& bounds)
{
    return checkedTime(storedInteger(value), bounds);
}

std::optional<qint64> checkedTime(std::optional<qint64> at, const TimeBounds& bounds)
{
    return at && bounds.contains(*at) ? at : std::nullopt;
}

std::optional<int> checkedCount(const QVariant& value, qint64 most)
{
    return checkedCount(storedInteger(value), most);
}

std::optional<int> checkedCount(std::optional<qint64> count, qint64 most)
{
    // The limits are compared in 64 bits before the cast, so even a `most` beyond the range of int
    // lets no value be cut short.
    return count && *count >= 0 && *count <= most && *count <= std::numeric_limits<int>::max()
               ? std::optional<int>(int(*count))
               : std::nullopt;
}

std::optional<int> checkedIndex(const QVariant& value)
{
    const std::optional<qint64> index = storedInteger(value);
    return index && *index >= std::numeric_limits<int>::min() && *index <= std::numeric_limits<int>::max()
               ? std::optional<int>(int(*index))
               : std::nullopt;
}

std::optional<qint64> checkedId(const QVariant& value)
{
    return checkedId(storedInteger(value));
}

std::optional<qint64> checkedId(std::optional<qint64> id)
{
    return id && *id > 0 ? id : std::nullopt;
}

std::optional<bool> checkedFlag(const QVariant& value)
{
    const std::optional<qint64> flag = storedInteger(value);
    // Another number, such as 2, is not read as true but gives none.
    return flag && (*flag == 0 || *flag == 1) ? std::optional<bool>(*flag == 1) : std::nullopt;
}

std::optional<ItemKind> checkedKind(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString name = value.toString();
    if (name == QLatin1String("noun"))
        return ItemKind::Noun;
    if (name == QLatin1String("verb"))
        return ItemKind::Verb;
    if (name == QLatin1String("sentence"))
        return ItemKind::Sentence;
    return std::nullopt;
}

std::optional<double> checkedStability(double stability)
{
    // A NaN fails both comparisons and so gives none.
    return stability >= MemoryModel::minStability && stability <= MemoryModel::maxStability
               ? std::optional<double>(stability)
               : std::nullopt;
}

std::optional<double> checkedDifficulty(double difficulty)
{
    return difficulty >= 1.0 && difficulty <= 10.0 ? std::optional<double>(difficulty) : std::nullopt;
}

bool isSound(const ItemMemory& memory, const TimeBounds& bounds)
{
    // The run must be above 0, as for checkedId; ItemMemory::answered would also take 0.
    return memory.run > 0 && bounds.contains(memory.reviewedAt) && checkedStability(memory.state.stability)
           && checkedDifficulty(memory.state.difficulty);
}

} // namespace brelo
