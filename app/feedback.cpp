#include "app/feedback.h"

#include <QApplication>
#include <QMessageBox>

namespace brelo {

void BoxFeedback::message(QWidget* parent, const QString& text, const QString& title, Icon icon)
{
    const QMessageBox::Icon boxIcon = icon == Icon::Stop ? QMessageBox::Critical
        : icon == Icon::Exclamation                      ? QMessageBox::Warning
                                                         : QMessageBox::Information;
    // The texts use CR LF line breaks; the label wants plain line feeds.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(boxIcon, title, shown, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    // The asking windows stay on top of others; the box must not end up behind them.
    if (parent && parent->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

void BoxFeedback::beep()
{
    QApplication::beep();
}

} // namespace brelo
