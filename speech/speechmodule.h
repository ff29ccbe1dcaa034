#pragma once

#include <QString>
#include <QtPlugin>

#include <functional>
#include <memory>

// The contract between the program and the part of it that speaks. That
// part looks after the sound process (lib/brelo/brelo_sound), which holds
// the speech synthesizer and the connection to the sound server; it is a
// module of its own (lib/brelo/libbrelo_speech.so), loaded when speech is
// first used. This header holds the interfaces only, nothing that has to be
// linked.
namespace brelo {

// What the speaking part has found out so far. Each part of it is Unknown
// until the sound process has said.
struct SpeechFindings {
    enum class Part {
        Working,      // the sound process runs, or is started when needed
        NotAnswering, // it did not answer within two seconds; a new one is on its way
        Missing,      // it cannot be started
    };
    enum class Sound {
        Unknown,
        Ready,    // the server plays on its default output
        NoServer, // no server is running
        Stalled,  // the server does not answer
        NoDevice, // the server has no output device
    };
    enum class Voice {
        Unknown,
        Ready,
        Missing, // not installed
        Damaged, // its data made the sound process fail, or gives no sound
    };
    Part part = Part::Working;
    Sound sound = Sound::Unknown;
    Voice voice = Voice::Unknown;

    bool operator==(const SpeechFindings&) const = default;
};

// Synthesis and sound output, in a process of their own: every call returns
// at once.
class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;

    // Says `text`, already prepared for the synthesizer (speech/spokentext.h),
    // at `wordsPerMinute`; an utterance still playing stops. What cannot
    // start within half a second is dropped, never played late.
    virtual void say(const QString& text, int wordsPerMinute) = 0;
    // A short tone; an utterance still playing stops.
    virtual void tone() = 0;
};

class SpeechModule {
public:
    virtual ~SpeechModule() = default;

    // A new engine, which starts its sound process at once; `folder` is
    // where the module lies (the sound process lies beside it). `changed`
    // receives the findings whenever they change; `started` the moment the
    // first samples of an utterance or tone were played by the sound server,
    // in nanoseconds on the system's monotonic clock. Both are called on the
    // thread that made the engine, from its event loop.
    virtual std::unique_ptr<SpeechEngine> createEngine(const QString& folder,
                                                       std::function<void(const SpeechFindings&)> changed,
                                                       std::function<void(qint64 clockNs)> started) = 0;
};

// The module, loaded once from beside the program (lib/brelo, or
// ../lib/brelo next to the program's folder); null when it cannot be found
// or loaded, with `why` saying what went wrong. `folder` receives where it
// lies.
SpeechModule* speechModule(QString* why, QString* folder);

} // namespace brelo

#define BreloSpeechModule_iid "org.example.brelo.SpeechModule/2"
Q_DECLARE_INTERFACE(brelo::SpeechModule, BreloSpeechModule_iid)
