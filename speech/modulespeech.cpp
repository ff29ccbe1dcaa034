/*
 * Turns requests for speech into calls on an engine that is loaded late, and boils everything that
 * can be wrong down to one current trouble. say(), tone() and prepare() all go through engine(),
 * which loads at most once and not while the server is known to be absent. The engine's reports
 * come back as queued calls that store the findings, and update() then works out the trouble and
 * signals a change.
 */
#include "speech/modulespeech.h"

#include "speech/soundserver.h"
#include "speech/spokentext.h"

#include <QTimer>

#include <cstdio>

namespace brelo {

namespace {

// Without a server, how often it is looked for.
constexpr int serverSearchMs = 2000;

// The first fault found wins, in the order part, sound, voice: with no device and a damaged voice
// the result is NoDevice. Unknown counts as no fault.
Speech::Trouble troubleOf(const SpeechFindings& findings)
{
    using Trouble = Speech::Trouble;
    switch (findings.part) {
    case SpeechFindings::Part::Working:
        break;
    case SpeechFindings::Part::NotAnswering:
        return Trouble::NotAnswering;
    case SpeechFindings::Part::Missing:
        return Trouble::NoModule;
    }
    switch (findings.sound) {
    case SpeechFindings::Sound::Unknown:
    case SpeechFindings::Sound::Ready:
        break;
    case SpeechFindings::Sound::NoServer:
        return Trouble::NoServer;
    case SpeechFindings::Sound::Stalled:
        return Trouble::ServerStalled;
    case SpeechFindings::Sound::NoDevice:
        return Trouble::NoDevice;
    }
    switch (findings.voice) {
    case SpeechFindings::Voice::Unknown:
    case SpeechFindings::Voice::Ready:
        break;
    case SpeechFindings::Voice::Missing:
        return Trouble::NoVoice;
    case SpeechFindings::Voice::Damaged:
        return Trouble::DamagedVoice;
    }
    return Trouble::None;
}

} // namespace

ModuleSpeech::ModuleSpeech(QObject* parent)
    : Speech(parent)
    , serverSearch_(new QTimer(this))
{
    serverSearch_->setInterval(serverSearchMs);
    connect(serverSearch_, &QTimer::timeout, this, &ModuleSpeech::lookForServer);
    lookForServer();
    if (serverAbsent_)
        serverSearch_->start();
}

// The engine ends its sound process before the reports' receiver goes.
ModuleSpeech::~ModuleSpeech() = default;

void ModuleSpeech::lookForServer()
{
    serverAbsent_ = speech::soundServerPresence() == speech::ServerPresence::Absent;
    if (!serverAbsent_)
        serverSearch_->stop();
    update();
}

SpeechEngine* ModuleSpeech::engine()
{
    if (!loadTried_ && !serverAbsent_) {
        // Set before the attempt, so a failed load is not repeated.
        loadTried_ = true;
        serverSearch_->stop();
        QString folder;
        if (SpeechModule* module = speechModule(nullptr, &folder)) {
            engine_ = module->createEngine(
                folder,
                [this](const SpeechFindings& findings) {
                    // Queued, so the findings change in this object's thread and only after the
                    // engine's callback has returned.
                    QMetaObject::invokeMethod(this, [this, findings] {
                        findings_ = findings;
                        update();
                    }, Qt::QueuedConnection);
                },
                [this](qint64 clockNs) {
                    // The time travels with the call, so waiting in the queue does not alter it.
                    QMetaObject::invokeMethod(this, [this, clockNs] { Q_EMIT soundStarted(clockNs); },
                                              Qt::QueuedConnection);
                });
        }
        // Also true when the module was found but gave no engine.
        noModule_ = !engine_;
        update();
    }
    return engine_.get();
}

void ModuleSpeech::say(const QString& lessonText, bool slow)
{
    // Must precede engine(), whose update() may already have a reason to print.
    asked_ = true;
    if (SpeechEngine* speaker = engine(); speaker && canSpeak())
        speaker->say(speech::spokenText(lessonText), slow ? slowRate : normalRate);
    update();
}

void ModuleSpeech::tone()
{
    if (SpeechEngine* speaker = engine(); speaker && canSound())
        speaker->tone();
}

void ModuleSpeech::prepare()
{
    engine();
}

Speech::Trouble ModuleSpeech::trouble() const
{
    return trouble_;
}

void ModuleSpeech::update()
{
    // Once an engine exists its findings decide, and serverAbsent_ no longer counts.
    const Trouble now = noModule_         ? Trouble::NoModule
                      : engine_           ? troubleOf(findings_)
                      : serverAbsent_     ? Trouble::NoServer
                                          : Trouble::None;
    const unsigned bit = 1u << unsigned(now);
    // Stands before the early return below, because say() can make a line due for a trouble that
    // is already current. Bits are never cleared, so a trouble that returns is signalled again but
    // not printed again.
    if (now != Trouble::None && (asked_ || now == Trouble::DamagedVoice) && !(told_ & bit)) {
        told_ |= bit;
        std::fprintf(stderr, "brelo: speech is off: %s\n", qPrintable(troubleText(now)));
    }
    if (now == trouble_)
        return;
    trouble_ = now;
    Q_EMIT troubleChanged();
}

} // namespace brelo
