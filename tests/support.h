#pragma once
// Shared helpers of the test programs: a feedback that answers every
// message box, and a fixture that runs the program with it.

#include "app/alap.h"
#include "app/hatter.h"
#include "app/program.h"
#include "app/sobre.h"
#include "kit/feedback.h"
#include "kit/randomsource.h"
#include "rewrite/b09d4.h"
#include "wordform/b09d1.h"
#include "wordform/wordformstate.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <functional>
#include <memory>

namespace brelo::test {

// Records every message box and beep and closes the box at once. A test may
// hook in to act while a box is "open" (the handler that showed it waits).
class RecordingFeedback : public Feedback {
public:
    struct Box {
        QString text;
        QString title;
        Icon icon;
        QString informative; // the text under the box's own text, if any
    };

    void beep() override { ++beeps; }

    void clear()
    {
        boxes.clear();
        beeps = 0;
    }
    QStringList texts() const
    {
        QStringList all;
        for (const Box& box : boxes)
            all.append(box.text);
        return all;
    }

    QList<Box> boxes;
    int beeps = 0;
    bool answerYes = false;
    std::function<void(const Box&)> onMessage;

protected:
    void showMessage(QWidget*, const QString& text, const QString& title, Icon icon) override
    {
        boxes.append({text, title, icon, QString()});
        if (onMessage)
            onMessage(boxes.last());
    }
    void showInformativeMessage(QWidget*, const QString& text, const QString& informativeText, const QString& title,
                                Icon icon) override
    {
        boxes.append({text, title, icon, informativeText});
        if (onMessage)
            onMessage(boxes.last());
    }
    // A question is recorded as a box with the question icon and answered
    // with `answerYes`.
    bool showQuestion(QWidget*, const QString& text, const QString& title) override
    {
        boxes.append({text, title, Icon::Question, QString()});
        if (onMessage)
            onMessage(boxes.last());
        return answerYes;
    }
};

// One run of the program with recorded feedback and a fixed seed; with a
// record place, the program may keep a learning record there.
struct Run {
    explicit Run(std::uint64_t seed = 1, const RecordPlace& place = {})
        : random(seed)
        , program(feedback, random, place)
    {
        program.setQuitAction([this] { quitCalled = true; });
    }
    ~Run() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The chooser as the splash window's timer brings it, splash gone.
    Alap* toChooser()
    {
        program.start();
        program.sobre()->onTimer1();
        return program.alap();
    }

    RecordingFeedback feedback;
    RandomSource random;
    Program program;
    bool quitCalled = false;
};

template <class T = QWidget>
T* child(QWidget* window, const char* name)
{
    T* found = window ? window->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (!found)
        qWarning("no control %s", name);
    return found;
}

// Clicks a button with the mouse; false when it is missing, hidden or
// disabled, since then a learner could not click it either.
inline bool press(QWidget* window, const char* name)
{
    auto* target = window ? window->findChild<QAbstractButton*>(QString::fromLatin1(name)) : nullptr;
    if (!target || !target->isEnabled() || !target->isVisible())
        return false;
    QTest::mouseClick(target, Qt::LeftButton);
    return true;
}

// A word-form drill opened from the chooser on exercise `code`, with its
// answer box.
struct WordDrill {
    explicit WordDrill(int code)
    {
        run.toChooser();
        run.program.openExercise(run.program.alap(), code);
        window = run.program.b09d1();
        answerBox = child<QLineEdit>(window, "Text1");
    }
    QString status() const { return window->statusLine()->text(); }
    // Types `text` into the answer box and presses Enter.
    void answer(const QString& text)
    {
        answerBox->setText(text);
        QTest::keyClick(answerBox, Qt::Key_Return);
    }
    void answerRight() { answer(run.program.wordFormState().expectedAnswer); }
    bool running() const { return !child<QPushButton>(window, "Command1")->isEnabled(); }
    wordform::WordFormState& state() { return run.program.wordFormState(); }

    Run run;
    B09d1* window = nullptr;
    QLineEdit* answerBox = nullptr;
};

} // namespace brelo::test
