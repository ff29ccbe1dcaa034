#include "speech/espeakvoice.h"

#include <QFileInfo>
#include <QStringList>

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

namespace brelo::speech {

namespace {

// How eSpeak reads the texts it is handed: UTF-8, with a word's phoneme codes
// between [[ and ]] (speech/spokentext.h hands a few words over so).
constexpr unsigned int textFlags = espeakCHARS_UTF8 | espeakPHONEMES;

// What the synthesis under way collects. Only one runs at a time (under the
// voice's lock); blocks that eSpeak delivers outside one, such as the rest
// of an abandoned one, are dropped.
struct Collected {
    QByteArray samples;
    const std::function<bool()>* abandoned = nullptr;
};
Collected* collecting = nullptr;

int collect(short* samples, int count, espeak_EVENT*)
{
    Collected* collected = collecting;
    if (!collected)
        return 0;
    if (collected->abandoned && *collected->abandoned && (*collected->abandoned)()) {
        collected->samples.clear();
        return 1; // stops the synthesis
    }
    if (samples && count > 0)
        collected->samples.append(reinterpret_cast<const char*>(samples), qsizetype(count) * 2);
    return 0;
}

} // namespace

EspeakVoice& EspeakVoice::instance()
{
    static EspeakVoice* voice = new EspeakVoice;
    return *voice;
}

EspeakVoice::EspeakVoice()
{
    // The espeak_ng calls return their trouble instead of printing it.
    espeak_ng_InitializePath(nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    if (espeak_ng_Initialize(&context) != ENS_OK) {
        espeak_ng_ClearErrorContext(&context);
        return;
    }
    if (espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr) != ENS_OK)
        return;
    sampleRate_ = espeak_ng_GetSampleRate();
    espeak_SetSynthCallback(collect);
    // Without its dictionary the voice would be chosen all the same, and
    // would complain on standard error at every word.
    const char* dataFolder = nullptr;
    espeak_Info(&dataFolder);
    const bool dictionary = dataFolder && QFileInfo(QString::fromLocal8Bit(dataFolder) + QStringLiteral("/hu_dict")).isReadable();
    if (!dictionary || espeak_ng_SetVoiceByName("hu") != ENS_OK) {
        status_ = Status::NoHungarian;
        return;
    }
    // Punctuation and capital letters are never spelt out.
    espeak_ng_SetParameter(espeakPUNCTUATION, espeakPUNCT_NONE, 0);
    espeak_ng_SetParameter(espeakCAPITALS, 0, 0);
    status_ = Status::Ready;
}

QByteArray EspeakVoice::synthesize(const QString& text, int wordsPerMinute, const std::function<bool()>& abandoned)
{
    if (status_ != Status::Ready)
        return {};
    const std::lock_guard<std::mutex> lock(mutex_);
    espeak_ng_SetParameter(espeakRATE, wordsPerMinute, 0);
    const QByteArray utf8 = text.toUtf8();
    Collected collected;
    collected.abandoned = &abandoned;
    collecting = &collected;
    espeak_ng_Synthesize(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0, textFlags, nullptr, nullptr);
    collecting = nullptr;
    return collected.samples;
}

QString EspeakVoice::phonemes(const QString& text)
{
    if (status_ != Status::Ready)
        return {};
    const std::lock_guard<std::mutex> lock(mutex_);
    // eSpeak reads [[ ]] here as its last synthesis was told to read them.
    espeak_ng_Synthesize("", 1, 0, POS_CHARACTER, 0, textFlags, nullptr, nullptr);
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
