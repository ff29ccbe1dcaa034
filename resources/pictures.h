#pragma once

#include <QPixmap>

// The program's pictures, compiled in from the XPM files of this folder.
namespace brelo::pictures {

QPixmap icon();            // the window icon: an open exercise book
QPixmap splashFrame(int n); // frames 1 to 3 of the splash window's animation
QPixmap exercise();        // the chooser's exercise buttons
QPixmap info();            // the About window's "more information" sign
QPixmap person(int n);     // persons 1 to 3: a stick figure with the numeral as its head

} // namespace brelo::pictures
