#pragma once

#include "progress/learningrecord.h"
#include "progress/reviewschedule.h"

#include <QVariant>
#include <QtGlobal>

#include <optional>

// The record believes nothing it reads. Every value read from the file goes
// through one of these small functions, which return the value when it is
// one the program itself can have written, and nothing otherwise; the
// caller falls back: a memory state is worked out again from the answers,
// an answer or a run that fails is left in the file as it is and never used
// in arithmetic or shown. Widget-free; no clock is read here.
namespace brelo {

// The times a record can hold.
struct TimeBounds {
    // Midnight UTC on 1 January 2000: no version of the program ran earlier.
    static constexpr qint64 firstPossible = 946'684'800'000;
    // The end of the year 9999, the last that dates are shown for.
    static constexpr qint64 lastPossible = 253'402'300'799'999;

    qint64 earliest = firstPossible;
    qint64 latest = lastPossible;

    // From the start of the year in which the record's first run began (a
    // day earlier, for any time zone), or of now's year if that is earlier
    // (a first run dated ahead); the first possible time when it is unknown
    // or itself out of bounds.
    static TimeBounds forRecord(std::optional<qint64> firstRunStart, qint64 now);
    bool contains(qint64 at) const { return at >= earliest && at <= latest; }
};

// An integer stored as an integer (not a text, a real or nothing).
std::optional<qint64> storedInteger(const QVariant& value);
// A finite real stored as a number.
std::optional<double> storedReal(const QVariant& value);

std::optional<qint64> checkedTime(const QVariant& value, const TimeBounds& bounds);
// A count from 0 to `most`.
std::optional<int> checkedCount(const QVariant& value, qint64 most);
// The same for an integer read as one (storedInteger), or none.
std::optional<qint64> checkedTime(std::optional<qint64> value, const TimeBounds& bounds);
std::optional<int> checkedCount(std::optional<qint64> value, qint64 most);
std::optional<qint64> checkedId(std::optional<qint64> value);
// An index or a person, within what an int holds: ItemRange then tells the
// drills' items from others.
std::optional<int> checkedIndex(const QVariant& value);
// A run or answer id.
std::optional<qint64> checkedId(const QVariant& value);
std::optional<bool> checkedFlag(const QVariant& value);
std::optional<ItemKind> checkedKind(const QVariant& value);
std::optional<double> checkedStability(double stability);
std::optional<double> checkedDifficulty(double difficulty);

// A memory state that the model can take further: a stability within the
// model's bounds, a difficulty from 1 to 10, a time within the record's.
bool isSound(const ItemMemory& memory, const TimeBounds& bounds);

} // namespace brelo
