/*
 * Shows message boxes and holds back what should not interrupt them. The public calls run the
 * virtual show functions inside a counter of open boxes; while it is above zero, new notices queue
 * up. When the last box closes, a queued call works through the list in order, pausing as soon as
 * a notice finds another box open. The counter and the list belong to one Feedback object, so
 * boxes shown past it are not noticed.
 */
#include "kit/feedback.h"

#include "kit/desktop.h"

#include <QApplication>
#include <QMessageBox>
#include <QScopeGuard>

namespace brelo {

namespace {

// The texts use CR LF line breaks; the labels want plain line feeds.
QString plainLines(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// A box over `parent`: plain text, and on top when the asking window is.
std::unique_ptr<QMessageBox> makeBox(QMessageBox::Icon icon, const QString& text, const QString& informativeText,
                                     const QString& title, QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton, QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(icon, title, plainLines(text), buttons, parent);
    box->setTextFormat(Qt::PlainText);
    if (!informativeText.isEmpty())
        box->setInformativeText(plainLines(informativeText));
    box->setDefaultButton(defaultButton);
    // The asking windows stay on top of others; the box must not end up behind them.
    if (parent && parent->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
    return box;
}

QMessageBox::Icon boxIcon(Feedback::Icon icon)
{
    return icon == Feedback::Icon::Stop            ? QMessageBox::Critical
           : icon == Feedback::Icon::Exclamation   ? QMessageBox::Warning
           : icon == Feedback::Icon::Question      ? QMessageBox::Question
                                                   : QMessageBox::Information;
}

} // namespace

std::unique_ptr<QMessageBox> messageBox(QWidget* parent, const QString& text, const QString& informativeText,
                                        const QString& title, Feedback::Icon icon)
{
    return makeBox(boxIcon(icon), text, informativeText, title, QMessageBox::Ok, QMessageBox::Ok, parent);
}

Feedback::Feedback()
    : teller_(std::make_unique<QObject>())
{
}

// Destroying teller_ also discards calls still posted to it, so a queued tellWaiting does not run
// on a Feedback that is gone.
Feedback::~Feedback() = default;

template <class Show>
auto Feedback::open(Show show) -> decltype(show())
{
    // Raised before the box appears, since a modal box runs its own event loop and code called
    // from there must already see it as open.
    ++openBoxes_;
    // The guard runs on leaving the function, after show has produced its result. Boxes can nest:
    // with two open, closing the inner one brings the count to 1 and posts nothing.
    const auto closed = qScopeGuard([this] {
        // The boxes closed, what waits is told after the code that showed
        // them has gone on.
        if (--openBoxes_ == 0 && !waiting_.isEmpty())
            QMetaObject::invokeMethod(teller_.get(), [this] { tellWaiting(); }, Qt::QueuedConnection);
    });
    return show();
}

void Feedback::message(QWidget* parent, const QString& text, const QString& title, Icon icon)
{
    open([&] { showMessage(parent, text, title, icon); });
}

void Feedback::informativeMessage(QWidget* parent, const QString& text, const QString& informativeText,
                                  const QString& title, Icon icon)
{
    open([&] { showInformativeMessage(parent, text, informativeText, title, icon); });
}

bool Feedback::ask(QWidget* parent, const QString& text, const QString& title)
{
    return open([&] { return showQuestion(parent, text, title); });
}

void Feedback::whenNoBoxIsOpen(QObject* context, std::function<void()> tell)
{
    // An empty list is required as well: between the closing of the last box and the queued
    // tellWaiting no box is open, yet earlier notices are still due, and a direct call would
    // overtake them.
    if (!boxOpen() && waiting_.isEmpty()) {
        tell();
        return;
    }
    waiting_.append({context, std::move(tell)});
}

void Feedback::tellWaiting()
{
    // A box told here that waits for the learner holds the rest back.
    while (!boxOpen() && !waiting_.isEmpty()) {
        // Taken off the list before it is told, because its box runs an event loop in which
        // further notices may be added to waiting_.
        const Waiting next = waiting_.takeFirst();
        // The QPointer turns null once its context is destroyed, and the notice is then dropped.
        if (next.context)
            next.tell();
    }
}

void BoxFeedback::showMessage(QWidget* parent, const QString& text, const QString& title, Icon icon)
{
    messageBox(parent, text, QString(), title, icon)->exec();
}

void BoxFeedback::showInformativeMessage(QWidget* parent, const QString& text, const QString& informativeText,
                                         const QString& title, Icon icon)
{
    messageBox(parent, text, informativeText, title, icon)->exec();
}

bool BoxFeedback::showQuestion(QWidget* parent, const QString& text, const QString& title)
{
    // Any result other than Yes counts as a no.
    return makeBox(QMessageBox::Question, text, QString(), title, QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::No, parent)
               ->exec()
        == QMessageBox::Yes;
}

void BoxFeedback::beep()
{
    // Without a tone source, on other platforms, or when the source cannot sound, the system beep
    // is used. The source is not owned here, so it has to outlive its use or be reset to null.
    if (toneSource_ && isNativeWayland() && toneSource_->canSound())
        toneSource_->tone();
    else
        QApplication::beep();
}

} // namespace brelo
