#pragma once

#include <QString>

class QWidget;

namespace brelo {

class Feedback;
class RandomSource;
class RecordKeeper;
class Speech;
class SpeechChoices;
struct SharedValues;

// What a drill window asks of the program that opened it: the values the
// windows hand each other, the seams for boxes and draws, the learning
// record, speech, and the moves to another window. The program implements
// it; a drill window knows nothing else of the program.
class DrillHost {
public:
    virtual SharedValues& shared() = 0;
    virtual Feedback& feedback() = 0;
    virtual RandomSource& random() = 0;
    virtual RecordKeeper& records() = 0;
    virtual Speech& speech() = 0;
    virtual SpeechChoices& speechChoices() = 0;

    // Shows the exercise chooser.
    virtual void showChooser() = 0;
    // Opens the drill window that serves exercise `code`, applies its preset
    // and closes `opener`; for exercise 4, `rewriteHeading` is the heading.
    virtual void openExercise(QWidget* opener, int code, const QString& rewriteHeading = QString()) = 0;

protected:
    ~DrillHost() = default;
};

} // namespace brelo
