#pragma once

#include <QString>
#include <QtPlugin>

#include <functional>
#include <memory>

// The contract between the program and the part of it that speaks. That part
// needs the speech synthesizer and, in its sound process, the multimedia
// libraries, which the drills do not; it is a module of its own
// (lib/brelo/libbrelo_speech.so), loaded when speech is first used, so that
// starting the program never loads either. This header holds the interfaces
// only, nothing that has to be linked.
namespace brelo {

// What the speaking part tells the program. Reports come on a thread of the
// engine's own; the receiver moves them to its thread.
struct SpeechReport {
    enum class Kind {
        Voice,   // `ok`: the Hungarian voice is ready (false: not installed)
        Sound,   // `ok`: sound can be heard (false: no server or no output device)
        Missing, // the sound process cannot be started
        Started, // the first samples of an utterance were handed to the sound server at `clockNs`
    };
    Kind kind = Kind::Sound;
    bool ok = false;
    qint64 clockNs = 0; // monotonic clock, nanoseconds
};

// Synthesis and sound output, working on threads and in a process of their
// own: every call returns at once.
class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;

    // Says `text`, already prepared for the synthesizer (speech/spokentext.h),
    // at `wordsPerMinute`; an utterance still playing stops.
    virtual void say(const QString& text, int wordsPerMinute) = 0;
    // A short tone; an utterance still playing stops.
    virtual void tone() = 0;
};

class SpeechModule {
public:
    virtual ~SpeechModule() = default;

    // A new engine; `folder` is where the module lies (its sound process lies
    // beside it), `report` receives what the engine finds out, first whether
    // the voice and the sound output are there.
    virtual std::unique_ptr<SpeechEngine> createEngine(const QString& folder,
                                                       std::function<void(const SpeechReport&)> report) = 0;
};

// The module, loaded once from beside the program (lib/brelo, or
// ../lib/brelo next to the program's folder); null when it cannot be found
// or loaded, with `why` saying what went wrong. `folder` receives where it
// lies.
SpeechModule* speechModule(QString* why, QString* folder);

} // namespace brelo

#define BreloSpeechModule_iid "org.example.brelo.SpeechModule/1"
Q_DECLARE_INTERFACE(brelo::SpeechModule, BreloSpeechModule_iid)
