#pragma once

#include <QString>
#include <QStringList>

// The story of the rewrite drill: twelve sentences about a day of Edit, each
// cut into an opener, the phrase the learner rewrites with "akar" and a
// closer, once in the third person and once in the first person. Besides the
// tables this file holds the text helpers of the drill window that need no
// widget: the story line, the collapsing of blank runs in the answer and the
// capitalisation of an answer that begins its sentence.

namespace brelo::rewrite {

inline constexpr int sentenceCount = 12;

// State of the rewrite drill window. It outlives each opening of the window:
// the index and the lists are found again when the window opens next time.
struct RewriteState {
    int itemIndex = 0; // current sentence 0..11
    int plusMode = 0;  // 0 third person, 1 first person

    // Each list holds 12 empty strings until its fill procedure runs.
    QStringList openerList = QStringList(sentenceCount, QString());
    QStringList closerList = QStringList(sentenceCount, QString());
    QStringList promptList = QStringList(sentenceCount, QString());
    QStringList answerList = QStringList(sentenceCount, QString());
    QStringList plusPromptList = QStringList(sentenceCount, QString());
    QStringList plusAnswerList = QStringList(sentenceCount, QString());
};

// The fill procedures. Each one writes all 12 entries of its list, index 0
// first, so that calling it again restores the stored texts whatever had
// happened to the list in between.
void fillOpenerList(RewriteState& state); // openerList
void fillCloserList(RewriteState& state); // closerList
void kulcslista(RewriteState& state);     // answerList, third person
void kerdlista(RewriteState& state);      // promptList, third person
void kerd2lista(RewriteState& state);     // plusPromptList, first person
void kulcs2lista(RewriteState& state);    // plusAnswerList, first person

// The stored prompt and answer of sentence 0..11, third person or first
// person; empty outside.
QString storyPrompt(int index, bool firstPerson);
QString storyAnswer(int index, bool firstPerson);

// The closer of sentence 0..11 as the drill shows it in that person
// ("a barátnőmnek." for sentence 10 in the first person); empty outside.
QString storyCloser(int index, bool firstPerson);

// The answers the check accepts where `answer` is stored: the answer itself
// and, where it holds a number in digits, the same with the number written
// out as a word ("öt óráig akar bent maradni" beside "5 óráig akar bent
// maradni"). The story shows the stored answer.
QStringList acceptedAnswers(const QString& answer);

// The two changes that turn the third-person openers and closers into the
// first-person ones: openerList(0) becomes "Ma reggel" and closerList(10)
// becomes "a barátnőmnek.". They last until the next fillOpenerList and
// fillCloserList.
void applyFirstPersonReplacements(RewriteState& state);

// True for the sentences whose stored opener is empty (1, 4, 10 and 11): their
// answer begins the written sentence and so begins with a capital letter.
// False for an index outside 0..11.
bool answerBeginsSentence(int index);

// One line of the story, without line end: the opener, one blank, the answer,
// then the closer directly when it is "." or ",", otherwise a blank and the
// closer. The blank after the opener is written also for an empty opener.
QString storyLine(const QString& opener, const QString& answer, const QString& closer);

struct Collapsed {
    QString text;
    int caret; // just behind the last replacement; -1 when nothing was replaced
};

// Replaces the first occurrence of `search` by one blank, again and again,
// until none is left. With "  " (two blanks) every run of blanks shrinks to one
// blank. An empty `search` and a single blank, which would never run out,
// leave the text unchanged.
Collapsed sp(const QString& text, const QString& search);

struct Capitalised {
    QString text;
    bool changed; // whether the first character was not already upper case
};

// Trims leading and trailing blanks and upper-cases the first character.
// An empty (or all-blank) text gives an empty text and changed = false.
Capitalised upperFirst(const QString& text);

} // namespace brelo::rewrite
