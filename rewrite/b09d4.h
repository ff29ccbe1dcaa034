#pragma once

#include "drill/drillwindow.h"
#include "input/runrecord.h"
#include "progress/learningrecord.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace brelo {

class AnswerBox;
class PictureBox;

namespace rewrite {
struct RewriteState;
}

// The rewrite drill window of exercise 4: the story of Edit's day, one
// sentence at a time, rewritten with the modal verb "akar"; "&Plus" tells it
// in the first person.
class B09d4 : public DrillWindow {
    Q_OBJECT
public:
    // `state`: what the window keeps while it is closed.
    B09d4(DrillHost& program, rewrite::RewriteState& state);

    void load();
    // The preset of exercise 4: "&4" disabled and the heading set by the
    // window that opened this one.
    void applyPreset(const QString& heading);
    // Makes the window serve a review run of the story's due `sentences`:
    // they are played in the order of the story, each in its own person,
    // with the story's own check; caption and heading say it is a review,
    // there is no "&Plus", and "&Restart" reviews the same sentences again.
    void applyReviewPreset(const QList<RecordItem>& sentences);
    bool reviewing() const { return !review_.isEmpty(); }
    // The same for a run of the `sentences` that exercise the rule of the
    // lesson named `rule`, in the story's order: caption and heading name
    // the rule, and the run is recorded as one of rule practice.
    void applyRulePreset(const QList<RecordItem>& sentences, const QString& rule);
    // The answers checked in the run under way, or in the last one.
    const RunRecord& runRecord() const { return record_; }

    // Procedures of the check; public so that the window can be driven and
    // checked step by step.
    void sp(const QString& search);
    void upper();
    // The wrong-answer box, with `details` under its text.
    void rejectAnswer(const QString& details = QString());
    void acceptSentence();

    // Click handlers of the buttons.
    void startClicked();
    void nextClicked();
    void solutionClicked();
    void helpClicked();
    void plusClicked();
    void exitClicked();
    void exerciseClicked(int code);
    void charClicked();

protected:
    void closeEvent(QCloseEvent* event) override;
    // The sentence of the story on screen, with the prompt in its gap.
    QString listenText() const override;

private:
    void buildControls();
    void showSentence(int index);
    // In a review run: makes sentence `entry` of the review the current one,
    // with the texts of its person.
    void showReviewEntry(int entry);
    bool running() const;
    // The status line of a running run: "Sentence 4 of 12".
    QString sentenceStatus() const;
    const QStringList& prompts() const;
    const QStringList& answers() const;
    // Tells the learning record of an answer to the current sentence; a
    // wrong one with what was `written` and the rule `diagnosis` names.
    void recordAnswer(bool right, const QString& written = QString(),
                      const std::optional<Diagnosis>& diagnosis = std::nullopt);
    // The current sentence's place in the run: its index, or in a review
    // its entry.
    int runEntry() const;
    // A sentence is asked: nothing missed or shown of it yet.
    void newSentence();

    rewrite::RewriteState& state_;
    RunRecord record_;
    bool sentenceMissed_ = false; // a wrong answer to the current sentence, or its solution shown
    bool solutionShown_ = false;   // the solution of the current sentence was shown before it was answered
    QList<RecordItem> review_;    // the sentences of a review run, in the order of the story
    QString practisedRule_;       // of a run of rule practice, which plays as a review
    int reviewEntry_ = 0;         // the current one of them
    qint64 recordedRun_ = 0;      // the learning record's handle of the run, 0 when not recorded

    QPushButton* command1_;  // "&Start" / "&Restart"
    QPushButton* command2_;  // "&Next"
    QPushButton* command3_;  // "&Exit"
    QPushButton* command4_;  // "&Help"
    QPushButton* command8_;  // "So&lution"
    QPushButton* command9_;  // "&Char"
    QPushButton* command12_; // "&4"
    QPushButton* plus_;      // "&Plus"
    QPushButton* exerciseButtons_[5]; // exercises 1 to 5: Command5, Command6, Command7, Command10, Command11
    QLabel* label1_; // Plus hint
    QLabel* label2_; // heading
    QLabel* label3_; // prompt
    QLabel* label5_; // character chart
    QTextEdit* text4_;  // the story
    AnswerBox* text2_;  // opener
    AnswerBox* text1_;  // the gap
    QLineEdit* text3_;  // closer
    PictureBox* image1_;
};

} // namespace brelo
