#include "progress/progressmodule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace brelo {

ProgressModule* progressModule(QString* why)
{
    // Loaded once and never unloaded: the record and windows it made live on.
    static QPluginLoader* loader = nullptr;
    static ProgressModule* module = nullptr;
    if (module)
        return module;

    const QDir programFolder(QCoreApplication::applicationDirPath());
    QString found;
    for (const char* place : {"../lib/brelo", "lib/brelo"}) {
        const QString candidate =
            programFolder.filePath(QString::fromLatin1(place) + QStringLiteral("/libbrelo_progress.so"));
        if (QFileInfo::exists(candidate)) {
            found = QDir::cleanPath(candidate);
            break;
        }
    }
    if (found.isEmpty()) {
        if (why)
            *why = QStringLiteral("the part of the program that keeps the record is missing");
        return nullptr;
    }
    if (!loader)
        loader = new QPluginLoader(found);
    module = qobject_cast<ProgressModule*>(loader->instance());
    if (!module && why)
        *why = QStringLiteral("the part of the program that keeps the record cannot be loaded (%1)")
                   .arg(loader->errorString());
    return module;
}

} // namespace brelo
