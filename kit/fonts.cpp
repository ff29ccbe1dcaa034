#include "kit/fonts.h"

#include <QApplication>
#include <QStringList>

#include <cmath>

namespace brelo {

QFont designFont(const QString& family, double points, bool bold, bool italic)
{
    // The installed substitutes come first: asking for a design face that is
    // not installed makes the font configuration search every installed
    // font for a fallback, which is what slows a window's first paint.
    QFont font;
    font.setFamilies(QFont::substitutes(family) << family);
    font.setPixelSize(int(std::lround(points * 4.0 / 3.0)));
    font.setBold(bold);
    font.setItalic(italic);
    // The faces carry every letter the program shows; not preparing other
    // faces to borrow missing letters from saves a font search per face.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

QFont desktopFont()
{
    QFont font = QApplication::font();
    font.setResolveMask(QFont::AllPropertiesResolved);
    return font;
}

void installFontSubstitutes()
{
    const QStringList sans{QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("DejaVu Sans")};
    const QStringList serif{QStringLiteral("Liberation Serif"), QStringLiteral("Tinos"), QStringLiteral("DejaVu Serif")};
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), sans);
    QFont::insertSubstitutions(QStringLiteral("Arial"), sans);
    QFont::insertSubstitutions(QStringLiteral("MS Serif"), serif);
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"), serif);
}

} // namespace brelo
