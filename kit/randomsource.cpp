/*
 * Wraps a 64-bit Mersenne Twister and counts its draws. between() takes one value from uniform(),
 * so either call adds one to the count.
 */
#include "kit/randomsource.h"

#include <cmath>

namespace brelo {

namespace {
std::uint64_t entropySeed()
{
    std::random_device device;
    return (std::uint64_t(device()) << 32) ^ std::uint64_t(device());
}
} // namespace

RandomSource::RandomSource()
    : RandomSource(entropySeed())
{
}

RandomSource::RandomSource(std::uint64_t seed)
    : engine_(seed)
{
}

void RandomSource::reseed(std::uint64_t seed)
{
    engine_.seed(seed);
    draws_ = 0;
}

double RandomSource::uniform()
{
    ++draws_;
    // 53 random bits scaled into [0, 1); never reaches 1.
    return double(engine_() >> 11) * 0x1.0p-53;
}

// between(1, 6) with u = 0.5 gives floor(6 * 0.5 + 1) = 4.
int RandomSource::between(int lo, int hi)
{
    return static_cast<int>(std::floor(double(hi - lo + 1) * uniform() + lo));
}

} // namespace brelo
