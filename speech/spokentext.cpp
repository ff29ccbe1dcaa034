#include "speech/spokentext.h"

#include <array>

namespace brelo::speech {

namespace {

// The synthesizer's Hungarian voice reads these words wrong as they are
// written. The pronunciation test reads the voice's phonemes for every text
// of the lesson and found them; it checks that the respelling is said right.
constexpr std::array respelled = {
    Respelling{u"fotelja", u"fotejja",
               "l + j is said as a long [jː] in Hungarian (fotelja [fotɛjːɒ]); the voice says [ʎj], the old "
               "palatal l, followed by a j"},
    Respelling{u"fotelje", u"fotejje",
               "l + j is said as a long [jː] in Hungarian (fotelje [fotɛjːɛ]); the voice says [ʎj], the old "
               "palatal l, followed by a j"},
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

// The word at `text` with its respelling, or the word itself; the case of its
// first letter is kept.
QString respell(const QString& text)
{
    for (const Respelling& entry : respelled) {
        const QString written = word(entry.written);
        if (text.compare(written, Qt::CaseInsensitive) != 0)
            continue;
        QString spoken = word(entry.spoken);
        if (text.at(0).isUpper())
            spoken[0] = spoken.at(0).toUpper();
        return spoken;
    }
    return text;
}

} // namespace

QList<Respelling> respellings()
{
    return QList<Respelling>(respelled.begin(), respelled.end());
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
        } else if (c.isLetter()) {
            while (end < text.size() && text.at(end).isLetter())
                ++end;
            result += respell(text.mid(i, end - i));
        } else {
            result += c;
        }
        i = end;
    }
    return result;
}

} // namespace brelo::speech
