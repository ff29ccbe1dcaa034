/*
 * Assembles the fixed English texts about the program from the BRELO_ macros of the build
 * settings. Each macro is joined to its neighbours as an adjacent string literal, so it must
 * expand to a quoted literal, not to a variable or a call.
 */
#include "app/abouttext.h"

#include "brelo_config.h"

namespace brelo {

namespace {
const QString lineBreak = QStringLiteral("\r\n");
const QString indent = QString(5, QLatin1Char(' '));
} // namespace

QString contactAddress()
{
    return QStringLiteral(BRELO_CONTACT_ADDRESS);
}

QString bookLine()
{
    return QStringLiteral("On the basis of the book: ") + QStringLiteral(BRELO_BOOK_TITLE);
}

QString aboutMessage()
{
    const QString first = indent
        + QStringLiteral("This program is the first (trial) version of a component of a complex multimedia "
                         "software package which is being developed at the moment on the basis of ")
        + QStringLiteral("the book by " BRELO_BOOK_AUTHORS ": \"" BRELO_BOOK_TITLE
                         "\", a textbook of Hungarian for foreigners (published by " BRELO_BOOK_PUBLISHER
                         ", " BRELO_BOOK_PLACE_YEARS ").");
    const QString second = indent
        + QStringLiteral("This program is freeware. It is available at " BRELO_WEB_SITE
                         " . You may download, copy, duplicate and distribute it, as long as you pass it on "
                         "unchanged and free of charge. It is an ordinary desktop program, written in C++ "
                         "with the Qt toolkit.");
    // The second paragraph break is added below, so this part starts with its own indent only.
    // After the line break, 49 blanks push the address to the right; they count characters, so how
    // far it moves depends on the font that shows the text.
    const QString third = indent
        + QStringLiteral("If you have any remark or suggestion, or you just want to let us know you are "
                         "using the program, please contact me:  ")
        + lineBreak + QString(49, QLatin1Char(' ')) + contactAddress();
    return first + lineBreak + lineBreak + second + lineBreak + lineBreak + third;
}

} // namespace brelo
