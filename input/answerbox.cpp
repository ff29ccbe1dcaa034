/*
 * Swaps typed characters for Hungarian letters before QLineEdit handles the key, and keeps the
 * caret at the end of the text on focus. The free functions do the caret and append work for
 * single-line and multi-line boxes.
 */
#include "input/answerbox.h"

#include "input/hungariankey.h"
#include "kit/guard.h"

#include <QKeyEvent>
#include <QTextEdit>

namespace brelo {

AnswerBox::AnswerBox(QWidget* parent)
    : QLineEdit(parent)
{
    setMaxLength(maximumLength);
    // Without a validator or an input mask, the box rejects input only for
    // its length.
    connect(this, &QLineEdit::inputRejected, this, &AnswerBox::cutAtBound);
}

void AnswerBox::keyPressEvent(QKeyEvent* event)
{
    if (hungarianKeys_ && event->text().size() == 1) {
        const QChar typed = event->text().at(0);
        QChar letter = typed;
        // Until this assigns, `letter` equals `typed`, which means no substitution.
        guarded([&] { letter = hungarianKey(typed); });
        if (letter != typed) {
            QKeyEvent substituted(event->type(), event->key(), event->modifiers(), QString(letter),
                                  event->isAutoRepeat(), ushort(event->count()));
            QLineEdit::keyPressEvent(&substituted);
            // Qt reads acceptance from the original event, so the copy's result is carried back.
            event->setAccepted(substituted.isAccepted());
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void AnswerBox::focusInEvent(QFocusEvent* event)
{
    // The base class may select the whole text on focus, so the caret is set afterwards.
    QLineEdit::focusInEvent(event);
    caretToEnd(this);
}

void caretToEnd(QLineEdit* box)
{
    box->setCursorPosition(int(box->text().size()));
    box->deselect();
}

void caretToEnd(QTextEdit* box)
{
    QTextCursor cursor = box->textCursor();
    cursor.movePosition(QTextCursor::End);
    // textCursor() returned a copy; the move shows only once it is set back.
    box->setTextCursor(cursor);
    box->ensureCursorVisible();
}

void appendText(QTextEdit* box, const QString& text)
{
    QTextCursor end(box->document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
}

} // namespace brelo
