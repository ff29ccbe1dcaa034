/*
 * Words the details of a wrong answer from its diagnosis or else from the mistake's kind, adding a
 * full stop only where a non-empty text lacks one.
 */
#include "input/wronganswer.h"

namespace brelo {

namespace {

QString sentence(const QString& text)
{
    return text.isEmpty() || text.endsWith(u'.') ? text : text + u'.';
}

} // namespace

QString wrongAnswerDetails(const std::optional<Diagnosis>& diagnosis, const QString& kind)
{
    if (!diagnosis)
        return sentence(kind);
    const QString headline = sentence(diagnosis->headline());
    return diagnosis->explanation.isEmpty() ? headline : headline + u'\n' + diagnosis->explanation;
}

} // namespace brelo
