/*
 * Joins an answer and its meaning with a dash, and leaves the dash out whenever one of the two is
 * not shown.
 */
#include "input/meaning.h"

#include "input/diagnosis.h"

namespace brelo {

QString answerWithMeaning(const QString& answer, const QString& meaning, const QStringList& withheld)
{
    if (answer.isEmpty() || containsAnyWord(answer, withheld))
        return meaning;
    if (meaning.isEmpty())
        return answer;
    return answer + QStringLiteral(" \u2014 ") + meaning;
}

} // namespace brelo
