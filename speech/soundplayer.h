#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

class QAudioSink;
class QMediaDevices;
class QSocketNotifier;
class QTimer;

struct pa_context;
struct pa_threaded_mainloop;

namespace brelo::speech {

// Watches whether the desktop's sound server can be reached, with a
// connection of its own: it tries every two seconds until one is made, and
// tells when that connection is lost. Qt Multimedia is only touched once the
// server is there, since Qt makes its own connection only once.
class ServerWatch : public QObject {
    Q_OBJECT
public:
    explicit ServerWatch(QObject* parent = nullptr);
    ~ServerWatch() override;

    void start();

Q_SIGNALS:
    void reached();
    void lost();

private:
    void attempt();
    void failed();
    void dropContext();
    static void stateChanged(pa_context* context, void* watch);

    pa_threaded_mainloop* mainloop_ = nullptr;
    pa_context* context_ = nullptr;
    QTimer* retry_;
};

// The sound process: reads commands from standard input and plays them
// through QAudioSink, reporting on standard output (speech/soundprotocol.h).
class SoundPlayer : public QObject {
    Q_OBJECT
public:
    explicit SoundPlayer(QObject* parent = nullptr);
    ~SoundPlayer() override;

private:
    void readCommands();
    void play(quint32 sampleRate, QByteArray samples);
    void stop();
    void serverReached();
    void serverLost();
    void checkOutput();
    void report(const QByteArray& line);
    // Ends the process after the server was lost, so that a new one can
    // connect afresh.
    void giveUp();

    ServerWatch watch_;
    QSocketNotifier* input_;
    QByteArray pending_;
    QMediaDevices* devices_ = nullptr; // made once the server is reached
    QPointer<QAudioSink> sink_;
    int ready_ = -1; // last reported: -1 nothing yet, 0 nosound, 1 ready
};

} // namespace brelo::speech
