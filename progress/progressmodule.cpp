/*
 * Loads the library that implements ProgressModule and returns its interface, or null with the
 * reason in `why`, where an empty loader error is reported as a missing module.
 */
#include "progress/progressmodule.h"

#include "kit/modulefile.h"

namespace brelo {

ProgressModule* progressModule(QString* why)
{
    QString error;
    auto* module = qobject_cast<ProgressModule*>(loadModule(QStringLiteral("libbrelo_progress.so"), &error));
    if (!module && why) {
        *why = error.isEmpty()
            ? QStringLiteral("the part of the program that keeps the record is missing")
            : QStringLiteral("the part of the program that keeps the record cannot be loaded (%1)").arg(error);
    }
    return module;
}

} // namespace brelo
