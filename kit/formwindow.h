#pragma once

#include <QColor>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>

class QLabel;
class QTextEdit;

namespace brelo {

// Base of the program's windows: a fixed client area laid out in twips
// under an optional menu bar, and the keyboard of a form: Enter presses the
// focused button, or else the window's default button while it is enabled.
// A window is destroyed when it closes; its controls are new at each opening.
class FormWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit FormWindow(const QString& name, QWidget* parent = nullptr);

    QWidget* client() const { return client_; }

    // Size of the client area in twips; the window fits itself around it.
    void setClientSize(int width, int height);
    // The window fits itself again around its client area and its bars,
    // after a bar has changed its height.
    void fitToContents();
    void setClientColor(const QColor& colour);

    void setDefaultButton(QPushButton* button);
    QPushButton* defaultButton() const { return defaultButton_; }
    // Presses the default button if there is one that can be pressed.
    bool pressDefaultButton();

    // Multi-line boxes that take Enter themselves: Enter presses the default
    // button while there is one, Ctrl+Enter starts a new line.
    void enterPressesDefault(QTextEdit* box);

    // Control factories: object name, caption, position and size in twips.
    QPushButton* addButton(const QString& name, const QString& caption, int left, int top, int width, int height,
                           const QFont& font, QWidget* parent = nullptr);
    QLabel* addLabel(const QString& name, const QString& caption, int left, int top, int width, int height,
                     const QFont& font, QWidget* parent = nullptr);

    // Chains the keyboard focus through `controls` in this order.
    static void setTabOrder(std::initializer_list<QWidget*> controls);
    using QMainWindow::setTabOrder;

Q_SIGNALS:
    // Emitted once the window has accepted to close.
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* client_;
    QPointer<QPushButton> defaultButton_;
};

// Colours of the design, given as &H00BBGGRR.
QColor bgrColor(unsigned value);
void setColors(QWidget* control, const QColor& text, const QColor& background = QColor());
// The thin sunken frame of a bordered label.
void setSingleBorder(QLabel* label);

} // namespace brelo
