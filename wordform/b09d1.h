#pragma once

#include "drill/drillwindow.h"
#include "input/runrecord.h"
#include "progress/learningrecord.h"

class QLabel;
class QPushButton;
class QTextEdit;

namespace brelo {

class AnswerBox;
class PictureBox;

namespace wordform {
struct WordFormState;
}

// The word-form drill window of exercises 1a, 1b, 1c, 1a-c (possessive
// suffixes) and 2 (infinitives). A run draws items at random from a pool; an
// item answered right at its first attempt leaves the pool, a missed one is
// marked "*" in the transcript and comes back later.
class B09d1 : public DrillWindow {
    Q_OBJECT
public:
    // `state`: what the window keeps while it is closed.
    B09d1(DrillHost& program, wordform::WordFormState& state);

    void load();
    // Makes the window serve exercise `code` (1 to 5): disables its switch
    // button and sets the exercise number, the suffix hint or the person
    // picture frame.
    void applyPreset(int code);
    // Makes the window serve a practice run of the missed `items`, nouns
    // (each with its own person, as in 1a-c) or verbs, as the exercise code
    // says: caption and heading say it is practice, there is no extended
    // variant, and every switch button leads back to a normal exercise.
    // Items the drill does not have are left out.
    void applyPracticePreset(const QList<RecordItem>& items);
    bool practising() const;
    // The same for a review run of the due `items`, most overdue first: they
    // are played in that order, and the run is recorded as a review.
    void applyReviewPreset(const QList<RecordItem>& items);
    bool reviewing() const;
    // The same for a practice run of the `items` that exercise the rule of
    // the lesson named `rule`: caption and heading name it, and the run is
    // recorded as one of rule practice.
    void applyRulePreset(const QList<RecordItem>& items, const QString& rule);
    // The answers checked in the run under way, or in the last one.
    const RunRecord& runRecord() const { return record_; }

    // Heading that exercise 4 shows when opened from this window.
    static QString exercise4Heading();

    // Procedures of the run; public so that the window can be driven and
    // checked step by step.
    void Change();
    void fals();
    void pickItem(int lo, int hi);
    void Randi();
    void control();
    void contr();
    void acceptItem();
    // The wrong-answer box, with `details` under its text.
    void rejectAnswer(const QString& details = QString());
    void buildExpected();
    void szem(int r, int s);

    // Click handlers of the buttons.
    void startClicked();
    void nextClicked();
    void plusClicked();
    void solutionClicked();
    void helpClicked();
    void exitClicked();
    void exercise4Clicked();
    void switchClicked(int code);
    void charClicked();

    // Draws made by pickItem since the window opened, redraws included.
    long long drawAttempts() const { return drawAttempts_; }

protected:
    // The noun or verb on screen.
    QString listenText() const override;

private:
    void buildControls();
    bool nounExercise() const;
    // The status line of a running run: "Done 12 of 59 · misses 3".
    QString runStatus() const;
    // After a wrong answer: the box and the status line with the rule it
    // broke, or else the kind of the mistake against the accepted forms.
    void reportMistake(const QStringList& accepted, const std::optional<Diagnosis>& diagnosis);
    // The rule of the lesson that the given answer broke, if it broke one.
    std::optional<Diagnosis> diagnoseGivenAnswer() const;
    // The answers that count as right for the item on screen.
    QStringList currentAcceptedForms() const;
    // The right answer just given and its English, for the status line
    // under the next item ("ablakom — my window"); empty once taken.
    QString takeAnsweredMeaning(const QStringList& withheld);
    // The item on screen for screen readers: the word's dictionary form and
    // English ("ablak: window"), and where the person is only a picture,
    // the person ("kert: garden — for 'your'"); empty while none is shown.
    QString itemDescription() const;
    // `description` as tooltip and description of the prompt, and after the
    // `meaning` of the answer just given as description of the answer box.
    void showWord(const QString& description, const QString& meaning);
    // The item on screen as the run's result names it: its word, with the
    // person in a practice run of nouns ("kert (my)").
    QString entryName();
    QStringList& poolList();
    // The pool entry of the current item: its index in the list, or its
    // entry in a practice run's pool.
    int currentPoolEntry() const;
    RecordItem currentItem() const;
    // Tells the learning record of an answer checked in a run; a wrong one
    // with the given answer and the rule `diagnosis` names.
    void recordAnswer(bool right, const std::optional<Diagnosis>& diagnosis = std::nullopt);

    wordform::WordFormState& state_;
    long long drawAttempts_ = 0;
    RunRecord record_;
    qint64 recordedRun_ = 0; // the learning record's handle of the run, 0 when not recorded
    QString answeredForm_;    // the last right answer, until the status line under the next item shows it
    QString answeredMeaning_; // its English: "my window", "to learn"
    QString wordDescription_; // the item on screen as screen readers hear it
    bool solutionShown_ = false;   // the solution of the item on screen was shown before it was answered

    QPushButton* command1_;  // "&Start" / "&Restart"
    QPushButton* command2_;  // "&Next"
    QPushButton* command3_;  // "&Exit"
    QPushButton* command4_;  // "So&lution" (the lesson's "S&olution", whose O is the menu's)
    QPushButton* command9_;  // "&Plus"
    QPushButton* command11_; // "&Char"
    QPushButton* command12_; // "&Help"
    QPushButton* command15_; // "&4"
    QPushButton* switchButtons_[5]; // exercises 1 to 5: Command10, Command5, Command13, Command16, Command6
    QLabel* label2_;  // instruction
    QLabel* label3_;  // suffix hint
    QLabel* label5_;  // Plus hint
    QLabel* label6_;  // character chart
    QLabel* label7_;  // exercise number
    QLabel* label8_;  // prompt
    QTextEdit* text3_; // transcript
    AnswerBox* text1_; // answer box
    QWidget* picture1_;
    PictureBox* image4_;
    PictureBox* personImages_[3]; // Image1, Image2, Image3
};

} // namespace brelo
