#include "speech/spokentext.h"

#include <array>

namespace brelo::speech {

namespace {

// The synthesizer's Hungarian voice reads these words wrong as they are
// written. The pronunciation test reads the voice's phonemes for every text
// of the lesson and found them; it checks that the respelling is said right.
// Each entry respells every word that begins with it.
constexpr std::array respelled = {
    Respelling{u"fotelj", u"fotejj",
               "l + j is said as a long [jː] in Hungarian (fotelja [fotɛjːɒ]); the voice says [ʎj], the old "
               "palatal l, followed by a j"},
    Respelling{u"mosdó", u"mozsdó",
               "s before d takes its voice and is said [ʒ] (mosdó [moʒdoː]); the voice keeps the voiceless [ʃ]"},
    Respelling{u"könyvtár", u"könyftár",
               "v before t loses its voice and is said [f] (könyvtár [køɲftaːr]); the voice keeps [v]"},
    Respelling{u"gáztűzhely", u"gásztűszhely",
               "z before t and before h loses its voice and is said [s] (gáztűzhely [ɡaːstyːshɛj]); the voice "
               "keeps [z]"},
    Respelling{u"futball", u"fudball",
               "t before b takes its voice and is said [d] (futballozik [fudbɒlːozik]); the voice keeps [t]"},
};

// The voice never says [ŋ], the n before k and g, however the word is
// spelt, and it stresses "akar" after the word that carries the stress;
// these words are handed to it as its own phoneme codes. Each is the voice's
// own transcription of the word (`espeak-ng -v hu -x`) with N for its n.
constexpr const char* velarN = "n before k or g is said [ŋ] (bank [bɒŋk], ing [iŋɡ]); the voice says [n], and no "
                               "spelling makes it say [ŋ]";
constexpr const char* akarAfterFocus =
    "after the word that carries the stress (korán akar felkelni, nem akar ebédelni) the form of akar is "
    "unstressed; the voice stresses it";
constexpr std::array phonemeWords = {
    PhonemeSpelling{u"bank", "b'ANk", false, velarN},
    PhonemeSpelling{u"bankom", "b'ANkom", false, velarN},
    PhonemeSpelling{u"bankod", "b'ANkod", false, velarN},
    PhonemeSpelling{u"bankja", "b'ANkjA", false, velarN},
    PhonemeSpelling{u"ing", "_!'iNg", false, velarN},
    PhonemeSpelling{u"ingem", "_!'iNgEm", false, velarN},
    PhonemeSpelling{u"inged", "_!'iNgEd", false, velarN},
    PhonemeSpelling{u"inge", "_!'iNgE", false, velarN},
    PhonemeSpelling{u"csenget", "tS'ENgEt", false, velarN},
    PhonemeSpelling{u"csengetni", "tS'ENgEtni", false, velarN},
    PhonemeSpelling{u"megyünk", "m'EJyNk", false, velarN},
    PhonemeSpelling{u"akar", "_!'AkAR2", true, akarAfterFocus},
    PhonemeSpelling{u"akarok", "_!'AkAR2ok", true, akarAfterFocus},
    PhonemeSpelling{u"akarnak", "_!'AkAR2nAk", true, akarAfterFocus},
    // Both: [ŋ], and no stress after the word in focus.
    PhonemeSpelling{u"akarunk", "_!'AkAR2uNk", true, akarAfterFocus},
};

constexpr std::array<const char16_t*, 10> ones = {u"",  u"egy", u"kettő",  u"három",  u"négy",
                                                  u"öt", u"hat", u"hét", u"nyolc", u"kilenc"};
// A round ten alone, and a ten followed by ones (tíz, tizenegy).
constexpr std::array<const char16_t*, 10> tens = {u"",      u"tíz",    u"húsz",    u"harminc",  u"negyven",
                                                  u"ötven", u"hatvan", u"hetven", u"nyolcvan", u"kilencven"};
constexpr std::array<const char16_t*, 10> tensBeforeOnes = {u"",      u"tizen",  u"huszon",  u"harminc",  u"negyven",
                                                            u"ötven", u"hatvan", u"hetven", u"nyolcvan", u"kilencven"};

QString word(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// 1 to 999; `beforeNoun`: a final 2 is "két". Before "száz", "ezer" and
// "millió" a 2 is always "két" and a lone 1 hundred is just "száz".
QString belowThousand(int number, bool beforeNoun)
{
    QString result;
    const int hundreds = number / 100;
    const int ten = number / 10 % 10;
    const int one = number % 10;
    if (hundreds > 0)
        result += (hundreds == 1 ? QString() : hundreds == 2 ? QStringLiteral("két") : word(ones[hundreds]))
            + QStringLiteral("száz");
    if (ten > 0)
        result += word(one == 0 ? tens[ten] : tensBeforeOnes[ten]);
    if (one == 2)
        result += beforeNoun ? QStringLiteral("két") : QStringLiteral("kettő");
    else
        result += word(ones[one]);
    return result;
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The word `text` with its respelling, or the word itself; the case of its
// first letter is kept.
QString respell(const QString& text)
{
    for (const Respelling& entry : respelled) {
        const QString written = word(entry.written);
        if (!text.startsWith(written, Qt::CaseInsensitive))
            continue;
        QString spoken = word(entry.spoken) + text.mid(written.size());
        if (text.at(0).isUpper())
            spoken[0] = spoken.at(0).toUpper();
        return spoken;
    }
    return text;
}

// The stress marks and the onset before a first vowel taken out of phoneme
// codes: the word is said without stress.
QString unstressed(QString phonemes)
{
    if (phonemes.startsWith(QLatin1String("_!")))
        phonemes.remove(0, 2);
    phonemes.remove(QLatin1Char('\''));
    phonemes.remove(QLatin1Char(','));
    return phonemes;
}

// The word `text` as phoneme input when it is one of phonemeWords, else as
// respell() gives it; `afterAWord`: another word of its clause goes before
// it.
QString spokenWord(const QString& text, bool afterAWord)
{
    for (const PhonemeSpelling& entry : phonemeWords) {
        if (text.compare(word(entry.written), Qt::CaseInsensitive) != 0)
            continue;
        const QString phonemes = QString::fromUtf8(entry.phonemes);
        return QStringLiteral("[[%1]]").arg(entry.unstressedAfterAWord && afterAWord ? unstressed(phonemes) : phonemes);
    }
    return respell(text);
}

} // namespace

QList<Respelling> respellings()
{
    return QList<Respelling>(respelled.begin(), respelled.end());
}

QList<PhonemeSpelling> phonemeSpellings()
{
    return QList<PhonemeSpelling>(phonemeWords.begin(), phonemeWords.end());
}

QString hungarianNumber(qint64 number, bool beforeNoun)
{
    if (number < 0 || number > 999'999'999)
        return QString();
    if (number == 0)
        return QStringLiteral("nulla");
    const int millions = int(number / 1'000'000);
    const int thousands = int(number / 1000 % 1000);
    const int rest = int(number % 1000);
    QStringList groups;
    if (millions > 0)
        groups.append(belowThousand(millions, true) + QStringLiteral("millió"));
    if (thousands > 0) {
        // "ezer" alone, "egyezer" after millions (egymillió-egyezer).
        const QString count = thousands == 1 && millions == 0 ? QString() : belowThousand(thousands, true);
        groups.append(count + QStringLiteral("ezer"));
    }
    if (rest > 0)
        groups.append(belowThousand(rest, beforeNoun));
    // Up to 2000 a number is one word; above, its groups are joined by hyphens.
    return groups.join(number > 2000 ? QStringLiteral("-") : QString());
}

QString spokenText(const QString& lessonText)
{
    const QString text = lessonText.simplified();
    QString result;
    result.reserve(text.size() + 16);
    // Whether a word or number of the same clause went before.
    bool afterAWord = false;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        qsizetype end = i + 1;
        if (isDigit(c)) {
            while (end < text.size() && isDigit(text.at(end)))
                ++end;
            // Too long for a number word: the digits are left to the voice.
            const QString digits = text.mid(i, end - i);
            const bool beforeNoun = end + 1 < text.size() && text.at(end) == QLatin1Char(' ')
                && text.at(end + 1).isLetter();
            const QString words = digits.size() <= 9 ? hungarianNumber(digits.toLongLong(), beforeNoun) : digits;
            result += words;
            afterAWord = true;
        } else if (c.isLetter()) {
            while (end < text.size() && text.at(end).isLetter())
                ++end;
            result += spokenWord(text.mid(i, end - i), afterAWord);
            afterAWord = true;
        } else {
            result += c;
            afterAWord = afterAWord && c == QLatin1Char(' ');
        }
        i = end;
    }
    return result;
}

} // namespace brelo::speech
