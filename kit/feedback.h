#pragma once

#include <QString>

#include <memory>

class QMessageBox;
class QWidget;

namespace brelo {

// Every message box and beep of the program goes through this interface, so
// that tests can answer the boxes.
class Feedback {
public:
    enum class Icon { Stop, Exclamation, Information, Question };

    virtual ~Feedback() = default;

    // Shows a modal message box with one OK button and returns when the
    // learner has closed it. `parent` is the window that asks.
    virtual void message(QWidget* parent, const QString& text, const QString& title, Icon icon) = 0;

    // The same box with `informativeText` under its own text (what the
    // program adds to a box: the rule a wrong answer broke, the result of a
    // run). A feedback that has no place for it shows the box's own text.
    virtual void informativeMessage(QWidget* parent, const QString& text, const QString& informativeText,
                                    const QString& title, Icon icon)
    {
        Q_UNUSED(informativeText);
        message(parent, text, title, icon);
    }

    // Shows a modal question with the buttons Yes and No, No the default, and
    // returns whether the learner chose Yes.
    virtual bool ask(QWidget* parent, const QString& text, const QString& title) = 0;

    // The system beep.
    virtual void beep() = 0;
};

// What can sound a short tone where the toolkit's beep is silent: the
// program's sound output.
class ToneSource {
public:
    virtual bool canSound() const = 0;
    virtual void tone() = 0;

protected:
    ~ToneSource() = default;
};

// The real thing: QMessageBox and QApplication::beep(). On a native Wayland
// session, where the toolkit's beep is silent, the beep is the short tone of
// the tone source when that can sound.
class BoxFeedback : public Feedback {
public:
    void message(QWidget* parent, const QString& text, const QString& title, Icon icon) override;
    void informativeMessage(QWidget* parent, const QString& text, const QString& informativeText,
                            const QString& title, Icon icon) override;
    bool ask(QWidget* parent, const QString& text, const QString& title) override;
    void beep() override;

    void setToneSource(ToneSource* source) { toneSource_ = source; }

private:
    ToneSource* toneSource_ = nullptr;
};

// The message box that BoxFeedback shows, built but not shown: plain text
// (CR LF line breaks as line feeds), one OK button, on top when the asking
// window is. The screenshots render it.
std::unique_ptr<QMessageBox> messageBox(QWidget* parent, const QString& text, const QString& informativeText,
                                        const QString& title, Feedback::Icon icon);

} // namespace brelo
