#include "speech/espeakvoice.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QStringList>

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <cstdlib>

namespace brelo::speech {

namespace {

// --- How the voice is set up and what each synthesis is told -----------------

// The Hungarian voice; punctuation and capital letters are never spelt out.
bool setUpVoice()
{
    if (espeak_ng_SetVoiceByName("hu") != ENS_OK)
        return false;
    espeak_ng_SetParameter(espeakPUNCTUATION, espeakPUNCT_NONE, 0);
    espeak_ng_SetParameter(espeakCAPITALS, 0, 0);
    return true;
}

// The flags of every synthesis: the text is UTF-8, a word's phoneme codes
// between [[ and ]] are said as those phonemes (speech/spokentext.h hands a
// few words over so), and a text that begins with "<speak" is SSML.
unsigned synthesisFlags(const QByteArray& utf8)
{
    unsigned flags = espeakCHARS_UTF8 | espeakPHONEMES;
    if (utf8.startsWith("<speak"))
        flags |= espeakSSML;
    return flags;
}

// Milliseconds of sound in each block that the synthesizer hands over: the
// first block is what the first sound waits for.
constexpr int blockMs = 40;

// -----------------------------------------------------------------------------

// The files of the data that the Hungarian voice reads.
const char* const voiceFiles[] = {"phontab", "phonindex", "phondata", "intonations", "hu_dict"};

// The voice must say this word with sound of at least this length and level,
// or its data is damaged (an empty or garbled dictionary gives silence).
const char checkWord[] = "ablak";
constexpr double checkSeconds = 0.15;
constexpr int checkPeak = 1000;

// The synthesis under way, under the voice's lock; blocks that eSpeak
// delivers outside one, such as the rest of an abandoned one, are dropped.
const std::function<bool(const char*, qsizetype)>* taking = nullptr;
bool gaveUp = false;

int take(short* samples, int count, espeak_EVENT*)
{
    if (!taking || gaveUp)
        return 1;
    if (samples && count > 0 && !(*taking)(reinterpret_cast<const char*>(samples), qsizetype(count) * 2)) {
        gaveUp = true;
        return 1; // stops the synthesis
    }
    return 0;
}

// The folder of the synthesizer's data, as eSpeak finds it.
QString dataFolder()
{
    espeak_ng_InitializePath(nullptr);
    const char* folder = nullptr;
    espeak_Info(&folder);
    return folder ? QString::fromLocal8Bit(folder) : QString();
}

int peakOf(const QByteArray& samples)
{
    const auto* values = reinterpret_cast<const qint16*>(samples.constData());
    int peak = 0;
    for (qsizetype i = 0; i < samples.size() / 2; ++i)
        peak = std::max(peak, std::abs(int(values[i])));
    return peak;
}

} // namespace

EspeakVoice& EspeakVoice::instance()
{
    static EspeakVoice* voice = new EspeakVoice;
    return *voice;
}

QByteArray EspeakVoice::dataFingerprint()
{
    const QString folder = dataFolder();
    QByteArray facts = folder.toLocal8Bit();
    for (const char* name : voiceFiles) {
        const QFileInfo file(folder + QLatin1Char('/') + QLatin1String(name));
        facts += ' ' + QByteArray(name) + ':' + QByteArray::number(file.exists() ? file.size() : -1) + ':'
                 + QByteArray::number(file.lastModified().toMSecsSinceEpoch());
    }
    return QCryptographicHash::hash(facts, QCryptographicHash::Sha1).toHex().left(16);
}

EspeakVoice::EspeakVoice()
{
    status_ = load();
}

EspeakVoice::Status EspeakVoice::load()
{
    const QString folder = dataFolder();
    const auto present = [&folder](const char* name) {
        return QFileInfo(folder + QLatin1Char('/') + QLatin1String(name)).isFile();
    };
    if (folder.isEmpty() || !present("phontab"))
        return Status::NoData;
    // Without its dictionary the voice would be chosen all the same, and
    // would complain on standard error at every word.
    if (!present("hu_dict"))
        return Status::NoHungarian;
    // The espeak_ng calls return their trouble instead of printing it.
    espeak_ng_ERROR_CONTEXT context = nullptr;
    if (espeak_ng_Initialize(&context) != ENS_OK) {
        espeak_ng_ClearErrorContext(&context);
        return Status::Damaged;
    }
    if (espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, blockMs, nullptr) != ENS_OK)
        return Status::Damaged;
    sampleRate_ = espeak_ng_GetSampleRate();
    espeak_SetSynthCallback(take);
    if (!setUpVoice())
        return Status::Damaged;
    status_ = Status::Ready;
    const QByteArray check = synthesize(QString::fromLatin1(checkWord), 165);
    if (sampleRate_ <= 0 || double(check.size()) / 2 / sampleRate_ < checkSeconds || peakOf(check) < checkPeak)
        return Status::Damaged;
    return Status::Ready;
}

bool EspeakVoice::speak(const QString& text, int wordsPerMinute,
                        const std::function<bool(const char*, qsizetype)>& handOver)
{
    if (status_ != Status::Ready)
        return false;
    const std::lock_guard<std::mutex> lock(mutex_);
    espeak_ng_SetParameter(espeakRATE, wordsPerMinute, 0);
    const QByteArray utf8 = text.toUtf8();
    taking = &handOver;
    gaveUp = false;
    espeak_ng_Synthesize(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0, synthesisFlags(utf8),
                         nullptr, nullptr);
    taking = nullptr;
    return !gaveUp;
}

QByteArray EspeakVoice::synthesize(const QString& text, int wordsPerMinute, const std::function<bool()>& abandoned)
{
    QByteArray samples;
    const bool whole = speak(text, wordsPerMinute, [&](const char* data, qsizetype bytes) {
        if (abandoned && abandoned())
            return false;
        samples.append(data, bytes);
        return true;
    });
    return whole ? samples : QByteArray();
}

QString EspeakVoice::phonemes(const QString& text)
{
    if (status_ != Status::Ready)
        return {};
    const std::lock_guard<std::mutex> lock(mutex_);
    // eSpeak reads [[ ]] here as its last synthesis was told to read them.
    espeak_ng_Synthesize("", 1, 0, POS_CHARACTER, 0, synthesisFlags({}), nullptr, nullptr);
    const QByteArray utf8 = text.toUtf8();
    const void* position = utf8.constData();
    // IPA, affricates tied with U+0361 (bits 8 to 23 hold the tie).
    const int mode = espeakPHONEMES_IPA | espeakPHONEMES_TIE | (0x0361 << 8);
    QStringList clauses;
    while (position) {
        const char* clause = espeak_TextToPhonemes(&position, espeakCHARS_UTF8, mode);
        if (clause && *clause)
            clauses.append(QString::fromUtf8(clause).trimmed());
    }
    return clauses.join(QLatin1Char(' '));
}

} // namespace brelo::speech
