#pragma once

#include <QString>
#include <QStringList>

namespace brelo {

// What the status line says after a right answer, before the progress: the
// answer and its English, "ablakom — my window". When the answer would show
// one of `withheld` as a word (the accepted forms of the item now on screen,
// which after a miss can be the same item again), the English stands alone.
QString answerWithMeaning(const QString& answer, const QString& meaning, const QStringList& withheld);

} // namespace brelo
