#pragma once

#include <QtGlobal>

#include <array>

// The memory model of the review schedule: FSRS-6, the open "free spaced
// repetition scheduler" memory model, with its published default
// parameters. Written here from the model's published description: the
// FSRS-6 section of the open-spaced-repetition project's page "The
// Algorithm", which the API documentation of its ts-fsrs package restates
// formula by formula, and the 21 default weights as the documentation of its
// fsrs crate lists them (FSRS6_DEFAULT_PARAMETERS). The symbols are the
// description's: w0..w20 the weights, S the stability, D the difficulty, R
// the predicted recall, G the grade.
//
// Stability S: the number of days after which the predicted recall has
// fallen from 100 % to 90 %. Difficulty D: 1 (easy) to 10 (hard); the harder
// an item, the less a recall lengthens its memory.
namespace brelo {

// The grades of an answer. The drills tell only right and wrong, so two of
// the model's four grades are used.
enum class Grade {
    Again = 1, // a miss
    Good = 3,  // right at the first attempt
};

struct MemoryState {
    double stability = 0; // days
    double difficulty = 0;

    friend bool operator==(const MemoryState&, const MemoryState&) = default;
};

class MemoryModel {
public:
    using Weights = std::array<double, 21>;
    static constexpr Weights defaultWeights = {
        0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194, 0.001,  1.8722, 0.1666, 0.796,
        1.4835, 0.0614, 0.2629, 1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542,
    };
    // The bounds the model's reference keeps every stability in, in days.
    static constexpr double minStability = 0.001;
    static constexpr double maxStability = 36500;

    explicit MemoryModel(const Weights& weights = defaultWeights);

    // The forgetting curve: the predicted recall `elapsedDays` after the last
    // review, R(t, S) = (1 + F·t/S)^(−w20) with F = 0.9^(−1/w20) − 1, so that
    // R(S, S) = 90 %.
    double recall(double elapsedDays, double stability) const;
    // Its inverse: the days after which the predicted recall falls to
    // `target`, I(r, S) = S/F · (r^(−1/w20) − 1).
    double daysUntilRecall(double target, double stability) const;

    // The state after an item's first answer: S0(G) = w(G−1) and
    // D0(G) = w4 − e^(w5·(G−1)) + 1.
    MemoryState first(Grade grade) const;
    // The state after a later answer, `elapsedDays` after the one before.
    // Less than a day later is the same day: S' = S · e^(w17·(G−3+w18)) ·
    // S^(−w19), never shorter after a good answer. Later a good answer
    // lengthens the stability by the recall formula, a miss sets it by the
    // lapse formula. The difficulty moves by the grade in both cases.
    MemoryState next(const MemoryState& state, Grade grade, double elapsedDays) const;

    // The single formulas, for the tests.
    double initialDifficulty(Grade grade) const;
    double nextDifficulty(double difficulty, Grade grade) const;
    double stabilityAfterRecall(double difficulty, double stability, double recall) const;
    double stabilityAfterLapse(double difficulty, double stability, double recall) const;
    double sameDayStability(double stability, Grade grade) const;

private:
    Weights w_;
    // Parts of the formulas that depend on the weights alone.
    double factor_;           // F
    double recallGrowth_;     // e^w8
    double easyDifficulty_;   // D0(4), unclamped
    double sameDayGood_;      // e^(w17·w18)
    double sameDayMiss_;      // e^(w17·(w18 − 2))
};

} // namespace brelo
