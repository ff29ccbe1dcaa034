/*
 * Reads and writes single values in an INI file through a QSettings made for each call.
 * writeSetting turns a failure into a text, which firstTime lets out once for each file name.
 */
#include "kit/settingsfile.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QSettings>

#include <sys/stat.h>

namespace brelo {

namespace {

// Whether the trouble with `file` is to be told now: once per run.
bool firstTime(const QString& file)
{
    // One lock covers the look-up and the insert, so of two threads failing together only one gets
    // true.
    static QMutex mutex;
    static QSet<QString> told;
    const QMutexLocker lock(&mutex);
    if (told.contains(file))
        return false;
    told.insert(file);
    return true;
}

} // namespace

QVariant readSetting(const QString& file, const QString& key)
{
    return QSettings(file, QSettings::IniFormat).value(key);
}

QString writeSetting(const QString& file, const QString& key, const QVariant& value)
{
    struct stat status {};
    QString why;
    // lstat looks at the link itself, where stat would follow it. If it fails, as for a file not
    // yet there, the write is still tried.
    if (::lstat(QFile::encodeName(file).constData(), &status) == 0 && S_ISLNK(status.st_mode)) {
        why = QStringLiteral("the settings file %1 is a symbolic link to %2, and the program writes through no link")
                  .arg(file, QFileInfo(file).symLinkTarget());
    } else {
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(key, value);
        // Writes the value out now, so that status() tells how this write went.
        settings.sync();
        if (settings.status() == QSettings::NoError)
            return QString();
        why = QStringLiteral("the settings file %1 cannot be written").arg(file);
    }
    return firstTime(file) ? why : QString();
}

QString settingsProblemText(const QString& why)
{
    return QStringLiteral("Your choice cannot be kept for the next time: %1.\r\nMake sure that the file is a plain "
                          "file, and that it and its folder belong to you and can be written; until then your "
                          "choices hold while the program runs.")
        .arg(why);
}

} // namespace brelo
