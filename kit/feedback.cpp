#include "kit/feedback.h"

#include "kit/desktop.h"

#include <QApplication>
#include <QMessageBox>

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

void BoxFeedback::message(QWidget* parent, const QString& text, const QString& title, Icon icon)
{
    messageBox(parent, text, QString(), title, icon)->exec();
}

void BoxFeedback::informativeMessage(QWidget* parent, const QString& text, const QString& informativeText,
                                     const QString& title, Icon icon)
{
    messageBox(parent, text, informativeText, title, icon)->exec();
}

bool BoxFeedback::ask(QWidget* parent, const QString& text, const QString& title)
{
    return makeBox(QMessageBox::Question, text, QString(), title, QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::No, parent)
               ->exec()
        == QMessageBox::Yes;
}

void BoxFeedback::beep()
{
    if (toneSource_ && isNativeWayland() && toneSource_->canSound())
        toneSource_->tone();
    else
        QApplication::beep();
}

} // namespace brelo
