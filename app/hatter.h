#pragma once

#include "kit/formwindow.h"

namespace brelo {

// The plain background behind the chooser and the drill windows.
class Hatter : public FormWindow {
    Q_OBJECT
public:
    Hatter();
};

} // namespace brelo
