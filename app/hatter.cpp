#include "app/hatter.h"

#include "kit/placement.h"
#include "kit/twips.h"

namespace brelo {

Hatter::Hatter()
    : FormWindow(QStringLiteral("hatter"))
{
    setWindowTitle(QStringLiteral("   B R E L O  !"));
    setClientColor(bgrColor(0x00E0E0E0));
    // Where the window goes when the learner restores it from maximised;
    // being there, it is maximised on the primary screen.
    setGeometry(onPrimaryScreen(twRect(1665, 1710, 7710, 5940)));
}

} // namespace brelo
