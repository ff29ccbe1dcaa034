#pragma once

#include "kit/formwindow.h"

class QPushButton;
class QTimer;

namespace brelo {

class Program;

class Panel3D;
class PictureBox;

// The splash window at start, and the About box later. Which of the two it
// is follows from whether it has closed once before (splashDone).
class Sobre : public FormWindow {
    Q_OBJECT
public:
    explicit Sobre(Program& program);

    Program& program() const { return program_; }

    // Centres the window, puts it on top, starts the animation on its first
    // frame and shows it in splash or About mode.
    void load();
    // What the chooser's "&About..." adds on top of load: no closing timer,
    // arrow pointer, "&OK" usable.
    void enterAboutMode();

    // Timer1: the end of the splash, opens the chooser and closes this window
    // (once the About message is closed, if the learner has it open).
    void onTimer1();
    // Timer2: the next frame of the animation.
    void onTimer2();
    // Image2: the About message.
    void showAboutMessage();

    QTimer* timer1() const { return timer1_; }
    QTimer* timer2() const { return timer2_; }
    PictureBox* image(int number) const;
    QPushButton* okButton() const { return command1_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    PictureBox* addPicture(const QString& name, int left, int top, int width, int height, QWidget* parent);

    Program& program_;
    Panel3D* panel_;
    PictureBox* images_[5];
    QPushButton* command1_;
    QTimer* timer1_;
    QTimer* timer2_;
    // The About message is up: the window must stay until it is closed.
    bool messageOpen_ = false;
    bool closeAfterMessage_ = false;
};

} // namespace brelo
