#pragma once

#include <QString>

namespace brelo {

// Exercise codes as stored in SharedValues::exerciseCode.
namespace exercise {
inline constexpr int none = 0;
inline constexpr int possessive1 = 1;   // 1a
inline constexpr int possessive2 = 2;   // 1b
inline constexpr int possessive3 = 3;   // 1c
inline constexpr int possessiveAny = 4; // 1a-c
inline constexpr int infinitive = 5;    // 2
inline constexpr int rewrite = 6;       // 4
} // namespace exercise

// The values through which the windows hand work to each other. They live
// for the whole run and belong to no window.
struct SharedValues {
    int exerciseCode = exercise::none;
    int splashDone = 0;
    QString windowTitle;
    QString msgWrong;
};

// Resets the wrong-answer text and the caption base; every drill window
// calls it while it loads.
void setMessages(SharedValues& shared);

// The help message of both drill windows.
QString drillHelpText();
// The paragraph under the help message on what the program adds to the
// lesson: the rule after a wrong answer, the meaning after a right one,
// Ctrl+L to listen, and the chooser's Progress menu.
QString drillHelpAdditions();

// Start of the message that shows the solution; the answer follows it.
QString solutionPrefix();

} // namespace brelo
