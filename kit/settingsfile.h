#pragma once

#include <QString>
#include <QVariant>

// The learner's choices, kept in one settings file (INI) for the whole
// program: the learning record's and speech's. Reading writes nothing, not
// even a missing file. Writing goes only into a plain file: a settings file
// that is a symbolic link is never written, since writing through it would
// overwrite whatever file it points to.
namespace brelo {

QVariant readSetting(const QString& file, const QString& key);

// Writes one choice. What went wrong, in the words the learner is told,
// the first time it goes wrong with `file` in this run of the program;
// empty when the choice was written, or when it was told before.
QString writeSetting(const QString& file, const QString& key, const QVariant& value);

// The words of the box for what writeSetting() returned.
QString settingsProblemText(const QString& why);

} // namespace brelo
