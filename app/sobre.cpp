/*
 * Shows one small animated window, first as the splash and afterwards as the About box. The
 * constructor builds the controls and sets up two timers without starting them; load then reads
 * the shared splashDone to choose the mode, starts the animation and shows the window. In splash
 * mode timer1 runs out, opens the chooser and closes the window, while in About mode the learner
 * closes it. closeEvent sets splashDone, so the next load takes the other branch.
 */
#include "app/sobre.h"

#include "app/abouttext.h"
#include "app/program.h"
#include "kit/feedback.h"
#include "kit/fonts.h"
#include "kit/panel3d.h"
#include "kit/picturebox.h"
#include "kit/placement.h"
#include "kit/twips.h"
#include "resources/pictures.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace brelo {

namespace {
const QColor lightGrey = bgrColor(0x00C0C0C0);
const QString serif = QStringLiteral("Times New Roman");
} // namespace

Sobre::Sobre(Program& program)
    : FormWindow(QStringLiteral("sobre"))
    , program_(program)
{
    // No control box: the title bar offers no way to close the window.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("  About Brelo!"));
    // Sizes and positions are in twips: at 15 to a pixel, 5445 by 3405 comes to 363 by 227 pixels.
    setClientSize(5445, 3405);
    setClientColor(lightGrey);

    panel_ = new Panel3D(client());
    panel_->setObjectName(QStringLiteral("SSPanel1"));
    panel_->setColors(Qt::black, lightGrey);
    placeTw(panel_, 120, 120, 5175, 3135);

    auto* title = new Panel3D(panel_);
    title->setObjectName(QStringLiteral("SSPanel2"));
    title->setCaption(QStringLiteral("B R E L O !"));
    title->setFont(designFont(serif, 18));
    title->setColors(Qt::black, lightGrey);
    placeTw(title, 1200, 480, 2655, 495);

    // Has no picture of its own until load copies the first frame into it.
    images_[0] = addPicture(QStringLiteral("Image1"), 4560, 120, 495, 495, panel_);

    QLabel* subtitle = addLabel(QStringLiteral("Label5"),
                                QStringLiteral("(Magyar mint idegen nyelv     Hungarian as a foreign language)"),
                                1020, 960, 3255, 615, designFont(serif, 12, false), panel_);
    subtitle->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    subtitle->setWordWrap(true);

    addLabel(QStringLiteral("Label1"), bookLine(), 360, 1680, 3975, 255, designFont(serif, 9, false, true), panel_);
    addLabel(QStringLiteral("Label4"), QStringLiteral("\u00A9 The makers of this program. Free of charge."), 360,
             2160, 3975, 255, designFont(serif, 9, false, true), panel_);
    addLabel(QStringLiteral("Label6"), QStringLiteral("For more information click here:"), 1920, 2760, 2775, 255,
             designFont(serif, 9.75, false, true), panel_);

    images_[1] = addPicture(QStringLiteral("Image2"), 4680, 2640, 360, 360, panel_);
    images_[1]->setPicture(pictures::info());
    images_[1]->setCursor(Qt::PointingHandCursor);
    images_[1]->setAccessibleName(QStringLiteral("About this program"));
    connect(images_[1], &PictureBox::clicked, this, &Sobre::showAboutMessage);

    command1_ = addButton(QStringLiteral("Command1"), QStringLiteral("&OK"), 360, 2760, 855, 375,
                          designFont(QStringLiteral("MS Sans Serif"), 9.75));
    setColors(command1_, QColor(), lightGrey);
    connect(command1_, &QPushButton::clicked, this, &QWidget::close);

    // The three frames of the animation, never shown themselves.
    const int frameLeft[] = {240, 960, 1680};
    for (int frame = 0; frame < 3; ++frame) {
        PictureBox* holder =
            addPicture(QStringLiteral("Image%1").arg(frame + 3), frameLeft[frame], 3000, 615, 495, client());
        holder->setPicture(pictures::splashFrame(frame + 1));
        holder->hide();
        // A slot is one below the number in the control's name: frame 0 is Image3, kept in
        // images_[2] and returned by image(3).
        images_[frame + 2] = holder;
    }

    // The lesson's own intervals: a coarse timer, Qt's default, may fire up
    // to 5 % early, and the chooser would come at 760 ms.
    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setTimerType(Qt::PreciseTimer);
    timer1_->setInterval(800);
    connect(timer1_, &QTimer::timeout, this, &Sobre::onTimer1);
    timer2_ = new QTimer(this);
    timer2_->setObjectName(QStringLiteral("Timer2"));
    timer2_->setTimerType(Qt::PreciseTimer);
    timer2_->setInterval(700);
    connect(timer2_, &QTimer::timeout, this, &Sobre::onTimer2);
}

PictureBox* Sobre::addPicture(const QString& name, int left, int top, int width, int height, QWidget* parent)
{
    auto* picture = new PictureBox(parent);
    picture->setObjectName(name);
    placeTw(picture, left, top, width, height);
    return picture;
}

// Takes the number from the control's name, 1 to 5, and gives null for a number outside that
// range.
PictureBox* Sobre::image(int number) const
{
    return number >= 1 && number <= 5 ? images_[number - 1] : nullptr;
}

void Sobre::load()
{
    centerOnScreen(this);
    setStaysOnTop(this, true);
    // onTimer2 finds its place by comparing pictures, so Image1 has to start out equal to one of
    // the frames; otherwise the animation would stand still.
    image(1)->setPicture(image(3)->picture());
    timer1_->start();
    timer2_->start();
    if (program().shared().splashDone == 0) {
        setCursor(Qt::WaitCursor);
        command1_->hide();
    } else {
        setCursor(Qt::ArrowCursor);
        command1_->show();
        // Started above for both modes, so it is stopped here, before the event loop can deliver
        // its timeout and close the About box.
        timer1_->stop();
    }
    show();
}

// Must follow load, which starts timer1. If splashDone is still 0, load leaves that timer running
// and the button hidden, and the window would close itself.
void Sobre::enterAboutMode()
{
    timer1_->stop();
    setCursor(Qt::ArrowCursor);
    command1_->setEnabled(true);
    command1_->show();
}

void Sobre::onTimer1()
{
    // A QTimer repeats until it is stopped: with the About message open, this would otherwise run
    // again every 800 ms.
    timer1_->stop();
    program().showAlap();
    // The message box belongs to this window and runs its own event loop
    // inside showAboutMessage: closing the window now would destroy the box
    // under the learner's eyes.
    if (messageOpen_) {
        closeAfterMessage_ = true;
        return;
    }
    close();
}

void Sobre::onTimer2()
{
    PictureBox* shown = image(1);
    // The picture shown is the only state: 3 leads to 4, 4 to 5 and 5 back to 3, one step every
    // 700 ms. The else branches keep it to one step, since a new picture would match the next test
    // at once. An 800 ms splash gets just one change.
    if (shown->showsSameAs(*image(3)))
        shown->setPicture(image(4)->picture());
    else if (shown->showsSameAs(*image(4)))
        shown->setPicture(image(5)->picture());
    else if (shown->showsSameAs(*image(5)))
        shown->setPicture(image(3)->picture());
}

void Sobre::showAboutMessage()
{
    messageOpen_ = true;
    program().feedback().message(this, aboutMessage(), QStringLiteral("About Brelo!"), Feedback::Icon::Information);
    messageOpen_ = false;
    // Set by onTimer1 if the splash time ran out during the message, for example after a click at
    // 300 ms; the close it put off happens now.
    if (closeAfterMessage_) {
        closeAfterMessage_ = false;
        close();
    }
}

void Sobre::closeEvent(QCloseEvent* event)
{
    // The splash cannot be closed by the window manager: the chooser must
    // still come. In About mode closing it is the same as "&OK".
    if (event->spontaneous() && program().shared().splashDone == 0 && timer1_->isActive()) {
        event->ignore();
        return;
    }
    timer1_->stop();
    timer2_->stop();
    program().shared().splashDone = 1;
    FormWindow::closeEvent(event);
}

} // namespace brelo
