#pragma once

#include <QLineEdit>

class QTextEdit;

namespace brelo {

// A text box of a drill window. When it gets the focus the caret goes
// behind its text with nothing selected, so typing goes on after what is
// there. An answer box also turns the ASCII keys of the character chart
// into Hungarian letters as they are typed (pasted text stays as it is).
//
// It holds at most `maximumLength` characters, far more than any answer of
// the lesson (the longest has 36): a paste beyond it is cut there, and a key
// typed into a full box is dropped. Without a bound a paste of many thousand
// characters made every later key press lay out the whole line again.
class AnswerBox : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int maximumLength = 300;

    explicit AnswerBox(QWidget* parent = nullptr);

    void setHungarianKeys(bool on) { hungarianKeys_ = on; }

Q_SIGNALS:
    // What was pasted, dropped or typed did not all fit: the box kept what
    // fitted up to its bound.
    void cutAtBound();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    bool hungarianKeys_ = false;
};

// The caret after the last character, nothing selected; a multi-line box
// also scrolls its end into view.
void caretToEnd(QLineEdit* box);
void caretToEnd(QTextEdit* box);

// Adds text at the end of a multi-line box without rebuilding what it holds.
void appendText(QTextEdit* box, const QString& text);

} // namespace brelo
