#pragma once

#include <QString>

class QObject;

namespace brelo {

// The folder beside the program that holds its modules: lib/brelo under the
// program's folder (the build tree), or ../lib/brelo next to it (an
// installed program); empty when neither holds `fileName`.
QString moduleFolder(const QString& fileName);

// The instance of the module `fileName` in the module folder, loaded once
// and never unloaded (what it made lives on); null when it is missing or
// cannot be loaded, with `error` saying why in the loader's words (empty for
// a missing file).
QObject* loadModule(const QString& fileName, QString* error);

} // namespace brelo
