#include "app/program.h"

#include "app/alap.h"
#include "app/desktop.h"
#include "app/fonts.h"
#include "app/hatter.h"
#include "app/sobre.h"
#include "resources/pictures.h"
#include "rewrite/b09d4.h"
#include "wordform/b09d1.h"

#include <QApplication>
#include <QIcon>

namespace brelo {

Program::Program(Feedback& feedback, RandomSource& random, QObject* parent)
    : QObject(parent)
    , feedback_(feedback)
    , random_(random)
    , quit_([] { QCoreApplication::quit(); })
{
    installFontSubstitutes();
    // Every window of the program shows the same icon.
    QApplication::setWindowIcon(QIcon(pictures::icon()));
}

Program::~Program()
{
    for (FormWindow* window : std::initializer_list<FormWindow*>{sobre_, alap_, b09d1_, b09d4_, hatter_})
        delete window;
}

Sobre* Program::sobre() const { return sobre_; }
Hatter* Program::hatter() const { return hatter_; }
Alap* Program::alap() const { return alap_; }
B09d1* Program::b09d1() const { return b09d1_; }
B09d4* Program::b09d4() const { return b09d4_; }

template <class Window>
Window* Program::adopt(QPointer<Window>& slot, Window* window)
{
    slot = window;
    // A closed window is gone at once for the program, even before Qt
    // deletes it.
    connect(window, &FormWindow::closed, this, [&slot, window] {
        if (slot == window)
            slot = nullptr;
    });
    return window;
}

void Program::start()
{
    showSobre();
}

template <class Window>
Window* Program::showWindow(QPointer<Window>& slot)
{
    if (!slot)
        adopt(slot, new Window(*this))->load();
    slot->show();
    slot->raise();
    // A Wayland compositor decides itself which window is active; newer
    // versions of Qt answer the request there with a warning.
    if (!isNativeWayland())
        slot->activateWindow();
    return slot;
}

Sobre* Program::showSobre()
{
    return showWindow(sobre_);
}

Hatter* Program::showHatter()
{
    if (!hatter_)
        adopt(hatter_, new Hatter(*this));
    hatter_->showMaximized();
    return hatter_;
}

Alap* Program::showAlap()
{
    return showWindow(alap_);
}

void Program::openExercise(QWidget* opener, int code, const QString& rewriteHeading)
{
    if (code < exercise::possessive1 || code > exercise::rewrite)
        return;
    shared_.exerciseCode = code;
    if (code == exercise::rewrite)
        showWindow(b09d4_)->applyPreset(rewriteHeading);
    else
        showWindow(b09d1_)->applyPreset(code);
    if (opener)
        opener->close();
}

void Program::end()
{
    ended_ = true;
    if (hatter_)
        hatter_->close();
    // Ending the program runs no window's closing steps: the windows just go.
    for (FormWindow* window : std::initializer_list<FormWindow*>{sobre_, alap_, b09d1_, b09d4_}) {
        if (window) {
            window->hide();
            window->deleteLater();
        }
    }
    sobre_ = nullptr;
    alap_ = nullptr;
    b09d1_ = nullptr;
    b09d4_ = nullptr;
    if (quit_)
        quit_();
}

} // namespace brelo
