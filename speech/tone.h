#pragma once

#include <QByteArray>

#include <algorithm>
#include <cmath>

namespace brelo::speech {

// The samples of the wrong-answer tone, 16-bit mono at `sampleRate`: 150 ms
// of 880 Hz, faded in and out over 10 ms so that neither end clicks.
inline QByteArray toneSamples(int sampleRate)
{
    const int count = sampleRate * 150 / 1000;
    const int fade = sampleRate * 10 / 1000;
    QByteArray samples(qsizetype(count) * 2, Qt::Uninitialized);
    auto* out = reinterpret_cast<qint16*>(samples.data());
    for (int i = 0; i < count; ++i) {
        const double envelope = std::min({1.0, double(i) / fade, double(count - 1 - i) / fade});
        out[i] = qint16(std::lround(9000.0 * envelope * std::sin(2.0 * M_PI * 880.0 * i / sampleRate)));
    }
    return samples;
}

} // namespace brelo::speech
