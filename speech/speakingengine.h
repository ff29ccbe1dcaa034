#pragma once

#include "speech/speechmodule.h"

#include <QThread>

#include <atomic>

namespace brelo::speech {

class VoiceWorker;

// The engine of the speaking module: eSpeak NG's Hungarian voice on a thread
// of its own, and the sound process (brelo_sound in `folder`) that plays
// what it says. say() and tone() only post the request; a request that a
// newer one has overtaken is dropped before it is synthesised.
class SpeakingEngine : public SpeechEngine {
public:
    SpeakingEngine(const QString& folder, std::function<void(const SpeechReport&)> report);
    ~SpeakingEngine() override;

    void say(const QString& text, int wordsPerMinute) override;
    void tone() override;

private:
    QThread thread_;
    VoiceWorker* worker_;
    std::atomic<quint64> latest_{0};
};

// The samples of the wrong-answer tone: 150 ms of 880 Hz, faded in and out.
QByteArray toneSamples(int sampleRate);

} // namespace brelo::speech
