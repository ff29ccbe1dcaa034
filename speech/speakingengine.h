#pragma once

#include "speech/speechmodule.h"

#include <QByteArray>
#include <QList>
#include <QObject>

class QProcess;
class QTimer;

namespace brelo::speech {

// Failures of the sound process counted against the voice data it used:
// three within a minute with the same data mean that the data is damaged.
// A failure with other data starts the count afresh.
class VoiceFailures {
public:
    static constexpr int allowed = 3;
    static constexpr qint64 withinMs = 60'000;

    // Counts a failure at `atMs` (any steady clock) with the voice data
    // `fingerprint`; true once that data counts as damaged.
    bool count(const QByteArray& fingerprint, qint64 atMs);

private:
    QByteArray fingerprint_;
    QList<qint64> times_;
};

// The engine of the speaking module: it starts the sound process (brelo_sound
// in `folder`) when it is made, hands it the requests and reads its reports,
// on the thread that made it. A sound process that ends without being asked
// to is started again a second later; three such ends within a minute with
// the same voice data make the voice count as damaged, and the next one
// sounds tones only. A sound process that does not answer within two seconds
// is ended and started again. One that cannot be started at all, or ends
// three times in a row before saying anything, makes the speaking part
// count as missing.
class SpeakingEngine : public QObject, public SpeechEngine {
public:
    SpeakingEngine(const QString& folder, std::function<void(const SpeechFindings&)> changed,
                   std::function<void(qint64)> started);
    ~SpeakingEngine() override;

    void say(const QString& text, int wordsPerMinute) override;
    void tone() override;

private:
    void send(quint32 kind, const QByteArray& text, int wordsPerMinute);
    void startProcess();
    void readReports();
    void report(const QByteArray& line);
    void ended();
    void notAnswering();
    void answered(quint32 id);
    void setFindings(const SpeechFindings& findings);

    QString folder_;
    std::function<void(const SpeechFindings&)> changed_;
    std::function<void(qint64)> started_;
    QProcess* process_ = nullptr;
    QTimer* restart_;
    QTimer* answer_;
    SpeechFindings findings_;
    VoiceFailures failures_;
    QByteArray fingerprint_;
    bool withVoice_ = true;
    bool greeted_ = false;     // the process under way has said hello
    bool endedByUs_ = false;
    int failedStarts_ = 0;
    quint32 lastId_ = 0;
    quint32 awaited_ = 0; // the request whose answer the engine waits for; 0 for none
};

} // namespace brelo::speech
