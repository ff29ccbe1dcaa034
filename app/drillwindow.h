#pragma once

#include "app/formwindow.h"

class QAction;

namespace brelo {

// What the two drill windows share: the "&Options" menu with "On&Top" and
// the first steps of their load.
class DrillWindow : public FormWindow {
    Q_OBJECT
public:
    DrillWindow(Program& program, const QString& name);

    QAction* onTopItem() const { return mnuOntop_; }

protected:
    // Centres the window, puts it on top (checking "On&Top"), resets the
    // shared texts and appends the lesson to the caption base.
    void beginLoad();

private:
    QAction* mnuOntop_;
};

} // namespace brelo
