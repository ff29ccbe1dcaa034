#include "speech/speech.h"

namespace brelo {

QString Speech::troubleText(Trouble trouble)
{
    switch (trouble) {
    case Trouble::None:
        break;
    case Trouble::NoSound:
        return QStringLiteral("No sound output was found.");
    case Trouble::NoVoice:
        return QStringLiteral("The Hungarian voice of the speech synthesizer is not installed.");
    case Trouble::NoModule:
        return QStringLiteral("The part of the program that speaks is missing.");
    }
    return QString();
}

} // namespace brelo
