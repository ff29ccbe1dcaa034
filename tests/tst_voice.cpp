// The voice itself, without sound output: the samples it makes, at the two
// rates, a synthesis abandoned for a newer utterance, a text in SSML, and
// the tone of the wrong-answer beep.

#include "speech/espeakvoice.h"
#include "speech/modulespeech.h"
#include "speech/tone.h"

#include <QTest>

#include <cmath>

using brelo::ModuleSpeech;
using brelo::speech::EspeakVoice;

namespace {

double seconds(const QByteArray& samples, int rate)
{
    return double(samples.size()) / 2 / rate;
}

double peak(const QByteArray& samples)
{
    const auto* values = reinterpret_cast<const qint16*>(samples.constData());
    double highest = 0;
    for (qsizetype i = 0; i < samples.size() / 2; ++i)
        highest = std::max(highest, std::abs(double(values[i])));
    return highest;
}

} // namespace

class TestVoice : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QCOMPARE(EspeakVoice::instance().status(), EspeakVoice::Status::Ready); }

    void samples()
    {
        EspeakVoice& voice = EspeakVoice::instance();
        const QString sentence = QStringLiteral("Ma reggel Edit korán akar felkelni.");
        const QByteArray normal = voice.synthesize(sentence, ModuleSpeech::normalRate);
        const QByteArray slow = voice.synthesize(sentence, ModuleSpeech::slowRate);
        const QByteArray word = voice.synthesize(QStringLiteral("ablakom"), ModuleSpeech::normalRate);
        QVERIFY(peak(normal) > 3000);
        QVERIFY(seconds(word, voice.sampleRate()) > 0.3 && seconds(word, voice.sampleRate()) < 1.5);
        QVERIFY(seconds(normal, voice.sampleRate()) > 3 * seconds(word, voice.sampleRate()));
        QVERIFY(seconds(slow, voice.sampleRate()) > 1.3 * seconds(normal, voice.sampleRate()));
    }

    // A word handed over as phoneme codes is said as the word, not spelt
    // out with its brackets.
    void phonemeInput()
    {
        EspeakVoice& voice = EspeakVoice::instance();
        // Read as letters, the codes of "akar" would end in "kettő".
        const double word = seconds(voice.synthesize(QStringLiteral("akar"), ModuleSpeech::normalRate),
                                    voice.sampleRate());
        const double phonemes = seconds(voice.synthesize(QStringLiteral("[[_!'AkAR2]]"), ModuleSpeech::normalRate),
                                        voice.sampleRate());
        QVERIFY2(std::abs(phonemes - word) < 0.1 * word,
                 qPrintable(QStringLiteral("\"akar\" %1 s, its phonemes %2 s").arg(word).arg(phonemes)));
    }

    void abandonedSynthesis()
    {
        EspeakVoice& voice = EspeakVoice::instance();
        const QString sentence = QStringLiteral("Együtt akarnak moziba menni.");
        const QByteArray whole = voice.synthesize(sentence, ModuleSpeech::normalRate);
        int asked = 0;
        const QByteArray abandoned = voice.synthesize(sentence, ModuleSpeech::normalRate, [&] { return ++asked > 1; });
        QVERIFY(asked > 1);
        QVERIFY(abandoned.isEmpty());
        // What was left of it does not reach the next one, which is as long
        // as the first (the voice varies its samples by a few from call to
        // call).
        const QByteArray again = voice.synthesize(sentence, ModuleSpeech::normalRate);
        QVERIFY2(std::abs(again.size() - whole.size()) < whole.size() / 20,
                 qPrintable(QStringLiteral("%1 bytes, then %2").arg(whole.size()).arg(again.size())));
    }

    void ssmlText()
    {
        // A text that begins with "<speak" is read as SSML: its elements are
        // not said as words (SSML's end of speech adds a pause of its own).
        EspeakVoice& voice = EspeakVoice::instance();
        const auto length = [&voice](const char* text) {
            return seconds(voice.synthesize(QString::fromLatin1(text), ModuleSpeech::normalRate), voice.sampleRate());
        };
        const double word = length("ablakom");
        const double marked = length("<speak>ablakom</speak>");
        const double tagsSaid = length("speak ablakom speak");
        QVERIFY2(marked >= word && marked < 0.75 * tagsSaid,
                 qPrintable(QStringLiteral("%1 s, as SSML %2 s, the tags said %3 s").arg(word).arg(marked).arg(tagsSaid)));
    }

    void tone()
    {
        const int rate = 22050;
        const QByteArray samples = brelo::speech::toneSamples(rate);
        QCOMPARE(samples.size(), 2 * (rate * 150 / 1000));
        QVERIFY(peak(samples) > 8000 && peak(samples) <= 9000);
        // Faded in and out: no click at either end.
        const auto* values = reinterpret_cast<const qint16*>(samples.constData());
        QVERIFY(std::abs(values[0]) < 100);
        QVERIFY(std::abs(values[samples.size() / 2 - 1]) < 100);
    }
};

QTEST_GUILESS_MAIN(TestVoice)
#include "tst_voice.moc"
