#include "input/wronganswer.h"

namespace brelo {

namespace {

QString sentence(const QString& text)
{
    return text.isEmpty() || text.endsWith(u'.') ? text : text + u'.';
}

} // namespace

QString wrongAnswerDetails(const std::optional<Diagnosis>& diagnosis, const QString& kind, int timesBroken)
{
    if (!diagnosis)
        return sentence(kind);
    const QString again = brokenAgainNote(timesBroken);
    const QString headline = sentence(again.isEmpty() ? diagnosis->headline() : diagnosis->headline() + u' ' + again);
    return diagnosis->explanation.isEmpty() ? headline : headline + u'\n' + diagnosis->explanation;
}

QString brokenAgainNote(int times)
{
    return times >= 2 ? QStringLiteral("(the %1 time: see Progress \u2192 Rules)").arg(ordinal(times)) : QString();
}

QString ordinal(int number)
{
    const int lastTwo = number % 100;
    const char* suffix = "th";
    if (lastTwo < 11 || lastTwo > 13) {
        switch (number % 10) {
        case 1:
            suffix = "st";
            break;
        case 2:
            suffix = "nd";
            break;
        case 3:
            suffix = "rd";
            break;
        default:
            break;
        }
    }
    return QString::number(number) + QLatin1String(suffix);
}

} // namespace brelo
