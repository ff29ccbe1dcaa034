#pragma once

#include <QString>
#include <QtGlobal>

namespace brelo {

// A time span in words, rounded to the second: "58 s", "4 min 12 s",
// "1 h 2 min".
QString durationText(qint64 ms);

} // namespace brelo
