/*
 * Finds a plugin beside the program and hands out its root object through QPluginLoader.
 * loadModule asks its own table first and moduleFolder second, and keeps one loader for each file
 * name, so later calls return the same instance.
 */
#include "kit/modulefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPluginLoader>

namespace brelo {

QString moduleFolder(const QString& fileName)
{
    const QDir programFolder(QCoreApplication::applicationDirPath());
    // The first match wins when both folders hold the file.
    for (const char* place : {"../lib/brelo", "lib/brelo"}) {
        const QString folder = QDir::cleanPath(programFolder.filePath(QString::fromLatin1(place)));
        if (QFileInfo::exists(folder + QLatin1Char('/') + fileName))
            return folder;
    }
    return QString();
}

QObject* loadModule(const QString& fileName, QString* error)
{
    // Kept to the end: the modules are never unloaded.
    static auto* loaders = new QHash<QString, QPluginLoader*>;
    if (QPluginLoader* loaded = loaders->value(fileName); loaded && loaded->isLoaded())
        return loaded->instance();
    const QString folder = moduleFolder(fileName);
    if (folder.isEmpty()) {
        if (error)
            error->clear();
        return nullptr;
    }
    // A loader that failed stays in the table and is tried again at the next call.
    QPluginLoader*& loader = (*loaders)[fileName];
    if (!loader)
        loader = new QPluginLoader(folder + QLatin1Char('/') + fileName);
    QObject* instance = loader->instance();
    if (!instance && error)
        *error = loader->errorString();
    return instance;
}

} // namespace brelo
