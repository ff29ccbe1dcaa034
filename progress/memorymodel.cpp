#include "progress/memorymodel.h"

#include <algorithm>
#include <cmath>

namespace brelo {

namespace {

constexpr double minDifficulty = 1;
constexpr double maxDifficulty = 10;

double clampStability(double stability)
{
    return std::clamp(stability, MemoryModel::minStability, MemoryModel::maxStability);
}

double clampDifficulty(double difficulty)
{
    return std::clamp(difficulty, minDifficulty, maxDifficulty);
}

double gradeValue(Grade grade)
{
    return double(static_cast<int>(grade));
}

} // namespace

MemoryModel::MemoryModel(const Weights& weights)
    : w_(weights)
    , factor_(std::pow(0.9, -1.0 / weights[20]) - 1.0)
    , recallGrowth_(std::exp(weights[8]))
    , easyDifficulty_(weights[4] - std::exp(weights[5] * 3.0) + 1.0)
    , sameDayGood_(std::exp(weights[17] * weights[18]))
    , sameDayMiss_(std::exp(weights[17] * (weights[18] - 2.0)))
{
}

double MemoryModel::recall(double elapsedDays, double stability) const
{
    return std::pow(1.0 + factor_ * std::max(elapsedDays, 0.0) / stability, -w_[20]);
}

double MemoryModel::daysUntilRecall(double target, double stability) const
{
    return stability / factor_ * (std::pow(target, -1.0 / w_[20]) - 1.0);
}

double MemoryModel::initialDifficulty(Grade grade) const
{
    return clampDifficulty(w_[4] - std::exp(w_[5] * (gradeValue(grade) - 1.0)) + 1.0);
}

double MemoryModel::nextDifficulty(double difficulty, Grade grade) const
{
    // ΔD = −w6·(G − 3), damped linearly as D nears 10; then a pull of
    // weight w7 towards D0(4), the first difficulty of an "easy" answer
    // (taken unclamped, as the description writes it).
    const double delta = -w_[6] * (gradeValue(grade) - 3.0);
    const double damped = difficulty + delta * (10.0 - difficulty) / 9.0;
    return clampDifficulty(w_[7] * easyDifficulty_ + (1.0 - w_[7]) * damped);
}

double MemoryModel::stabilityAfterRecall(double difficulty, double stability, double recall) const
{
    // S'r = S · (e^w8 · (11 − D) · S^(−w9) · (e^(w10·(1 − R)) − 1) + 1); the
    // factors w15 and w16 of the grades "hard" and "easy" never apply here.
    return clampStability(stability
                          * (recallGrowth_ * (11.0 - difficulty) * std::pow(stability, -w_[9])
                                 * (std::exp(w_[10] * (1.0 - recall)) - 1.0)
                             + 1.0));
}

double MemoryModel::stabilityAfterLapse(double difficulty, double stability, double recall) const
{
    // S'f = w11 · D^(−w12) · ((S + 1)^w13 − 1) · e^(w14·(1 − R)), never more
    // than S / e^(w17·w18), the stability a same-day miss would leave.
    const double lapse = w_[11] * std::pow(difficulty, -w_[12]) * (std::pow(stability + 1.0, w_[13]) - 1.0)
                         * std::exp(w_[14] * (1.0 - recall));
    return clampStability(std::min(lapse, stability / sameDayGood_));
}

double MemoryModel::sameDayStability(double stability, Grade grade) const
{
    // e^(w17·(G − 3 + w18)) for the two grades used.
    double increase = (grade == Grade::Good ? sameDayGood_ : sameDayMiss_) * std::pow(stability, -w_[19]);
    if (grade == Grade::Good)
        increase = std::max(increase, 1.0);
    return clampStability(stability * increase);
}

MemoryState MemoryModel::first(Grade grade) const
{
    return {clampStability(w_[static_cast<int>(grade) - 1]), initialDifficulty(grade)};
}

MemoryState MemoryModel::next(const MemoryState& state, Grade grade, double elapsedDays) const
{
    double stability;
    if (elapsedDays < 1.0) {
        stability = sameDayStability(state.stability, grade);
    } else {
        const double predicted = recall(elapsedDays, state.stability);
        stability = grade == Grade::Good ? stabilityAfterRecall(state.difficulty, state.stability, predicted)
                                         : stabilityAfterLapse(state.difficulty, state.stability, predicted);
    }
    return {stability, nextDifficulty(state.difficulty, grade)};
}

} // namespace brelo
