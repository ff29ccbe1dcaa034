#pragma once

#include "speech/speech.h"

#include <memory>

namespace brelo {

class SpeechEngine;
struct SpeechReport;

// Speech through the module that speaks (speech/speechmodule.h), loaded at
// the first call of say(), tone() or prepare(), never before. Until the
// engine has reported, speech counts as working. When it goes off after the
// learner asked for speech, one line says why on standard error, once per
// run; the controls say it to the learner.
class ModuleSpeech : public Speech {
    Q_OBJECT
public:
    // Words per minute of the normal and the slow speech.
    static constexpr int normalRate = 165;
    static constexpr int slowRate = 110;

    explicit ModuleSpeech(QObject* parent = nullptr);
    ~ModuleSpeech() override;

    void say(const QString& lessonText, bool slow) override;
    void tone() override;
    void prepare() override;
    Trouble trouble() const override;

private:
    // The engine, made at the first call; null when the module is missing.
    SpeechEngine* engine();
    void received(const SpeechReport& report);
    void update();

    std::unique_ptr<SpeechEngine> engine_;
    bool loadTried_ = false;
    bool noModule_ = false;
    int voice_ = -1; // -1 not known yet, 0 missing, 1 ready
    int sound_ = -1;
    Trouble trouble_ = Trouble::None;
    bool asked_ = false; // the learner has asked for speech in this run
    bool told_ = false;  // the line on standard error has been written
};

} // namespace brelo
