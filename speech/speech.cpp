/*
 * Turns each reason why speech is off into the fixed sentence shown to the learner.
 */
#include "speech/speech.h"

namespace brelo {

QString Speech::troubleText(Trouble trouble)
{
    // There is no default case, so that a compiler that checks switches over enums can point out a
    // new reason without a sentence. None leaves the switch and gets the null string at the end.
    switch (trouble) {
    case Trouble::None:
        break;
    case Trouble::NoServer:
        return QStringLiteral("No sound server was found.");
    case Trouble::ServerStalled:
        return QStringLiteral("The sound server does not answer.");
    case Trouble::NoDevice:
        return QStringLiteral("No sound output device was found.");
    case Trouble::NoVoice:
        return QStringLiteral("The Hungarian voice of the speech synthesizer is not installed.");
    case Trouble::DamagedVoice:
        return QStringLiteral("The Hungarian voice cannot be used: its data seems damaged.");
    case Trouble::NoModule:
        return QStringLiteral("The part of the program that speaks is missing.");
    case Trouble::NotAnswering:
        return QStringLiteral("The part of the program that speaks does not answer.");
    }
    return QString();
}

} // namespace brelo
