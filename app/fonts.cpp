/*
 * Makes fonts from design sizes in points and names replacements for the Windows font families the
 * windows ask for.
 */
#include "app/fonts.h"

#include <QApplication>
#include <QStringList>

#include <cmath>

namespace brelo {

QFont designFont(const QString& family, double points, bool bold, bool italic)
{
    QFont font(family);
    // A pixel size keeps the text in step with the layout at any screen resolution. At 96 pixels
    // per inch, 14.25 points give 19 pixels.
    font.setPixelSize(int(std::lround(points * 4.0 / 3.0)));
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QFont desktopFont()
{
    QFont font = QApplication::font();
    // With every property marked as set, a widget given this font takes none from its parent.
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
