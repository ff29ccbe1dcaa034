#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <mutex>

namespace brelo::speech {

// eSpeak NG's Hungarian voice, synthesising into memory: 16-bit mono
// samples at sampleRate(). eSpeak keeps one state per process, so there is
// one voice per process; it may be used from any thread, one call at a time.
// It lives until the process ends: eSpeak cannot be shut down and started
// again reliably (its shutdown waits for a thread that never ends).
class EspeakVoice {
public:
    enum class Status {
        Ready,
        NoData,      // the synthesizer's data cannot be found or read
        NoHungarian, // the data has no Hungarian voice
    };

    // The voice, made at the first call: it reads the synthesizer's data
    // (from ESPEAK_DATA_PATH where that is set) and chooses the Hungarian
    // voice.
    static EspeakVoice& instance();
    EspeakVoice(const EspeakVoice&) = delete;
    EspeakVoice& operator=(const EspeakVoice&) = delete;

    Status status() const { return status_; }
    int sampleRate() const { return sampleRate_; }

    // The samples of `text` at `wordsPerMinute`. Between its blocks the
    // synthesis asks `abandoned` and gives up, returning nothing, once it
    // answers true. Empty when the voice is not ready.
    QByteArray synthesize(const QString& text, int wordsPerMinute, const std::function<bool()>& abandoned = {});

    // The phonemes the voice says for `text`, in IPA, with a tie bar in each
    // affricate (t͡s); words are separated by blanks, where the voice does not
    // join them. Empty when the voice is not ready.
    QString phonemes(const QString& text);

private:
    EspeakVoice();

    std::mutex mutex_;
    Status status_ = Status::NoData;
    int sampleRate_ = 0;
};

} // namespace brelo::speech
