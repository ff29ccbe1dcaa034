#pragma once

#include "speech/soundplayer.h"

#include <QByteArray>
#include <QObject>
#include <QThread>

#include <atomic>

class QSocketNotifier;
class QTimer;

namespace brelo::speech {

namespace sound {
struct Request;
}

class EspeakVoice;

// The sound process: reads the program's requests from standard input,
// has the voice say them on a thread of its own, plays them through the
// SoundPlayer as the samples come, and reports on standard output
// (speech/soundprotocol.h). A request that has not started to sound half a
// second after the program made it is dropped; a voice that makes no
// progress for a few seconds ends the process, so that the program starts a
// new one and counts the failure against the voice data.
class SoundProcess : public QObject {
    Q_OBJECT
public:
    // `withVoice`: false to load no voice and only sound tones.
    explicit SoundProcess(bool withVoice, QObject* parent = nullptr);
    ~SoundProcess() override;

private:
    void readRequests();
    void handle(const sound::Request& request, const QByteArray& text);
    void voiceLoaded(int status, int sampleRate);
    void soundChanged(SoundPlayer::State state);
    void played(quint32 id, qint64 clockNs);
    void dropLate();
    void drop(quint32 id);
    void watchVoice();
    void report(const QByteArray& line);

    // On the voice's thread.
    void speak(quint32 id, const QString& text, int wordsPerMinute);

    SoundPlayer player_;
    QSocketNotifier* input_;
    QByteArray pending_;
    QThread voiceThread_;
    QObject* voiceSide_; // lives on the voice's thread
    EspeakVoice* voice_ = nullptr; // used on the voice's thread only
    int voiceStatus_ = -1;         // -1 while loading or without the voice
    int voiceRate_ = 22050;
    bool withVoice_;
    // The request the voice and the player work on; 0 for none.
    std::atomic<quint32> latest_{0};
    // When the voice began its work under way (0: idle), and when it last
    // handed over samples.
    std::atomic<qint64> voiceBusySinceNs_{0};
    std::atomic<qint64> voiceProgressNs_{0};
    QTimer* startDeadline_;
    QTimer* voiceWatch_;
};

} // namespace brelo::speech
