/*
 * Words a time span with at most two units.
 */
#include "kit/durationtext.h"

#include <algorithm>

namespace brelo {

QString durationText(qint64 ms)
{
    // Adding 500 rounds to the nearest second, so 59500 ms reads "1 min 0 s"; negative spans
    // become 0.
    const qint64 seconds = std::max<qint64>(0, (ms + 500) / 1000);
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
    return QStringLiteral("%1 h %2 min").arg(seconds / 3600).arg(seconds % 3600 / 60);
}

} // namespace brelo
