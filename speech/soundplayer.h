#pragma once

#include <QObject>

#include <vector>

class QTimer;

struct pa_context;
struct pa_stream;
struct pa_sink_info;
struct pa_threaded_mainloop;

namespace brelo::speech {

// The sound process's connection to the desktop's sound server, through
// PulseAudio's client library on a thread of the library's own. It follows
// the server's output devices (sinks) as they come and go or the default
// one changes, and plays each utterance on a stream of its own on the
// server's default output, opened for it and closed as soon as it has been
// played, so that the server and the sound card rest while nothing sounds.
// A server that does not answer within sound::answerWithinMs is given up:
// what was under way is dropped, and one new connection waits for the
// server until it answers again.
//
// Its functions are called on the thread that made it, except add(); its
// signals come on that thread.
class SoundPlayer : public QObject {
    Q_OBJECT
public:
    enum class State {
        Connecting,
        Ready,    // the server has an output device
        NoServer, // no server is running; tried again every two seconds
        Stalled,  // the server does not answer
        NoDevice, // the server has no output device (a sink only of the
                  // server's own that plays nowhere does not count)
    };

    explicit SoundPlayer(QObject* parent = nullptr);
    ~SoundPlayer() override;

    // Connects to the server.
    void start();
    State state() const { return state_; }

    // Begins utterance `id`, 16-bit mono samples at `sampleRate` that add()
    // hands over; what was playing stops.
    void begin(quint32 id, int sampleRate);
    // More samples of utterance `id`, from any thread; `last`: it is whole.
    void add(quint32 id, const char* samples, qsizetype bytes, bool last);
    // Whether the server has begun to play utterance `id`.
    bool hasStarted(quint32 id);
    // Stops utterance `id` if it is the one under way.
    void drop(quint32 id);

Q_SIGNALS:
    void stateChanged(brelo::speech::SoundPlayer::State state);
    // The server began to play utterance `id` at `clockNs`.
    void playing(quint32 id, qint64 clockNs);

private:
    struct Playback;

    void connectToServer();
    void setState(State state);
    void watch();
    void serverLost(quint64 connection);

    // With the mainloop's lock held:
    void dropConnection();
    void querySinks();
    void open(Playback* playback);
    void writeMore(Playback* playback);
    void close(Playback* playback);
    void forget(Playback* playback);
    bool overdue(qint64 nowNs) const;

    static void contextChanged(pa_context* context, void* player);
    static void sinkListed(pa_context* context, const pa_sink_info* sink, int last, void* player);
    static void streamChanged(pa_stream* stream, void* playback);
    static void streamWants(pa_stream* stream, size_t bytes, void* playback);
    static void streamStarted(pa_stream* stream, void* playback);
    static void streamDrained(pa_stream* stream, int success, void* playback);

    pa_threaded_mainloop* mainloop_ = nullptr;
    State state_ = State::Connecting;
    QTimer* retry_;
    QTimer* watch_;

    // Under the mainloop's lock:
    pa_context* context_ = nullptr;
    quint64 connection_ = 0; // counts the connections made
    bool connected_ = false;
    qint64 connectingSinceNs_ = 0; // 0 once connected, or while already stalled
    bool querying_ = false;
    bool queryAgain_ = false;
    int sinksFound_ = 0;
    int sinks_ = -1; // -1 until listed
    Playback* current_ = nullptr;
    std::vector<Playback*> live_; // every playback that still has a stream
    quint32 lastStarted_ = 0;
};

} // namespace brelo::speech
