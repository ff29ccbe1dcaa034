/*
 * Supplies the fixed wording of the drill windows: setMessages() writes into the shared values,
 * while the other functions return their text.
 */
#include "drill/shared.h"

namespace brelo {

void setMessages(SharedValues& shared)
{
    shared.msgWrong = QStringLiteral("Sorry, it's wrong. Try again. Pay attention to the spelling too.");
    // Assigned anew, because DrillWindow::beginLoad() appends " 9. lecke" right after this call;
    // without the reset a second load would carry that ending twice.
    shared.windowTitle = QStringLiteral("  Brelo!");
}

QString drillHelpText()
{
    return QStringLiteral("Click the \"Start\" button and put your solution in the gap. Then press the \"Enter\" "
                          "key. Go on.\r\n\r\nIf you want to see how to type the special Hungarian characters "
                          "(\u00E1, \u00E9 etc.) on an English keyboard, click the \"Char\" button. If you want "
                          "that information to desappear, click again.");
}

QString drillHelpAdditions()
{
    return QStringLiteral("The program also helps you: after a wrong answer the box names the rule of the "
                          "lesson that the answer broke, and after a right answer the line at the bottom says what "
                          "it means. Press Ctrl+L to hear the word or sentence. In the chooser, the Progress menu can "
                          "remember your progress and bring back what you missed.");
}

QString solutionPrefix()
{
    // The space at the end separates the colon from the answer that follows.
    return QStringLiteral("The correct solution is: ");
}

} // namespace brelo
