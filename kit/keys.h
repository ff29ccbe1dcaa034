#pragma once

#include <QKeyEvent>

namespace brelo {

// Enter or Return with no modifier (the keypad's Enter included).
inline bool isPlainEnter(const QKeyEvent* event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace brelo
