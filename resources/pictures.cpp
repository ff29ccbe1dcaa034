#include "resources/pictures.h"

// Building the pictures from the XPM data in the program, rather than
// reading files through Qt's image reader, spares the start-up the loading
// of every image-format plugin.
namespace {
#include "resources/brelo.xpm"
#include "resources/exercise.xpm"
#include "resources/frame1.xpm"
#include "resources/frame2.xpm"
#include "resources/frame3.xpm"
#include "resources/info.xpm"
#include "resources/person1.xpm"
#include "resources/person2.xpm"
#include "resources/person3.xpm"

QPixmap oneOf(int n, const char* const* first, const char* const* second, const char* const* third)
{
    const char* const* data = n == 1 ? first : n == 2 ? second : n == 3 ? third : nullptr;
    return data ? QPixmap(data) : QPixmap();
}
} // namespace

namespace brelo::pictures {

QPixmap icon()
{
    return QPixmap(brelo_icon);
}

QPixmap splashFrame(int n)
{
    return oneOf(n, frame1, frame2, frame3);
}

QPixmap exercise()
{
    return QPixmap(::exercise);
}

QPixmap info()
{
    return QPixmap(::info);
}

QPixmap person(int n)
{
    return oneOf(n, person1, person2, person3);
}

} // namespace brelo::pictures
