#pragma once

#include "drill/drillhost.h"
#include "drill/shared.h"
#include "progress/learningrecord.h"
#include "progress/recordkeeper.h"
#include "rewrite/story.h"
#include "speech/speechchoices.h"
#include "wordform/wordformstate.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QWidget;

namespace brelo {

class Alap;
class B09d1;
class B09d4;
class Feedback;
class FormWindow;
class Hatter;
class RandomSource;
class Sobre;
class Speech;

// One run of the program: the shared values, the state that the drill
// windows keep while they are closed, the five windows, each known by its
// name and open at most once, the learning record with its history window,
// and speech with the learner's choices about it.
class Program : public QObject, public DrillHost {
    Q_OBJECT
public:
    // `place`: where the learning record may be kept; with none, the
    // program can keep no record at all.
    Program(Feedback& feedback, RandomSource& random, const RecordPlace& place = {}, QObject* parent = nullptr);
    ~Program() override;

    SharedValues& shared() override { return shared_; }
    Feedback& feedback() override { return feedback_; }
    RandomSource& random() override { return random_; }
    wordform::WordFormState& wordFormState() { return wordFormState_; }
    rewrite::RewriteState& rewriteState() { return rewriteState_; }
    RecordKeeper& records() override { return records_; }
    // Speech through the desktop's sound server, loaded when first used.
    Speech& speech() override { return *speech_; }
    SpeechChoices& speechChoices() override { return speechChoices_; }
    // Puts `speech` in the place of the program's own; before a drill window
    // is opened (for tests).
    void setSpeech(std::unique_ptr<Speech> speech);

    // The open windows, or null for a window that is not open.
    Sobre* sobre() const;
    Hatter* hatter() const;
    Alap* alap() const;
    B09d1* b09d1() const;
    B09d4* b09d4() const;

    // Program start: the splash window.
    void start();

    // Show a window, creating and loading it first if it is not open.
    Sobre* showSobre();
    Hatter* showHatter();
    Alap* showAlap();
    void showChooser() override { showAlap(); }

    // Opens the drill window that serves `code`, applies its preset and
    // closes `opener`. For exercise 4 the preset sets `rewriteHeading` as the
    // window's heading.
    void openExercise(QWidget* opener, int code, const QString& rewriteHeading = QString()) override;

    // "Practise my mistakes": opens the word-form drill for a run of the
    // items of `kind` that the record says are due, and closes `opener`.
    // Nothing happens when none is due.
    void openPractice(QWidget* opener, ItemKind kind);
    // "Review what is due": a review run of the items of `kind` that the
    // schedule says are due, most overdue first (at most 30): nouns and
    // verbs in the word-form drill, the story's sentences in the rewrite
    // drill. Nothing happens when none is due.
    void openReview(QWidget* opener, ItemKind kind);
    // "Practise a r&ule": a run of up to 20 items that exercise `rule` (an
    // index of the record's RuleTable), those of its weakest side first:
    // nouns and verbs in the word-form drill, drawn at random, sentences of
    // the story in the rewrite drill in the story's order. Nothing happens
    // when there is none.
    void openRulePractice(QWidget* opener, int rule);
    // "&History...": the history window, made anew from the record; null
    // when there is no record to show.
    QWidget* showHistory();
    QWidget* history() const;
    // "&Forget my progress...": asks the learner first.
    void forgetProgress(QWidget* asker);
    // Title of the message boxes about the learning record.
    static QString recordTitle();
    // The question "&Forget my progress..." asks.
    static QString forgetQuestion();

    // "&End": closes the background and ends the program at once; every
    // other window goes with it.
    void end();
    bool hasEnded() const { return ended_; }
    // What ending does after the windows are gone; quits the application
    // unless a test replaces it.
    void setQuitAction(std::function<void()> quit) { quit_ = std::move(quit); }

private:
    template <class Window>
    Window* adopt(QPointer<Window>& slot, Window* window);
    // Shows the window of `slot`, creating and loading it first if it is
    // not open.
    template <class Window>
    Window* showWindow(QPointer<Window>& slot);
    // A new window of the kind of `slot`, with what it needs of the program.
    template <class Window>
    Window* createWindow();
    // Tells the learner of trouble with the record, over the window in use.
    void tellRecordProblem(const QString& text);

    Feedback& feedback_;
    RandomSource& random_;
    SharedValues shared_;
    wordform::WordFormState wordFormState_;
    rewrite::RewriteState rewriteState_;
    RecordKeeper records_;
    std::unique_ptr<Speech> speech_;
    SpeechChoices speechChoices_;
    QPointer<Sobre> sobre_;
    QPointer<Hatter> hatter_;
    QPointer<Alap> alap_;
    QPointer<B09d1> b09d1_;
    QPointer<B09d4> b09d4_;
    QPointer<QWidget> history_;
    std::function<void()> quit_;
    bool ended_ = false;
};

} // namespace brelo
