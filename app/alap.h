#pragma once

#include "app/formwindow.h"

class QAction;
class QPushButton;

namespace brelo {

class PictureButton;

// The exercise chooser: one picture button per exercise, "&End" and the
// "&Help" menu with "&About...".
class Alap : public FormWindow {
    Q_OBJECT
public:
    explicit Alap(Program& program);

    // Shows the background, centres the chooser and puts it on top.
    void load();

    // The exercise button that opens exercise `code` (1 to 6).
    PictureButton* exerciseButton(int code) const;
    QPushButton* endButton() const { return command1_; }
    QAction* aboutItem() const { return mnuabout_; }

    // "&About...": the splash window as a non-modal About box.
    void showAbout();

    // Heading that exercise 4 shows when opened from here.
    static QString exercise4Heading();

private:
    PictureButton* buttons_[6];
    QPushButton* command1_;
    QAction* mnuabout_;
};

} // namespace brelo
