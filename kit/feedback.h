#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace brelo {

// Every message box and beep of the program goes through this interface, so
// that tests can answer the boxes. It knows which boxes are open, so that
// what may wait is told one box at a time.
class Feedback {
public:
    enum class Icon { Stop, Exclamation, Information, Question };

    Feedback();
    virtual ~Feedback();
    Feedback(const Feedback&) = delete;
    Feedback& operator=(const Feedback&) = delete;

    // Shows a modal message box with one OK button and returns when the
    // learner has closed it. `parent` is the window that asks.
    void message(QWidget* parent, const QString& text, const QString& title, Icon icon);

    // The same box with `informativeText` under its own text (what the
    // program adds to a box: the rule a wrong answer broke, the result of a
    // run). A feedback that has no place for it shows the box's own text.
    void informativeMessage(QWidget* parent, const QString& text, const QString& informativeText,
                            const QString& title, Icon icon);

    // Shows a modal question with the buttons Yes and No, No the default, and
    // returns whether the learner chose Yes.
    bool ask(QWidget* parent, const QString& text, const QString& title);

    // The system beep.
    virtual void beep() = 0;

    // Whether a box is open: the code that showed it waits for the learner.
    bool boxOpen() const { return openBoxes_ > 0; }
    // Runs `tell` (which beeps and shows a box) at once when no box is open;
    // else once the learner has closed the boxes open, and the code that
    // showed them has gone on: the learner meets one box at a time. What
    // waits is told in turn; nothing once `context` is gone.
    void whenNoBoxIsOpen(QObject* context, std::function<void()> tell);

protected:
    // The boxes themselves, shown by the calls above.
    virtual void showMessage(QWidget* parent, const QString& text, const QString& title, Icon icon) = 0;
    virtual void showInformativeMessage(QWidget* parent, const QString& text, const QString& informativeText,
                                        const QString& title, Icon icon)
    {
        Q_UNUSED(informativeText);
        showMessage(parent, text, title, icon);
    }
    virtual bool showQuestion(QWidget* parent, const QString& text, const QString& title) = 0;

private:
    struct Waiting {
        QPointer<QObject> context;
        std::function<void()> tell;
    };
    // Counts a box open while `show` shows it.
    template <class Show>
    auto open(Show show) -> decltype(show());
    void tellWaiting();

    int openBoxes_ = 0;
    QList<Waiting> waiting_;
    // What the telling of what waits is posted to; it goes with this.
    std::unique_ptr<QObject> teller_;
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
    void beep() override;

    void setToneSource(ToneSource* source) { toneSource_ = source; }

protected:
    void showMessage(QWidget* parent, const QString& text, const QString& title, Icon icon) override;
    void showInformativeMessage(QWidget* parent, const QString& text, const QString& informativeText,
                                const QString& title, Icon icon) override;
    bool showQuestion(QWidget* parent, const QString& text, const QString& title) override;

private:
    ToneSource* toneSource_ = nullptr;
};

// The message box that BoxFeedback shows, built but not shown: plain text
// (CR LF line breaks as line feeds), one OK button, on top when the asking
// window is. The screenshots render it.
std::unique_ptr<QMessageBox> messageBox(QWidget* parent, const QString& text, const QString& informativeText,
                                        const QString& title, Feedback::Icon icon);

} // namespace brelo
