#pragma once

#include <cstdint>
#include <random>

namespace brelo {

// The program's one random generator. It is seeded once, from the system's
// entropy source, and every draw of the program goes through it; tests give
// it a fixed seed so that a run can be replayed.
class RandomSource {
public:
    RandomSource();
    explicit RandomSource(std::uint64_t seed);

    void reseed(std::uint64_t seed);

    // A value uniform in [0, 1).
    double uniform();

    // An integer from lo to hi inclusive: the integer part of
    // (hi - lo + 1) * u + lo, with u uniform in [0, 1).
    int between(int lo, int hi);

    // How many values have been drawn since construction or the last reseed.
    std::uint64_t drawCount() const { return draws_; }

private:
    std::mt19937_64 engine_;
    std::uint64_t draws_ = 0;
};

} // namespace brelo
