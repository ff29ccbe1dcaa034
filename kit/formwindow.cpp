/*
 * Builds a fixed-size window around a client widget measured in twips and gives it the keyboard of
 * a form. Enter reaches the default button by two routes: keyPressEvent gets the presses that no
 * child took, and eventFilter catches those in the text boxes registered with enterPressesDefault.
 * Both end in pressDefaultButton, which tells them whether a button was pressed.
 */
#include "kit/formwindow.h"

#include "kit/keys.h"
#include "kit/twips.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTextEdit>

namespace brelo {

// Red sits in the lowest byte: 0x0080FF gives red 255, green 128 and blue 0. Bits above the lowest
// 24 are ignored.
QColor bgrColor(unsigned value)
{
    return QColor(int(value & 0xff), int((value >> 8) & 0xff), int((value >> 16) & 0xff));
}

// An invalid colour leaves its palette roles as they were, so text and background can be set
// independently.
void setColors(QWidget* control, const QColor& text, const QColor& background)
{
    QPalette colours = control->palette();
    if (text.isValid()) {
        colours.setColor(QPalette::WindowText, text);
        colours.setColor(QPalette::Text, text);
        colours.setColor(QPalette::ButtonText, text);
    }
    if (background.isValid()) {
        colours.setColor(QPalette::Window, background);
        colours.setColor(QPalette::Base, background);
        control->setAutoFillBackground(true);
    }
    control->setPalette(colours);
}

void setSingleBorder(QLabel* label)
{
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setLineWidth(1);
}

FormWindow::FormWindow(const QString& name, QWidget* parent)
    : QMainWindow(parent)
    , client_(new QWidget(this))
{
    setObjectName(name);
    setAttribute(Qt::WA_DeleteOnClose);
    client_->setObjectName(name + QStringLiteral("Client"));
    setCentralWidget(client_);
}

void FormWindow::setClientSize(int width, int height)
{
    // The client is fixed first, because the window's size hint is worked out from it.
    client_->setFixedSize(twSize(width, height));
    adjustSize();
    setFixedSize(sizeHint());
}

void FormWindow::fitToContents()
{
    // Pending layout changes are carried out first, so that the size hint counts a bar's new
    // height.
    if (QLayout* frame = layout())
        frame->activate();
    setFixedSize(sizeHint());
}

void FormWindow::setClientColor(const QColor& colour)
{
    setColors(client_, QColor(), colour);
}

void FormWindow::setDefaultButton(QPushButton* button)
{
    // The QPointer reads null once its button is destroyed, so a button that is gone is not
    // touched here.
    if (defaultButton_)
        defaultButton_->setDefault(false);
    defaultButton_ = button;
    if (button)
        button->setDefault(true);
}

bool FormWindow::pressDefaultButton()
{
    // On false the callers let Enter go on its normal way.
    if (!defaultButton_ || !defaultButton_->isEnabled() || !defaultButton_->isVisible())
        return false;
    defaultButton_->click();
    return true;
}

void FormWindow::enterPressesDefault(QTextEdit* box)
{
    box->installEventFilter(this);
}

QPushButton* FormWindow::addButton(const QString& name, const QString& caption, int left, int top, int width,
                                   int height, const QFont& font, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent ? parent : client_);
    button->setObjectName(name);
    button->setFont(font);
    // Enter on a focused button presses it, also outside dialogs.
    button->setAutoDefault(true);
    placeTw(button, left, top, width, height);
    return button;
}

QLabel* FormWindow::addLabel(const QString& name, const QString& caption, int left, int top, int width, int height,
                             const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(caption, parent ? parent : client_);
    label->setObjectName(name);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    placeTw(label, left, top, width, height);
    return label;
}

void FormWindow::setTabOrder(std::initializer_list<QWidget*> controls)
{
    // Links each control to the one before it: a, b, c gives the pairs (a, b) and (b, c), made in
    // that order.
    const QWidget* previous = nullptr;
    for (QWidget* control : controls) {
        if (previous)
            QWidget::setTabOrder(const_cast<QWidget*>(previous), control);
        previous = control;
    }
}

void FormWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter that no control took: the default button's turn.
    if (isPlainEnter(event) && pressDefaultButton()) {
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && qobject_cast<QTextEdit*>(watched)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Returning true keeps the key from the box, so no line break is typed. With no button to
        // press, the box gets the key and breaks the line itself.
        if (isPlainEnter(key) && pressDefaultButton())
            return true;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && key->modifiers().testFlag(Qt::ControlModifier)) {
            static_cast<QTextEdit*>(watched)->insertPlainText(QStringLiteral("\n"));
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void FormWindow::closeEvent(QCloseEvent* event)
{
    // The base class settles first whether the close is accepted. WA_DeleteOnClose deletes the
    // window later, so receivers of closed() still find it alive.
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        Q_EMIT closed();
}

} // namespace brelo
