#pragma once

#include "kit/feedback.h"

#include <QObject>
#include <QString>

// What the drill windows ask of speech: say a Hungarian text of the lesson,
// sound a short tone, and tell whether that can be heard now. The program
// owns one Speech; the real one speaks through the desktop's sound server
// (speech/modulespeech.h), tests may put a recording one in its place.
namespace brelo {

class Speech : public QObject, public ToneSource {
    Q_OBJECT
public:
    // Why nothing can be heard; each has a sentence of its own.
    enum class Trouble {
        None,          // speech works, or has not been tried yet
        NoServer,      // no sound server is running, or it went away
        ServerStalled, // the sound server does not answer
        NoDevice,      // the sound server has no output device
        NoVoice,       // the synthesizer's Hungarian voice is not installed
        DamagedVoice,  // the voice's data is there but cannot be used
        NoModule,      // the part of the program that speaks is missing
        NotAnswering,  // the part of the program that speaks does not answer
    };

    using QObject::QObject;

    // Says `lessonText`, Hungarian as the lesson writes it, more slowly when
    // `slow`; what is still being said stops. Returns at once.
    virtual void say(const QString& lessonText, bool slow) = 0;
    // A short tone through the same sound output (the wrong-answer beep where
    // the toolkit has none). Returns at once.
    void tone() override = 0;
    // Gets speech ready ahead of its first use, without a sound.
    virtual void prepare() = 0;

    virtual Trouble trouble() const = 0;
    bool canSpeak() const { return trouble() == Trouble::None; }
    // A tone needs the sound output only, not the voice.
    bool canSound() const override
    {
        const Trouble now = trouble();
        return now == Trouble::None || now == Trouble::NoVoice || now == Trouble::DamagedVoice;
    }

    // The one sentence that tells the learner why speech is off; empty for
    // Trouble::None.
    static QString troubleText(Trouble trouble);

Q_SIGNALS:
    // trouble() changed: speech went off, or came back.
    void troubleChanged();
    // The first samples of an utterance or tone were handed to the sound
    // server at `clockNs`, nanoseconds on the system's monotonic clock (the
    // clock of std::chrono::steady_clock and QElapsedTimer).
    void soundStarted(qint64 clockNs);
};

} // namespace brelo
