#pragma once

#include "drill/drillhost.h"
#include "input/diagnosis.h"
#include "kit/elidinglabel.h"
#include "kit/formwindow.h"

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QToolButton;

namespace brelo {

class AnswerBox;

// What the two drill windows share: the "&Options" menu with "On&Top"
// (disabled on native Wayland, where it cannot work) and the speech items,
// the first steps of their load, the wrong-answer box with the rule the
// answer broke under its text, and the status line under the client area
// that tells how far the run is, which rule the last wrong answer broke (or
// what kind of mistake it was), and the run's result at the end, with the
// speaker button at its right.
//
// Speech: "&Listen" (Ctrl+L, and the speaker button) says what is on screen
// to be answered, "Listen to the &answer" (Ctrl+Shift+L) the last right
// answer again; "&Speak answers" says every right answer as it is accepted,
// "Slo&w speech" says everything more slowly. While nothing can be heard the
// items and the button are disabled and their tooltip says why.
class DrillWindow : public FormWindow {
    Q_OBJECT
public:
    // A teal window with a client area of `width` × `height` twips.
    DrillWindow(DrillHost& program, const QString& name, int width, int height);

    // The program that opened the window.
    DrillHost& program() const { return program_; }

    QAction* onTopItem() const { return mnuOntop_; }
    QAction* listenItem() const { return mnuListen_; }
    QAction* listenToAnswerItem() const { return mnuListenAnswer_; }
    QAction* speakAnswersItem() const { return mnuSpeakAnswers_; }
    QAction* slowSpeechItem() const { return mnuSlowSpeech_; }
    QToolButton* listenButton() const { return listenButton_; }
    ElidingLabel* statusLine() const { return statusLine_; }
    QProgressBar* statusProgress() const { return statusProgress_; }

    // "&Listen": says what is on screen to be answered, if anything.
    void listen();
    // "Listen to the &answer": says the last right answer again.
    void listenToAnswer();
    // The sentence the status line adds when a box of the window has cut a
    // text at its bound.
    static QString cutAtBoundNote();
    // What the status line adds after a right answer to an item whose
    // solution was shown first, when the run is recorded: the record counts
    // it as missed, so it comes back in practice and review.
    static QString solutionShownNote();

protected:
    // Centres the window, puts it on top (checking "On&Top") where the
    // platform lets it, resets the shared texts and appends the lesson to
    // the caption base.
    void beginLoad();

    // Shows `text` in the status line; `full` (default: the text itself) is
    // its tooltip and accessible description. Screen readers are told of
    // every change.
    void setStatus(const QString& text, const QString& full = QString());
    // After a wrong answer: the rule it broke with its short sentence, the
    // fuller explanation as tooltip and description; without a rule, the
    // kind of the mistake. `progress` follows either.
    void setMistakeStatus(const std::optional<Diagnosis>& diagnosis, const QString& kind, const QString& progress);
    // After a right answer: what the answer means ("ablakom — my window",
    // input/meaning.h) before the status `text` and before its fuller form
    // `full`; without a meaning, `text` and `full` alone.
    void setAnsweredStatus(const QString& meaning, const QString& text, const QString& full = QString());
    // At the end of a run: the meaning of the last answer and the run's
    // `result`, in full; the progress bar gives up its room, and the line
    // wraps (the window growing by the lines it needs) rather than cut
    // anything. The next status is one line again.
    void setResultStatus(const QString& meaning, const QString& result, const QString& fullResult);
    // After a right answer: whether the item's solution was shown before it
    // in a recorded run. The next status line then says so, once.
    void setSolutionNoteDue(bool due) { solutionNoteDue_ = due; }
    // What follows the status when that is due: " · " and
    // solutionShownNote(); empty otherwise.
    QString takeSolutionNote();
    // The beep and the wrong-answer box: msgWrong, with `details` (the rule
    // the answer broke, input/wronganswer.h) under it.
    void warnWrongAnswer(const QString& details);
    // What screen readers say of the answer box `box` besides its name and
    // text: the meaning of the answer just given and the item now asked.
    // With `tell`, they are told of the change at once, for a box that keeps
    // the focus; otherwise they say it when the focus comes back to it.
    void describeAnswerBox(QWidget* box, const QString& description, bool tell);
    // The progress bar beside the status text; hidden while `maximum` is 0.
    void setProgress(int value, int maximum);
    // When `box` cuts a text at its bound, the status line says so before
    // what it shows, once until the window next sets it.
    void watchAnswerBox(AnswerBox* box);

    // Milliseconds on a steady clock, for timing runs.
    static qint64 now();

    // What "&Listen" says: the item or the sentence on screen to be
    // answered, Hungarian as the lesson writes it; empty when there is none.
    virtual QString listenText() const = 0;
    // A right answer was accepted; `spoken` is the Hungarian that "Listen to
    // the &answer" says again, and that is said at once when "&Speak
    // answers" is on.
    void answerAccepted(const QString& spoken);

private:
    void showStatus(const QString& text, const QString& full, bool wrap);
    // The status line as high as its text needs, and the window around it.
    void fitStatusLine();
    void buildSpeechItems(QMenu* options);
    // Enables the speech items as speech can be heard, with the tooltips
    // that say why not, and checks them as the learner chose.
    void showSpeechState();
    void say(const QString& text);

    DrillHost& program_;
    QAction* mnuOntop_;
    QAction* mnuListen_ = nullptr;
    QAction* mnuListenAnswer_ = nullptr;
    QAction* mnuSpeakAnswers_ = nullptr;
    QAction* mnuSlowSpeech_ = nullptr;
    QToolButton* listenButton_ = nullptr;
    QString lastAnswer_;
    bool solutionNoteDue_ = false;
    ElidingLabel* statusLine_;
    QProgressBar* statusProgress_;
};

} // namespace brelo
