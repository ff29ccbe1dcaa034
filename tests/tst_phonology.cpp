// The pronunciation of every Hungarian text the program says, read from the
// synthesizer's own phonemes (IPA) for the text the program hands it, and
// checked against Hungarian phonology as it matters to a learner: vowel
// length and quality, long consonants, the digraphs as one sound each, the
// assimilations that Hungarian makes at morpheme boundaries, stress on the
// first syllable, and numbers said as Hungarian numbers.
//
// What is expected is worked out here from the lesson's spelling by the
// rules of standard Hungarian pronunciation, independently of the
// synthesizer and of the program's respellings:
// - each vowel letter is one vowel: a [ɑ], á [aː], e [ɛ], é [eː], i [i],
//   í [iː], o [o], ó [oː], ö [ø], ő [øː], u [u], ú [uː], ü [y], ű [yː];
// - cs, dz, dzs, gy, ly, ny, sz, ty, zs are one consonant each; a doubled
//   letter (tt, ll, ssz, ...) is one long consonant;
// - t, d, n, l, ty, gy, ny, ly before j merge with it into one long
//   consonant (kabátja [kɑbaːcːɑ], padja [pɑɟːɑ], telefonja [tɛlɛfoɲːɑ],
//   fotelja [fotɛjːɑ]); t or d before s, sz, c, cs, z, zs merge into the long
//   affricate (szabadság [sɑbɑt͡ʃːaːɡ], utca [ut͡sːɑ]);
// - a long consonant next to another consonant is said short (állni
//   [aːlni], kertje [kɛrcɛ], otthon [othon]);
// - the same consonant ending one word and beginning the next is said once,
//   long (nem marad [nɛmːɑrɑd]);
// - inside a word an obstruent takes the voicing of the obstruent after it
//   (mosdó [moʒdoː], könyvtár [køɲftaːr], futballozik [fudbɑlːozik]); v
//   takes it but gives none (szendvics [sɛndvit͡ʃ]), and h gives its
//   voicelessness but takes none (gáztűzhely [ɡaːstyːshɛj]); between words
//   the voice may or may not make it, and the comparison lets both pass;
// - n before k or g is [ŋ] (bank [bɑŋk], ing [iŋɡ], akarunk [ɑkɑruŋk]);
// - the few words whose standard pronunciation departs from their spelling
//   are listed with it (együtt [ɛɟːytː]).
// Stress: every word group the synthesizer makes has its stress (primary,
// or secondary where the phrase weakens it) before its first vowel and none
// later; a group holds one word, or "nem" with the word it negates, which
// then is unstressed. A present form of "akar" after another word is
// unstressed, in a group of its own or joined to "nem": the word before it
// carries the stress (korán akar felkelni).

#include "rewrite/story.h"
#include "speech/espeakvoice.h"
#include "speech/spokentext.h"
#include "wordform/nouns.h"
#include "wordform/verbs.h"

#include <QSet>
#include <QTest>

using namespace brelo;

namespace {

// One sound: an IPA symbol (an affricate with its tie) and its length.
struct Segment {
    QString sound;
    bool isLong = false;
    bool vowel = false;

    friend bool operator==(const Segment&, const Segment&) = default;
};
using Segments = QList<Segment>;

QString show(const Segments& segments)
{
    QString shown;
    for (const Segment& segment : segments)
        shown += segment.sound + (segment.isLong ? QStringLiteral("ː") : QString());
    return shown;
}

const QString vowels = QStringLiteral("ɑaɛeioøuy");

bool isVowelLetter(QChar c)
{
    return QStringLiteral("aáeéiíoóöőuúüű").contains(c);
}

// --- the expected pronunciation, from the spelling ---------------------------

// Words said otherwise than they are written, in the spelling of their sound.
const QHash<QString, QString> pronouncedAs = {
    // The gy of együtt is long in the standard language.
    {QStringLiteral("együtt"), QStringLiteral("eggyütt")},
};

// The present forms of "akar".
const QStringList akarForms = {QStringLiteral("akar"),    QStringLiteral("akarok"),  QStringLiteral("akarsz"),
                               QStringLiteral("akarunk"), QStringLiteral("akartok"), QStringLiteral("akarnak")};

// The lesson's numbers in words (the synthesizer must say them so).
const QHash<QString, QString> numberWords = {
    {QStringLiteral("5"), QStringLiteral("öt")},
};

Segment vowelOf(QChar letter)
{
    static const QHash<QChar, Segment> table = {
        {u'a', {QStringLiteral("ɑ"), false, true}}, {u'á', {QStringLiteral("a"), true, true}},
        {u'e', {QStringLiteral("ɛ"), false, true}}, {u'é', {QStringLiteral("e"), true, true}},
        {u'i', {QStringLiteral("i"), false, true}}, {u'í', {QStringLiteral("i"), true, true}},
        {u'o', {QStringLiteral("o"), false, true}}, {u'ó', {QStringLiteral("o"), true, true}},
        {u'ö', {QStringLiteral("ø"), false, true}}, {u'ő', {QStringLiteral("ø"), true, true}},
        {u'u', {QStringLiteral("u"), false, true}}, {u'ú', {QStringLiteral("u"), true, true}},
        {u'ü', {QStringLiteral("y"), false, true}}, {u'ű', {QStringLiteral("y"), true, true}},
    };
    return table.value(letter);
}

// The consonant letters, longest first, with their sound.
const QList<std::pair<QString, QString>> consonantLetters = {
    {QStringLiteral("dzs"), QStringLiteral("d͡ʒ")}, {QStringLiteral("cs"), QStringLiteral("t͡ʃ")},
    {QStringLiteral("dz"), QStringLiteral("d͡z")},  {QStringLiteral("gy"), QStringLiteral("ɟ")},
    {QStringLiteral("ly"), QStringLiteral("j")},    {QStringLiteral("ny"), QStringLiteral("ɲ")},
    {QStringLiteral("sz"), QStringLiteral("s")},    {QStringLiteral("ty"), QStringLiteral("c")},
    {QStringLiteral("zs"), QStringLiteral("ʒ")},    {QStringLiteral("b"), QStringLiteral("b")},
    {QStringLiteral("c"), QStringLiteral("t͡s")},   {QStringLiteral("d"), QStringLiteral("d")},
    {QStringLiteral("f"), QStringLiteral("f")},     {QStringLiteral("g"), QStringLiteral("ɡ")},
    {QStringLiteral("h"), QStringLiteral("h")},     {QStringLiteral("j"), QStringLiteral("j")},
    {QStringLiteral("k"), QStringLiteral("k")},     {QStringLiteral("l"), QStringLiteral("l")},
    {QStringLiteral("m"), QStringLiteral("m")},     {QStringLiteral("n"), QStringLiteral("n")},
    {QStringLiteral("p"), QStringLiteral("p")},     {QStringLiteral("r"), QStringLiteral("r")},
    {QStringLiteral("s"), QStringLiteral("ʃ")},     {QStringLiteral("t"), QStringLiteral("t")},
    {QStringLiteral("v"), QStringLiteral("v")},     {QStringLiteral("w"), QStringLiteral("v")},
    {QStringLiteral("z"), QStringLiteral("z")},
};

// The sounds of one written word, by the rules in the heading.
Segments expectedWord(QString word)
{
    word = word.toLower();
    word = pronouncedAs.value(word, word);
    Segments sounds;
    qsizetype i = 0;
    while (i < word.size()) {
        const QChar c = word.at(i);
        if (isVowelLetter(c)) {
            sounds.append(vowelOf(c));
            ++i;
            continue;
        }
        if (c == u'x') {
            sounds.append({QStringLiteral("k")});
            sounds.append({QStringLiteral("s")});
            ++i;
            continue;
        }
        bool found = false;
        for (const auto& [letters, sound] : consonantLetters) {
            // A doubled letter doubles the first letter of a digraph (ssz, ggy).
            const QString doubled = letters.left(1) + letters;
            if (word.mid(i).startsWith(doubled)) {
                sounds.append({sound, true});
                i += doubled.size();
                found = true;
                break;
            }
            if (word.mid(i).startsWith(letters)) {
                sounds.append({sound});
                i += letters.size();
                found = true;
                break;
            }
        }
        if (!found) {
            qWarning("a letter the test does not know: %s in %s", qPrintable(QString(c)), qPrintable(word));
            sounds.append({QString(c)});
            ++i;
        }
    }
    // Assimilations at morpheme boundaries.
    static const QHash<QString, QString> beforeJ = {
        {QStringLiteral("t"), QStringLiteral("c")}, {QStringLiteral("c"), QStringLiteral("c")},
        {QStringLiteral("d"), QStringLiteral("ɟ")}, {QStringLiteral("ɟ"), QStringLiteral("ɟ")},
        {QStringLiteral("n"), QStringLiteral("ɲ")}, {QStringLiteral("ɲ"), QStringLiteral("ɲ")},
        {QStringLiteral("l"), QStringLiteral("j")},
    };
    static const QHash<QString, QString> sibilantAfterTOrD = {
        {QStringLiteral("ʃ"), QStringLiteral("t͡ʃ")},  {QStringLiteral("s"), QStringLiteral("t͡s")},
        {QStringLiteral("t͡s"), QStringLiteral("t͡s")}, {QStringLiteral("t͡ʃ"), QStringLiteral("t͡ʃ")},
        {QStringLiteral("z"), QStringLiteral("d͡z")},  {QStringLiteral("ʒ"), QStringLiteral("d͡ʒ")},
    };
    for (qsizetype k = 0; k + 1 < sounds.size(); ++k) {
        Segment& first = sounds[k];
        const Segment& second = sounds[k + 1];
        if (first.vowel || second.vowel || first.isLong || second.isLong)
            continue;
        QString merged;
        if (second.sound == QStringLiteral("j"))
            merged = beforeJ.value(first.sound);
        else if (first.sound == QStringLiteral("t") || first.sound == QStringLiteral("d"))
            merged = sibilantAfterTOrD.value(second.sound);
        if (!merged.isEmpty()) {
            first = {merged, true};
            sounds.removeAt(k + 1);
        }
    }
    // Voicing, from the last obstruent of a cluster back to the first.
    static const QHash<QString, QString> voicelessOf = {
        {QStringLiteral("b"), QStringLiteral("p")},     {QStringLiteral("d"), QStringLiteral("t")},
        {QStringLiteral("ɡ"), QStringLiteral("k")},     {QStringLiteral("ɟ"), QStringLiteral("c")},
        {QStringLiteral("v"), QStringLiteral("f")},     {QStringLiteral("z"), QStringLiteral("s")},
        {QStringLiteral("ʒ"), QStringLiteral("ʃ")},     {QStringLiteral("d͡z"), QStringLiteral("t͡s")},
        {QStringLiteral("d͡ʒ"), QStringLiteral("t͡ʃ")},
    };
    static const QHash<QString, QString> voicedOf = [] {
        QHash<QString, QString> pairs;
        for (auto it = voicelessOf.cbegin(); it != voicelessOf.cend(); ++it)
            pairs.insert(it.value(), it.key());
        return pairs;
    }();
    for (qsizetype k = sounds.size() - 2; k >= 0; --k) {
        const QString& next = sounds[k + 1].sound;
        QString& sound = sounds[k].sound;
        const bool givesVoice = voicelessOf.contains(next) && next != QStringLiteral("v");
        const bool givesVoicelessness = voicedOf.contains(next) || next == QStringLiteral("h");
        if (givesVoice && voicedOf.contains(sound))
            sound = voicedOf.value(sound);
        else if (givesVoicelessness && voicelessOf.contains(sound))
            sound = voicelessOf.value(sound);
    }
    // n before k and g.
    for (qsizetype k = 0; k + 1 < sounds.size(); ++k) {
        if (sounds[k].sound == QStringLiteral("n")
            && (sounds[k + 1].sound == QStringLiteral("k") || sounds[k + 1].sound == QStringLiteral("ɡ")))
            sounds[k].sound = QStringLiteral("ŋ");
    }
    // A long consonant next to another consonant is short.
    for (qsizetype k = 0; k < sounds.size(); ++k) {
        const bool consonantBefore = k > 0 && !sounds[k - 1].vowel;
        const bool consonantAfter = k + 1 < sounds.size() && !sounds[k + 1].vowel;
        if (!sounds[k].vowel && (consonantBefore || consonantAfter))
            sounds[k].isLong = false;
    }
    return sounds;
}

// The words of an utterance joined into one stream of sounds; the same
// consonant at the end of one and the start of the next is one long one.
// `wordEnds` collects where a word ends in a consonant before the next word.
void append(Segments& stream, const Segments& word, QSet<qsizetype>* wordEnds = nullptr)
{
    if (!stream.isEmpty() && !word.isEmpty() && !stream.last().vowel && stream.last().sound == word.first().sound) {
        stream.last().isLong = true;
        stream.append(word.mid(1));
        return;
    }
    if (wordEnds && !stream.isEmpty() && !stream.last().vowel)
        wordEnds->insert(stream.size() - 1);
    stream.append(word);
}

QStringList writtenWords(const QString& text)
{
    QStringList words;
    QString current;
    for (QChar c : text + QLatin1Char(' ')) {
        if (c.isLetterOrNumber()) {
            current += c;
        } else if (!current.isEmpty()) {
            words.append(numberWords.value(current, current));
            current.clear();
        }
    }
    return words;
}

// --- the synthesizer's phonemes ------------------------------------------------

struct Group {
    Segments sounds;
    int stressBeforeVowel = -1; // the vowel index (0 = first) a stress mark stands before; -1: none
    int laterStresses = 0;      // stress marks before any later vowel
};

// Parses the voice's IPA into word groups; `unknown` collects symbols the
// test does not know.
QList<Group> parseIpa(const QString& ipa, QString* unknown)
{
    QList<Group> groups;
    for (const QString& part : ipa.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        Group group;
        int vowelCount = 0;
        bool stressPending = false;
        for (qsizetype i = 0; i < part.size(); ++i) {
            const QChar c = part.at(i);
            if (c == u'ˈ' || c == u'ˌ') {
                stressPending = true;
                continue;
            }
            if (c == u'ː') {
                if (!group.sounds.isEmpty())
                    group.sounds.last().isLong = true;
                continue;
            }
            QString sound(c);
            if (i + 2 < part.size() && part.at(i + 1) == QChar(0x0361)) {
                sound = part.mid(i, 3);
                i += 2;
            }
            const bool vowel = sound.size() == 1 && vowels.contains(sound);
            if (!vowel && !QStringLiteral("bcdfɡhjklmnɲprsʃtvzʒɟʎŋ").contains(sound.at(0)))
                *unknown += sound;
            if (vowel) {
                if (stressPending) {
                    if (vowelCount == 0)
                        group.stressBeforeVowel = 0;
                    else
                        ++group.laterStresses;
                }
                stressPending = false;
                ++vowelCount;
            }
            // A doubled consonant symbol is one long consonant.
            if (!vowel && !group.sounds.isEmpty() && !group.sounds.last().vowel && group.sounds.last().sound == sound
                && !group.sounds.last().isLong) {
                group.sounds.last().isLong = true;
                continue;
            }
            group.sounds.append({sound, false, vowel});
        }
        groups.append(group);
    }
    return groups;
}

int vowelCount(const Segments& sounds)
{
    return int(std::count_if(sounds.begin(), sounds.end(), [](const Segment& s) { return s.vowel; }));
}

// A sound without its voicing: [z] and [s] are one.
QString withoutVoicing(const QString& sound)
{
    static const QHash<QString, QString> voiceless = {
        {QStringLiteral("b"), QStringLiteral("p")},     {QStringLiteral("d"), QStringLiteral("t")},
        {QStringLiteral("ɡ"), QStringLiteral("k")},     {QStringLiteral("v"), QStringLiteral("f")},
        {QStringLiteral("z"), QStringLiteral("s")},     {QStringLiteral("ʒ"), QStringLiteral("ʃ")},
        {QStringLiteral("d͡z"), QStringLiteral("t͡s")}, {QStringLiteral("d͡ʒ"), QStringLiteral("t͡ʃ")},
        {QStringLiteral("ɟ"), QStringLiteral("c")},
    };
    return voiceless.value(sound, sound);
}

// Whether the voice says the expected sounds, voicing included except at
// `wordEnds`, where a word's last consonant meets the next word.
bool sameSounds(const Segments& said, const Segments& expected, const QSet<qsizetype>& wordEnds)
{
    if (said.size() != expected.size())
        return false;
    for (qsizetype k = 0; k < said.size(); ++k) {
        Segment saidSound = said[k];
        Segment expectedSound = expected[k];
        if (wordEnds.contains(k)) {
            saidSound.sound = withoutVoicing(saidSound.sound);
            expectedSound.sound = withoutVoicing(expectedSound.sound);
        }
        if (saidSound != expectedSound)
            return false;
    }
    return true;
}

// Every text the program says, once each: the nouns and verbs as shown,
// every accepted noun form, every infinitive, and every sentence of the
// story in both persons, once with its prompt (what "&Listen" says) and once
// with its answer (what a right answer says).
QList<std::pair<QString, QString>> lessonTexts()
{
    QList<std::pair<QString, QString>> texts;
    QSet<QString> seen;
    const auto add = [&](const QString& name, const QString& text) {
        if (!text.isEmpty() && !seen.contains(text)) {
            seen.insert(text);
            texts.append({name, text});
        }
    };
    for (int i = 0; i < wordform::nounCount; ++i) {
        add(QStringLiteral("noun %1").arg(i), wordform::noun(i));
        for (int person = 1; person <= 3; ++person) {
            for (const QString& form : wordform::acceptedForms(i, person))
                add(QStringLiteral("noun %1, person %2").arg(i).arg(person), form);
        }
    }
    for (int i = 0; i < wordform::verbCount; ++i) {
        add(QStringLiteral("verb %1").arg(i), wordform::verb(i));
        add(QStringLiteral("infinitive %1").arg(i), wordform::infinitive(i));
    }
    for (bool firstPerson : {false, true}) {
        rewrite::RewriteState story;
        rewrite::fillOpenerList(story);
        rewrite::fillCloserList(story);
        if (firstPerson)
            rewrite::applyFirstPersonReplacements(story);
        const QString person = firstPerson ? QStringLiteral("first person") : QStringLiteral("third person");
        for (int i = 0; i < rewrite::sentenceCount; ++i) {
            const QString opener = story.openerList.value(i);
            const QString closer = story.closerList.value(i);
            add(QStringLiteral("sentence %1, %2, prompt").arg(i).arg(person),
                rewrite::storyLine(opener, rewrite::storyPrompt(i, firstPerson), closer).trimmed());
            add(QStringLiteral("sentence %1, %2, answer").arg(i).arg(person),
                rewrite::storyLine(opener, rewrite::storyAnswer(i, firstPerson), closer).trimmed());
        }
    }
    return texts;
}

} // namespace

class PhonologyTest : public QObject {
    Q_OBJECT

private:
    speech::EspeakVoice* voice_ = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        voice_ = &speech::EspeakVoice::instance();
        QCOMPARE(voice_->status(), speech::EspeakVoice::Status::Ready);
    }

    // The rules of the heading on words whose pronunciation a learner is
    // taught, so that a fault in the expectation cannot hide one of the
    // voice.
    void expectation_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("sounds");
        QTest::newRow("vowel lengths") << "előszobája" << "ɛløːsobaːjɑ";
        QTest::newRow("digraphs") << "szoknyája" << "sokɲaːjɑ";
        QTest::newRow("three-letter digraph and cs") << "dzsessz csinál" << "d͡ʒɛsː t͡ʃinaːl";
        QTest::newRow("double letter") << "cigaretta" << "t͡siɡɑrɛtːɑ";
        QTest::newRow("t + j after a vowel") << "kabátja" << "kɑbaːcːɑ";
        QTest::newRow("t + j after a consonant") << "kertje" << "kɛrcɛ";
        QTest::newRow("l + j") << "fotelja" << "fotɛjːɑ";
        QTest::newRow("n + j") << "telefonja" << "tɛlɛfoɲːɑ";
        QTest::newRow("d + s") << "szabadság" << "sɑbɑt͡ʃːaːɡ";
        QTest::newRow("t + c") << "utca" << "ut͡sːɑ";
        QTest::newRow("long consonant before a consonant") << "állni" << "aːlni";
        QTest::newRow("x") << "taxi" << "tɑksi";
        QTest::newRow("listed exception") << "együtt" << "ɛɟːytː";
        QTest::newRow("s voiced before d") << "mosdója" << "moʒdoːjɑ";
        QTest::newRow("v unvoiced before t") << "könyvtár" << "køɲftaːr";
        QTest::newRow("z unvoiced before t and before h") << "gáztűzhely" << "ɡaːstyːshɛj";
        QTest::newRow("t voiced before b") << "futballozik" << "fudbɑlːozik";
        QTest::newRow("v gives no voice") << "szendvics" << "sɛndvit͡ʃ";
        QTest::newRow("n before k") << "bankja" << "bɑŋkjɑ";
        QTest::newRow("n before g") << "csengetni" << "t͡ʃɛŋɡɛtni";
    }
    void expectation()
    {
        QFETCH(QString, word);
        QFETCH(QString, sounds);
        QStringList shown;
        for (const QString& each : word.split(QLatin1Char(' ')))
            shown.append(show(expectedWord(each)));
        QCOMPARE(shown.join(QLatin1Char(' ')), sounds);
    }

    void lesson_data()
    {
        QTest::addColumn<QString>("text");
        for (const auto& [name, text] : lessonTexts())
            QTest::newRow(qPrintable(name + QStringLiteral(": ") + text)) << text;
    }
    void lesson()
    {
        QFETCH(QString, text);
        const QString handed = speech::spokenText(text);
        const QString ipa = voice_->phonemes(handed);
        QString unknown;
        const QList<Group> groups = parseIpa(ipa, &unknown);
        QVERIFY2(unknown.isEmpty(), qPrintable(QStringLiteral("unknown symbols %1 in %2").arg(unknown, ipa)));

        const QStringList words = writtenWords(text);
        Segments expected;
        QSet<qsizetype> wordEnds;
        QList<Segments> expectedWords;
        for (const QString& word : words) {
            expectedWords.append(expectedWord(word));
            append(expected, expectedWords.last(), &wordEnds);
        }
        Segments said;
        for (const Group& group : groups)
            append(said, group.sounds);
        const QString context = QStringLiteral("handed \"%1\", the voice says [%2]").arg(handed, ipa);
        QVERIFY2(sameSounds(said, expected, wordEnds),
                 qPrintable(QStringLiteral("expected [%1], said [%2]; %3")
                                .arg(show(expected), show(said), context)));

        // Each group is one word, or "nem" and the word it negates; its stress
        // lies before its first vowel and nowhere else, except that a form of
        // "akar" after another word has none.
        qsizetype word = 0;
        for (const Group& group : groups) {
            QVERIFY2(word < words.size(), qPrintable(context));
            const QString first = words.at(word);
            if (word > 0 && akarForms.contains(first.toLower()))
                QVERIFY2(group.stressBeforeVowel < 0,
                         qPrintable(QStringLiteral("\"%1\" stressed after a word; %2").arg(first, context)));
            else
                QVERIFY2(group.stressBeforeVowel == 0, qPrintable(QStringLiteral("a group without stress on its "
                                                                                  "first syllable; %1").arg(context)));
            QVERIFY2(group.laterStresses == 0,
                     qPrintable(QStringLiteral("stress after the first syllable; %1").arg(context)));
            int vowelsLeft = vowelCount(group.sounds);
            vowelsLeft -= vowelCount(expectedWords.at(word++));
            if (vowelsLeft > 0) {
                QVERIFY2(first.compare(QStringLiteral("nem"), Qt::CaseInsensitive) == 0,
                         qPrintable(QStringLiteral("words joined without stress after %1; %2").arg(first, context)));
                vowelsLeft -= vowelCount(expectedWords.at(word++));
            }
            QVERIFY2(vowelsLeft == 0, qPrintable(QStringLiteral("groups and words do not match; %1").arg(context)));
        }
        QCOMPARE(word, words.size());
    }

    // Each respelling and each word handed over as phonemes is there for
    // words of the lesson that the voice says wrong without it.
    void respellings()
    {
        QSet<QString> lessonWords;
        for (const auto& entry : lessonTexts())
            for (const QString& word : writtenWords(entry.second))
                lessonWords.insert(word.toLower());
        auto saidAlone = [&](const QString& text) {
            QString unknown;
            Segments sounds;
            for (const Group& group : parseIpa(voice_->phonemes(text), &unknown))
                append(sounds, group.sounds);
            return sounds;
        };
        for (const speech::Respelling& entry : speech::respellings()) {
            const QString written = QString::fromUtf16(entry.written);
            QVERIFY(QString::fromUtf8(entry.reason).size() > 20);
            int forms = 0;
            for (const QString& word : lessonWords) {
                if (!word.startsWith(written))
                    continue;
                ++forms;
                QVERIFY2(!sameSounds(saidAlone(word), expectedWord(word), {}), qPrintable(word));
            }
            QVERIFY2(forms > 0, qPrintable(written));
        }
        for (const speech::PhonemeSpelling& entry : speech::phonemeSpellings()) {
            const QString written = QString::fromUtf16(entry.written);
            QVERIFY2(lessonWords.contains(written), qPrintable(written));
            QVERIFY(QString::fromUtf8(entry.reason).size() > 20);
            if (entry.unstressedAfterAWord) {
                // As written, the voice stresses it after the word in focus.
                QString unknown;
                const QList<Group> groups = parseIpa(voice_->phonemes(QStringLiteral("korán ") + written), &unknown);
                QVERIFY2(groups.size() == 2 && groups.last().stressBeforeVowel == 0, qPrintable(written));
            } else {
                QVERIFY2(!sameSounds(saidAlone(written), expectedWord(written), {}), qPrintable(written));
            }
        }
    }
};

QTEST_GUILESS_MAIN(PhonologyTest)
#include "tst_phonology.moc"
