#include "kit/feedback.h"

#include "kit/desktop.h"

#include <QApplication>
#include <QMessageBox>

namespace brelo {

namespace {

// A box over `parent`: plain text, and on top when the asking window is.
int showBox(QMessageBox::Icon icon, const QString& text, const QString& title, QMessageBox::StandardButtons buttons,
            QMessageBox::StandardButton defaultButton, QWidget* parent)
{
    // The texts use CR LF line breaks; the label wants plain line feeds.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(icon, title, shown, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    // The asking windows stay on top of others; the box must not end up behind them.
    if (parent && parent->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    return box.exec();
}

} // namespace

void BoxFeedback::message(QWidget* parent, const QString& text, const QString& title, Icon icon)
{
    const QMessageBox::Icon boxIcon = icon == Icon::Stop ? QMessageBox::Critical
        : icon == Icon::Exclamation                      ? QMessageBox::Warning
        : icon == Icon::Question                         ? QMessageBox::Question
                                                         : QMessageBox::Information;
    showBox(boxIcon, text, title, QMessageBox::Ok, QMessageBox::Ok, parent);
}

bool BoxFeedback::ask(QWidget* parent, const QString& text, const QString& title)
{
    return showBox(QMessageBox::Question, text, title, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, parent)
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
