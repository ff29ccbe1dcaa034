#include "speech/modulespeech.h"

#include "speech/speechmodule.h"
#include "speech/spokentext.h"

#include <cstdio>

namespace brelo {

ModuleSpeech::ModuleSpeech(QObject* parent)
    : Speech(parent)
{
}

// The engine stops its threads and its sound process before the reports'
// receiver goes.
ModuleSpeech::~ModuleSpeech() = default;

SpeechEngine* ModuleSpeech::engine()
{
    if (!loadTried_) {
        loadTried_ = true;
        QString folder;
        if (SpeechModule* module = speechModule(nullptr, &folder)) {
            engine_ = module->createEngine(folder, [this](const SpeechReport& report) {
                QMetaObject::invokeMethod(this, [this, report] { received(report); }, Qt::QueuedConnection);
            });
        }
        noModule_ = !engine_;
        update();
    }
    return engine_.get();
}

void ModuleSpeech::say(const QString& lessonText, bool slow)
{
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

void ModuleSpeech::received(const SpeechReport& report)
{
    switch (report.kind) {
    case SpeechReport::Kind::Voice:
        voice_ = report.ok ? 1 : 0;
        break;
    case SpeechReport::Kind::Sound:
        sound_ = report.ok ? 1 : 0;
        break;
    case SpeechReport::Kind::Missing:
        noModule_ = true;
        break;
    case SpeechReport::Kind::Started:
        Q_EMIT soundStarted(report.clockNs);
        return;
    }
    update();
}

void ModuleSpeech::update()
{
    const Trouble now = noModule_ ? Trouble::NoModule
        : sound_ == 0             ? Trouble::NoSound
        : voice_ == 0             ? Trouble::NoVoice
                                  : Trouble::None;
    if (now != Trouble::None && asked_ && !told_) {
        told_ = true;
        std::fprintf(stderr, "brelo: speech is off: %s\n", qPrintable(troubleText(now)));
    }
    if (now == trouble_)
        return;
    trouble_ = now;
    Q_EMIT troubleChanged();
}

} // namespace brelo
