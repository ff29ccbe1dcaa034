#pragma once

#include "speech/speech.h"
#include "speech/speechmodule.h"

#include <memory>

class QTimer;

namespace brelo {

// Speech through the module that speaks (speech/speechmodule.h), loaded at
// the first call of say(), tone() or prepare(), never before. Whether a sound
// server can be there is found out when it is made, without loading anything
// (speech/soundserver.h): with none, speech is off from the start, and it is
// looked for every two seconds until one is there. Until the engine has
// reported, speech counts as working. When it goes off after the learner
// asked for speech, one line says why on standard error, once per reason and
// run (a damaged voice always has its line); the controls say it to the
// learner.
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
    // The engine, made at the first call once a server can be there; null
    // when the module is missing or no server can be there.
    SpeechEngine* engine();
    void lookForServer();
    void update();

    std::unique_ptr<SpeechEngine> engine_;
    QTimer* serverSearch_;
    bool serverAbsent_ = false;
    bool loadTried_ = false;
    bool noModule_ = false;
    SpeechFindings findings_;
    Trouble trouble_ = Trouble::None;
    bool asked_ = false; // the learner has asked for speech in this run
    unsigned told_ = 0;  // the reasons said on standard error, a bit each
};

} // namespace brelo
