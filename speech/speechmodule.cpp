/*
 * Loads the speaking module and hands out its interface, or the reason why there is none.
 */
#include "speech/speechmodule.h"

#include "kit/modulefile.h"

namespace brelo {

namespace {

const QString moduleFile = QStringLiteral("libbrelo_speech.so");

} // namespace

SpeechModule* speechModule(QString* why, QString* folder)
{
    QString error;
    auto* module = qobject_cast<SpeechModule*>(loadModule(moduleFile, &error));
    // The cast gives null both for no object and for one without this interface, so both count as
    // failure; `why` and `folder` may each be null.
    if (!module && why) {
        *why = error.isEmpty() ? QStringLiteral("the part of the program that speaks is missing")
                               : QStringLiteral("the part of the program that speaks cannot be loaded (%1)").arg(error);
    }
    if (module && folder)
        *folder = moduleFolder(moduleFile);
    return module;
}

} // namespace brelo
