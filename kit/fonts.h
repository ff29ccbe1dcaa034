#pragma once

#include <QFont>
#include <QString>

namespace brelo {

// A font of the windows' design: one of "MS Sans Serif", "MS Serif",
// "Times New Roman" or "Arial" at a size in points. The size is set in
// logical pixels (a point is 4/3 of a pixel at 15 twips per pixel), so text
// keeps its proportion to the controls at any scaling.
QFont designFont(const QString& family, double points, bool bold = true, bool italic = false);

// The desktop's own font, for menus and status lines; set on a control it
// stops the window's design font from reaching that control.
QFont desktopFont();

// Maps the design faces to installed faces of similar width that carry the
// Hungarian letters (Liberation, then DejaVu). Called once at start, before
// the first designFont.
void installFontSubstitutes();

} // namespace brelo
