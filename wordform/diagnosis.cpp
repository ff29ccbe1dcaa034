#include "wordform/diagnosis.h"

#include "input/hungariankey.h"
#include "wordform/nouns.h"
#include "wordform/verbs.h"

#include <QSet>
#include <QStringView>

#include <functional>

namespace brelo::wordform {

namespace {

const QString backVowels = QStringLiteral("aáoóuú");
const QString roundedVowels = QStringLiteral("öőüű");
// The front vowels that are neutral beside back vowels.
const QString unroundedVowels = QStringLiteral("eéií");

bool isVowel(QChar c)
{
    return backVowels.contains(c) || roundedVowels.contains(c) || unroundedVowels.contains(c);
}

// Whether `text` holds one of `forms` anywhere, also inside a longer word
// (enni in venni): an example that does would show the answer.
bool holdsAny(const QString& text, const QStringList& forms)
{
    for (const QString& form : forms) {
        if (text.contains(form, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Whether `word` is itself a noun or a verb of the lesson, which an example
// form must not be: tér → terem would read as the noun terem.
bool isLessonWord(const QString& word)
{
    static const QSet<QString> words = [] {
        QSet<QString> all;
        for (int index = 0; index < nounCount; ++index)
            all.insert(noun(index));
        for (int index = 0; index < verbCount; ++index)
            all.insert(verb(index));
        return all;
    }();
    return words.contains(word);
}

bool endsInVowel(const QString& word)
{
    return !word.isEmpty() && isVowel(word.back());
}

QChar lastVowel(const QString& word)
{
    for (qsizetype i = word.size() - 1; i >= 0; --i) {
        if (isVowel(word.at(i)))
            return word.at(i);
    }
    return QChar();
}

bool hasAny(const QString& word, const QString& letters)
{
    for (QChar c : word) {
        if (letters.contains(c))
            return true;
    }
    return false;
}

// The last consonant of a word, a two-letter one (cs, gy, ly, ny, sz, zs)
// kept whole.
QString finalConsonant(const QString& word)
{
    for (const char* pair : {"cs", "gy", "ly", "ny", "sz", "zs"}) {
        if (word.endsWith(QLatin1String(pair)))
            return QLatin1String(pair);
    }
    return word.right(1);
}

// After these the third-person ending almost always has no j (ház → háza,
// kulcs → kulcsa; anya → anyja is an exception).
const QStringList& noJConsonants()
{
    static const QStringList sounds = {
        QStringLiteral("s"),  QStringLiteral("sz"), QStringLiteral("z"),  QStringLiteral("zs"), QStringLiteral("c"),
        QStringLiteral("cs"), QStringLiteral("j"),  QStringLiteral("ly"), QStringLiteral("gy"), QStringLiteral("ny")};
    return sounds;
}

bool takesNoJ(const QString& consonant)
{
    return noJConsonants().contains(consonant);
}

// What the end of a stem says about the third-person ending: a vowel calls
// for j, the consonants of takesNoJ for none, and after the others it is
// learnt with each noun.
enum class FinalSound { Vowel, NoJ, Learnt };

FinalSound finalSound(const QString& stem)
{
    if (endsInVowel(stem))
        return FinalSound::Vowel;
    return takesNoJ(finalConsonant(stem)) ? FinalSound::NoJ : FinalSound::Learnt;
}

// Whether two words are one and the same or one holds the other (óra and
// magyaróra): such a word would show the item's own form as an example.
bool related(const QString& a, const QString& b)
{
    return a.contains(b) || b.contains(a);
}

// The suffix shapes of one person, as the suffix hints of the drill list them.
QString endingsOf(int person)
{
    switch (person) {
    case 1:
        return QStringLiteral("-m, -om, -am, -em or -\u00F6m");
    case 2:
        return QStringLiteral("-d, -od, -ad, -ed or -\u00F6d");
    default:
        return QStringLiteral("-a, -ja, -e or -je");
    }
}

// The ending of person 1 or 2 with the linking vowel v: "-em", "-od".
QString endingWith(int person, QChar v)
{
    return QStringLiteral("-%1%2").arg(v, QChar(person == 1 ? u'm' : u'd'));
}

// The endings of one vowel group for a person: "-om or -am", "-e or -je".
QString groupEndings(int person, bool back)
{
    if (person == 3)
        return back ? QStringLiteral("-a or -ja") : QStringLiteral("-e or -je");
    return back ? endingWith(person, u'o') + QStringLiteral(" or ") + endingWith(person, u'a')
                : endingWith(person, u'e') + QStringLiteral(" or ") + endingWith(person, u'\u00F6');
}

// --- nouns ---------------------------------------------------------------

// An accepted form cut into the builder's stem and the ending after it.
struct Cut {
    QString stem, ending;
};

// A second form that does not begin with the builder's stem is cut after
// the lengthened noun (ajtó + ja beside ajta + ja).
QList<Cut> cutsOf(int index, int person)
{
    const QString stem = stemFor(index, person);
    const QString plain = lengthened(noun(index));
    QList<Cut> cuts;
    for (const QString& form : acceptedForms(index, person)) {
        if (form.startsWith(stem))
            cuts.append({stem, form.mid(stem.size())});
        else if (form.startsWith(plain))
            cuts.append({plain, form.mid(plain.size())});
    }
    return cuts;
}

// Whether the noun's endings have back vowels (its third-person ending is
// -a or -ja).
bool backNoun(int index)
{
    return suffixes(index).person3.contains(u'a');
}

// The ways of breaking one rule; each belongs to one rule.
enum class Slip {
    OtherVowelGroup,   // Vowel harmony
    OtherRounding,     // Rounding
    OAndA,             // Linking vowel: o for a, a for o
    NoLinkingVowel,    // Linking vowel: left out after a consonant
    ExtraLinkingVowel, // Linking vowel: put after a vowel
    JLeftOut,          // Third person
    JAdded,            // Third person
    Unlengthened,      // Long final vowel
    UnchangedStem,     // Stem change
    OtherPerson,       // Person
    Bare,              // No ending
};

Rule ruleOf(Slip slip)
{
    switch (slip) {
    case Slip::OtherVowelGroup:
        return Rule::VowelHarmony;
    case Slip::OtherRounding:
        return Rule::Rounding;
    case Slip::OAndA:
    case Slip::NoLinkingVowel:
    case Slip::ExtraLinkingVowel:
        return Rule::LinkingVowel;
    case Slip::JLeftOut:
    case Slip::JAdded:
        return Rule::ThirdPerson;
    case Slip::Unlengthened:
        return Rule::LongFinalVowel;
    case Slip::UnchangedStem:
        return Rule::StemChange;
    case Slip::OtherPerson:
        return Rule::Person;
    case Slip::Bare:
        return Rule::NoEnding;
    }
    return Rule::NoEnding;
}

struct NounSlip {
    Slip slip;
    QString answer;
    Cut cut;        // the accepted form it was made from
    int person = 0; // OtherPerson: the person whose form it is
};

QList<NounSlip> nounSlips(int index, int person)
{
    const QString word = noun(index);
    if (word.isEmpty() || person < 1 || person > 3)
        return {};
    const QStringList accepted = acceptedForms(index, person);
    QList<NounSlip> slips;
    auto add = [&](Slip slip, const QString& answer, const Cut& cut, int other = 0) {
        if (accepted.contains(answer))
            return;
        for (const NounSlip& known : slips) {
            if (known.slip == slip && known.answer == answer)
                return;
        }
        slips.append({slip, answer, cut, other});
    };

    const QString changed = changedStem(index, person);
    for (const Cut& cut : cutsOf(index, person)) {
        const QString& stem = cut.stem;
        const QString& ending = cut.ending;
        if (ending.isEmpty())
            continue;
        if (person < 3) {
            const QChar last = ending.back(); // m or d
            if (ending.size() == 2) {
                const QChar vowel = ending.front();
                const bool back = vowel == u'o' || vowel == u'a';
                for (QChar other : QStringView(back ? u"e\u00F6" : u"oa"))
                    add(Slip::OtherVowelGroup, stem + other + last, cut);
                if (!back)
                    add(Slip::OtherRounding, stem + (vowel == u'e' ? u'\u00F6' : u'e') + last, cut);
                else
                    add(Slip::OAndA, stem + (vowel == u'o' ? u'a' : u'o') + last, cut);
                if (!endsInVowel(stem))
                    add(Slip::NoLinkingVowel, stem + last, cut);
            } else if (endsInVowel(stem)) {
                for (QChar vowel : QStringView(backNoun(index) ? u"oa" : u"e\u00F6"))
                    add(Slip::ExtraLinkingVowel, stem + vowel + ending, cut);
            }
        } else {
            // -a, -ja, -e or -je
            QString otherGroup = ending;
            otherGroup.back() = ending.back() == u'a' ? u'e' : u'a';
            add(Slip::OtherVowelGroup, stem + otherGroup, cut);
            if (ending.startsWith(u'j'))
                add(Slip::JLeftOut, stem + ending.mid(1), cut);
            else
                add(Slip::JAdded, stem + u'j' + ending, cut);
        }
        if ((word.endsWith(u'a') || word.endsWith(u'e')) && stem == lengthened(word))
            add(Slip::Unlengthened, word + ending, cut);
        if (!changed.isEmpty() && changed != lengthened(word))
            add(Slip::UnchangedStem, lengthened(word) + ending, cut);
    }
    for (int other = 1; other <= 3; ++other) {
        if (other == person)
            continue;
        for (const QString& form : acceptedForms(index, other))
            add(Slip::OtherPerson, form, {}, other);
    }
    add(Slip::Bare, word, {});
    return slips;
}

// How a stem of the stem-change table differs from the lengthened noun.
enum class StemKind { LosesVowel, ShortensVowel, ChangesFinalVowel, DropsFinalVowel };

struct StemDifference {
    StemKind kind;
    QChar vowel; // the vowel of the noun that changes or goes
};

std::optional<StemDifference> stemDifference(int index, int person)
{
    const QString changed = changedStem(index, person);
    const QString word = noun(index);
    const QString plain = lengthened(word);
    if (changed.isEmpty() || changed == plain)
        return std::nullopt;
    if (changed.size() == plain.size() - 1) {
        if (plain.startsWith(changed))
            return StemDifference{StemKind::DropsFinalVowel, word.back()};
        for (qsizetype i = 0; i < changed.size(); ++i) {
            if (changed.at(i) != plain.at(i))
                return StemDifference{StemKind::LosesVowel, plain.at(i)};
        }
        return std::nullopt;
    }
    if (changed.size() == plain.size()) {
        for (qsizetype i = 0; i < changed.size(); ++i) {
            if (changed.at(i) == plain.at(i))
                continue;
            if (i == plain.size() - 1)
                return StemDifference{StemKind::ChangesFinalVowel, plain.at(i)};
            return StemDifference{StemKind::ShortensVowel, plain.at(i)};
        }
    }
    return std::nullopt;
}

bool vowelsExplainEndings(int index);

// Nouns that can show a rule for person p without a second thing to explain:
// one accepted form, no stem change, and vowels that explain their endings
// (not híd or pulóver).
bool plainExample(int index, int person)
{
    return acceptedForms(index, person).size() == 1 && changedStem(index, person).isEmpty()
        && vowelsExplainEndings(index);
}

bool lengthens(int index)
{
    const QString word = noun(index);
    return lengthened(word) != word;
}

QString nounExample(int index, int person)
{
    return quoted(noun(index)) + QStringLiteral(" \u2192 ") + quoted(buildPossessive(index, person).expectedAnswer);
}

// Whether the noun at `other` can serve as an example for the item: not the
// item's own word, not a noun that holds it or that it holds, not one whose
// example would show an accepted form of the item (also inside a longer
// word), and not one whose form is itself a word of the lesson.
bool fairExample(int index, int person, int other)
{
    if (related(noun(other), noun(index)) || isLessonWord(buildPossessive(other, person).expectedAnswer))
        return false;
    return !holdsAny(nounExample(other, person), acceptedForms(index, person));
}

// Up to `count` nouns that fit, as examples for the item: fair ones after
// it in the table (wrapping round), no two of them related.
QList<int> exampleNouns(int index, int person, const std::function<bool(int)>& fits, int count = 1)
{
    QList<int> found;
    for (int step = 1; step < nounCount && found.size() < count; ++step) {
        const int other = (index + step) % nounCount;
        if (!fits(other) || !fairExample(index, person, other))
            continue;
        bool repeats = false;
        for (int known : found)
            repeats = repeats || related(noun(known), noun(other));
        if (!repeats)
            found.append(other);
    }
    return found;
}

// " Compare: "szék" → "székem"." for the first example, or nothing.
QString compareWith(const QList<int>& examples, int person)
{
    return examples.isEmpty() ? QString() : QStringLiteral(" Compare: %1.").arg(nounExample(examples.first(), person));
}

// "\"e\"", "\"e\" and \"i\"", "\"é\", \"i\" and \"í\"": letters in quotes.
QString letterList(const QString& letters)
{
    QStringList shown;
    for (QChar letter : letters)
        shown.append(quoted(letter));
    const QString last = shown.takeLast();
    return shown.isEmpty() ? last : shown.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// What the vowels of a word that is not a compound say about endings of
// the group `back`, where they explain them: "has only back vowels". Nothing
// for a word whose endings its vowels do not explain (híd, pulóver), nor
// for one with an "e" after its last back vowel, which may go either way
// (fotelom and fotelem).
std::optional<QString> vowelsExplain(const QString& word, bool back)
{
    const bool hasBack = hasAny(word, backVowels);
    const bool hasRounded = hasAny(word, roundedVowels);
    const bool hasNeutral = hasAny(word, unroundedVowels);
    if (hasBack && hasRounded) {
        // sofőr: of the back vowels and ö, ő, ü, ű the last decides.
        QChar decides;
        for (QChar c : word) {
            if (backVowels.contains(c) || roundedVowels.contains(c))
                decides = c;
        }
        if (backVowels.contains(decides) != back)
            return std::nullopt;
        return QStringLiteral("has both a back vowel and one of %1, %2, %3 and %4, and in such a word the last of "
                              "these usually decides, here %5")
            .arg(quoted(u'\u00F6'), quoted(u'\u0151'), quoted(u'\u00FC'), quoted(u'\u0171'), quoted(decides));
    }
    if (back && hasBack && !hasNeutral)
        return QStringLiteral("has only back vowels");
    if (back && hasBack) {
        // The neutral vowels it has: "é", "i" and "í" beside a back vowel,
        // and "e" only before one.
        qsizetype lastBack = -1;
        for (qsizetype i = 0; i < word.size(); ++i) {
            if (backVowels.contains(word.at(i)))
                lastBack = i;
        }
        QString neutral;
        bool allBefore = true;
        for (qsizetype i = 0; i < word.size(); ++i) {
            const QChar c = word.at(i);
            if (!unroundedVowels.contains(c))
                continue;
            allBefore = allBefore && i < lastBack;
            if (!neutral.contains(c))
                neutral += c;
        }
        const bool withE = neutral.contains(u'e');
        if (withE && !allBefore)
            return std::nullopt;
        return QStringLiteral("has a back vowel, and %1 %2 a back vowel almost never %3 that")
            .arg(letterList(neutral), withE ? u"before" : u"beside", neutral.size() == 1 ? u"changes" : u"change");
    }
    if (!back && !hasBack)
        return QStringLiteral("has only front vowels");
    return std::nullopt;
}

// Whether the vowels of the noun, or of the last part of a compound, explain
// the vowel group of its endings.
bool vowelsExplainEndings(int index)
{
    const QStringList parts = compoundParts(index);
    return vowelsExplain(parts.size() == 2 ? parts.last() : noun(index), backNoun(index)).has_value();
}

// Why the noun takes endings of the group `back` (`own` lists them), in
// one sentence: from the last part of a compound, from its vowels, or as
// one of the few words that are learnt with their endings.
QString harmonyReason(int index, bool back, const QString& own)
{
    const QString word = noun(index);
    const QString group = back ? QStringLiteral("back") : QStringLiteral("front");
    const QStringList parts = compoundParts(index);
    if (parts.size() == 2) {
        if (const std::optional<QString> vowels = vowelsExplain(parts.last(), back))
            return QStringLiteral("%1 is a compound of %2 and %3, and in a compound the last part decides the "
                                  "endings: %3 %4, so %1 takes a %5-vowel ending: %6.")
                .arg(quoted(word), quoted(parts.first()), quoted(parts.last()), *vowels, group, own);
    }
    if (const std::optional<QString> vowels = vowelsExplain(word, back))
        return QStringLiteral("%1 %2, so it takes a %3-vowel ending: %4.").arg(quoted(word), *vowels, group, own);
    if (back && !hasAny(word, backVowels))
        return QStringLiteral("%1 has no back vowel, but it is one of the few such words that take back-vowel "
                              "endings: %2.")
            .arg(quoted(word), own);
    if (!back && !hasAny(word, roundedVowels))
        return QStringLiteral("%1 has a back vowel, but it is one of the few words, most of them loanwords, that "
                              "take front-vowel endings all the same: %2.")
            .arg(quoted(word), own);
    return QStringLiteral("%1 is one of the few words that are learnt with their endings: it takes a %2-vowel "
                          "ending: %3.")
        .arg(quoted(word), group, own);
}

// " ("anya" → "anyja" is an exception, with "ny" before -ja)": a noun of the
// lesson that takes j after one of the consonants of takesNoJ, where one can
// be shown.
QString noJException(int index)
{
    for (int other = 0; other < nounCount; ++other) {
        const QString stem = stemFor(other, 3);
        if (finalSound(stem) == FinalSound::NoJ && suffixes(other).person3.startsWith(u'j')
            && fairExample(index, 3, other))
            return QStringLiteral(" (%1 is an exception, with %2 before -%3)")
                .arg(nounExample(other, 3), quoted(finalConsonant(stem)), suffixes(other).person3);
    }
    return QString();
}

Diagnosis explainNoun(int index, int person, const NounSlip& found)
{
    const QString word = noun(index);
    const QString shown = quoted(word);
    // The ending of the accepted form the slip was made from; for a form of
    // another person and for the bare noun, the item's own ending.
    const QString ending = found.cut.ending.isEmpty() ? suffixes(index).forPerson(person) : found.cut.ending;
    const Rule rule = ruleOf(found.slip);
    // An example of the same kind: a plain noun whose final vowel behaves as
    // the item's does, of the item's class, or with the same ending where
    // the slip comes from a second accepted form.
    const bool vowelStem = endsInVowel(stemFor(index, person));
    auto sameEnding = [&](int other) {
        return plainExample(other, person) && lengthens(other) == lengthens(index)
            && endsInVowel(stemFor(other, person)) == vowelStem && suffixes(other).forPerson(person) == ending;
    };
    // Examples of that kind that also fit `fits`: of the item's own class
    // where there are any, else of any class with that ending.
    auto examples = [&](const std::function<bool(int)>& fits) {
        const QList<int> ofClass = exampleNouns(index, person, [&](int other) {
            return sameEnding(other) && suffixClass(other) == suffixClass(index) && fits(other);
        });
        if (!ofClass.isEmpty())
            return ofClass;
        const QList<int> withEnding =
            exampleNouns(index, person, [&](int other) { return sameEnding(other) && fits(other); });
        if (!withEnding.isEmpty())
            return withEnding;
        return exampleNouns(index, person, [&](int other) {
            return plainExample(other, person) && suffixes(other).forPerson(person) == ending && fits(other);
        });
    };
    auto any = [](int) { return true; };

    switch (found.slip) {
    case Slip::OtherVowelGroup: {
        const bool back = ending.contains(u'a') || ending.contains(u'o');
        const QString group = back ? QStringLiteral("back") : QStringLiteral("front");
        const QString otherEndings = groupEndings(person, !back);
        // The clearest examples have vowels of one group only.
        auto pureVowels = [](int other) {
            const QString theirs = noun(other);
            return hasAny(theirs, backVowels) != (hasAny(theirs, roundedVowels) || hasAny(theirs, unroundedVowels));
        };
        QList<int> shownNouns = examples(pureVowels);
        if (shownNouns.isEmpty())
            shownNouns = examples(any);
        // A word that its vowels do not explain is not told which words the
        // other endings go with, as if it were not one of them.
        const QString others = vowelsExplainEndings(index)
            ? QStringLiteral(" The endings %1 go with %2-vowel words.").arg(otherEndings, back ? u"front" : u"back")
            : QStringLiteral(" It does not take %1.").arg(otherEndings);
        return {rule, QStringLiteral("%1 takes %2-vowel endings").arg(shown, group),
                harmonyReason(index, back, groupEndings(person, back)) + others + compareWith(shownNouns, person)};
    }
    case Slip::OtherRounding: {
        const QChar vowel = ending.front();
        const QChar last = lastVowel(word);
        const bool roundedLast = roundedVowels.contains(last);
        const QString rounded = endingWith(person, u'\u00F6');
        const QString unrounded = endingWith(person, u'e');
        const QString roundedLetters = QStringLiteral("%1, %2, %3 or %4")
                                           .arg(quoted(u'\u00F6'), quoted(u'\u0151'), quoted(u'\u00FC'),
                                                quoted(u'\u0171'));
        auto sameKind = [&](int other) { return roundedVowels.contains(lastVowel(noun(other))) == roundedLast; };
        const QString example = compareWith(examples(sameKind), person);
        if (vowel == u'e' && roundedLast)
            return {rule, QStringLiteral("%1 is an exception among words with %2").arg(shown, quoted(last)),
                    QStringLiteral("Words whose last vowel is %1 mostly take %2, but a few, such as %3, take %4: "
                                   "learn them with their ending.")
                            .arg(roundedLetters, rounded, shown, unrounded)
                        + example};
        return {rule,
                QStringLiteral("the last vowel of %1 is %2").arg(shown, roundedLast ? u"rounded" : u"not rounded"),
                QStringLiteral("Of the front-vowel endings, %1 mostly goes with words whose last vowel is %2, and %3 "
                               "with the others. The last vowel of %4 is %5.")
                        .arg(rounded, roundedLetters, unrounded, shown, quoted(last))
                    + example};
    }
    case Slip::OAndA: {
        auto linksWithA = [&](int other) {
            return plainExample(other, person) && suffixes(other).forPerson(person).startsWith(u'a');
        };
        const QString example = compareWith(examples(any), person);
        if (ending.startsWith(u'o')) {
            const QList<int> group = exampleNouns(index, person, linksWithA, 2);
            const QString such = group.size() == 2
                ? QStringLiteral(", such as %1 and %2,").arg(quoted(noun(group[0])), quoted(noun(group[1])))
                : QString();
            return {rule, QStringLiteral("%1 does not link with %2").arg(shown, quoted(u'a')),
                    QStringLiteral("Most nouns with back-vowel endings link them with %1 (%2). A smaller group%3 "
                                   "links with %4, and %5 is not one of them.")
                            .arg(quoted(u'o'), endingWith(person, u'o'), such, quoted(u'a'), shown)
                        + example};
        }
        return {rule, QStringLiteral("%1 links with %2").arg(shown, quoted(u'a')),
                QStringLiteral("Most nouns with back-vowel endings link them with %1, but a smaller group links with "
                               "%2 (%3). %4 belongs to it, so learn it with its ending.")
                        .arg(quoted(u'o'), quoted(u'a'), endingWith(person, u'a'), shown)
                    + example};
    }
    case Slip::NoLinkingVowel: {
        const QString bare = person == 1 ? QStringLiteral("-m") : QStringLiteral("-d");
        return {rule, QStringLiteral("%1 needs a linking vowel before %2").arg(shown, bare),
                QStringLiteral("%1 ends in a consonant, so a linking vowel (%2, %3, %4 or %5) comes before %6. Only "
                               "nouns that end in a vowel take %6 directly.")
                        .arg(shown, quoted(u'o'), quoted(u'a'), quoted(u'e'), quoted(u'\u00F6'), bare)
                    + compareWith(examples(any), person)};
    }
    case Slip::ExtraLinkingVowel: {
        return {rule, QStringLiteral("%1 ends in a vowel").arg(shown),
                QStringLiteral("%1 ends in a vowel, so the ending follows it directly. A linking vowel comes only "
                               "after a consonant.")
                        .arg(shown)
                    + compareWith(examples(any), person)};
    }
    case Slip::JLeftOut:
    case Slip::JAdded: {
        const QString stem = found.cut.stem;
        const FinalSound sound = finalSound(stem);
        auto sameKind = [&](int other) { return finalSound(stemFor(other, 3)) == sound; };
        const QString example = compareWith(examples(sameKind), person);
        const QString j = quoted(u'j');
        if (sound == FinalSound::Vowel)
            return {rule, QStringLiteral("%1 ends in a vowel, so the ending has %2").arg(shown, j),
                    QStringLiteral("%1 ends in a vowel, and after a vowel the ending for 'his or her' almost always "
                                   "has %2: -ja or -je.")
                            .arg(shown, j)
                        + example};
        if (sound == FinalSound::NoJ) {
            const QString consonant = quoted(finalConsonant(stem));
            QStringList consonants;
            for (const QString& letters : noJConsonants())
                consonants.append(quoted(letters));
            const QString last = consonants.takeLast();
            return {rule, QStringLiteral("%1 ends in %2, so the ending has no %3").arg(shown, consonant, j),
                    QStringLiteral("After %1 or %2 the ending for 'his or her' almost always has no %3: -a or -e%4. "
                                   "%5 ends in %6.")
                            .arg(consonants.join(QStringLiteral(", ")), last, j, noJException(index), shown,
                                 consonant)
                        + example};
        }
        const bool withJ = found.slip == Slip::JLeftOut;
        return {rule, QStringLiteral("%1 takes the ending %2 %3").arg(shown, withJ ? u"with" : u"without", j),
                QStringLiteral("After most consonants, some nouns take -a or -e for 'his or her' and others -ja or "
                               "-je, so each noun is learnt with its ending. %1 takes the one %2 %3.")
                        .arg(shown, withJ ? u"with" : u"without", j)
                    + example};
    }
    case Slip::Unlengthened: {
        const QChar final = word.back();
        auto sameKind = [&](int other) { return noun(other).endsWith(final); };
        return {rule, QStringLiteral("the final %1 of %2 gets long").arg(quoted(final), shown),
                QStringLiteral("A final %1 or %2 almost always becomes %3 or %4 when an ending follows; most other "
                               "final vowels stay as they are.")
                        .arg(quoted(u'a'), quoted(u'e'), quoted(u'\u00E1'), quoted(u'\u00E9'))
                    + compareWith(examples(sameKind), person)};
    }
    case Slip::UnchangedStem: {
        const std::optional<StemDifference> difference = stemDifference(index, person);
        if (!difference)
            break;
        // Nouns with the same change for this person; best those whose change
        // also goes with the person in the same way and whose endings have
        // vowels of the same group.
        auto keptInThird = [&](int other) { return person != 3 && stemFor(other, 3) == lengthened(noun(other)); };
        auto sameKind = [&](int other) {
            const std::optional<StemDifference> theirs = stemDifference(other, person);
            return theirs && theirs->kind == difference->kind;
        };
        QList<int> shownNouns = exampleNouns(index, person, [&](int other) {
            return sameKind(other) && keptInThird(other) == keptInThird(index) && backNoun(other) == backNoun(index);
        });
        if (shownNouns.isEmpty())
            shownNouns = exampleNouns(
                index, person, [&](int other) { return sameKind(other) && keptInThird(other) == keptInThird(index); });
        if (shownNouns.isEmpty())
            shownNouns = exampleNouns(index, person, sameKind);
        const QString example = compareWith(shownNouns, person);
        const QString vowel = quoted(difference->vowel);
        switch (difference->kind) {
        case StemKind::LosesVowel:
            return {rule, QStringLiteral("%1 loses a vowel").arg(shown),
                    QStringLiteral("%1 loses the vowel of its last syllable when a possessive ending that begins "
                                   "with a vowel follows, as some nouns do.")
                            .arg(shown)
                        + example};
        case StemKind::ShortensVowel: {
            // Before an ending that begins with a consonant the vowel stays
            // long: hídja, or kanálban 'in the spoon'.
            const QString stays = keptInThird(index)
                ? QStringLiteral("before one that begins with a consonant, such as -ja, it stays long")
                : QStringLiteral("before an ending that begins with a consonant it stays long, as in %1")
                      .arg(quoted(word + (backNoun(index) ? QStringLiteral("ban") : QStringLiteral("ben"))));
            return {rule, QStringLiteral("%1 shortens its %2").arg(shown, vowel),
                    QStringLiteral("%1 shortens its long %2 before a possessive ending that begins with a vowel, as "
                                   "some nouns do; %3.")
                            .arg(shown, vowel, stays)
                        + example};
        }
        case StemKind::ChangesFinalVowel:
            return {rule, QStringLiteral("%1 changes its final %2").arg(shown, vowel),
                    QStringLiteral("Before the ending for 'his or her', %1 changes its final vowel, as a few nouns "
                                   "do.")
                            .arg(shown)
                        + example};
        case StemKind::DropsFinalVowel: {
            auto lengthening = [&](int other) {
                return plainExample(other, person) && suffixes(other).forPerson(person) == ending
                    && noun(other).endsWith(difference->vowel);
            };
            return {rule, QStringLiteral("%1 drops its final %2").arg(shown, vowel),
                    QStringLiteral("%1 drops its final %2 before the ending for 'his or her', unlike most nouns in "
                                   "%2, which lengthen it.")
                            .arg(shown, vowel)
                        + compareWith(exampleNouns(index, person, lengthening), person)};
        }
        }
        break;
    }
    case Slip::OtherPerson:
        return {rule,
                QStringLiteral("that is the ending for '%1', not '%2'").arg(possessor(found.person), possessor(person)),
                QStringLiteral("The ending tells whose thing it is: one in -m means 'my', one in -d 'your', and -a, "
                               "-ja, -e or -je 'his or her'. This item asks for '%1'.")
                        .arg(possessor(person))
                    + compareWith(examples(any), person)};
    case Slip::Bare:
        return {rule, QStringLiteral("%1 needs the ending for '%2'").arg(shown, possessor(person)),
                QStringLiteral("You wrote %1 just as it was given, without an ending. For '%2' it takes one of %3.")
                        .arg(shown, possessor(person), endingsOf(person))
                    + compareWith(examples(any), person)};
    }
    return {rule, QString(), QString()};
}

// --- verbs ---------------------------------------------------------------

// Plain (b + ni), with a linking vowel (b + ani, b + eni), with a stem
// vowel that drops before -ik (dohányzik, dohányozni) or irregular.
enum class VerbKind { Plain, LinkingA, LinkingE, VowelStem, Irregular };

QString baseOf(const QString& verb)
{
    return verb.endsWith(QLatin1String("ik")) ? verb.chopped(2) : verb;
}

// Whether `longer` is `shorter` with one vowel more inside it, before its
// last letter.
bool oneVowelMore(const QString& longer, const QString& shorter)
{
    if (longer.size() != shorter.size() + 1)
        return false;
    for (qsizetype i = 0; i + 1 < longer.size(); ++i) {
        if (longer.at(i) != shorter.at(i))
            return isVowel(longer.at(i)) && longer.mid(i + 1) == shorter.mid(i);
    }
    return false;
}

VerbKind verbKind(int index)
{
    const QString base = baseOf(verb(index));
    const QString form = infinitive(index);
    if (form == base + QLatin1String("ni"))
        return VerbKind::Plain;
    if (form == base + QLatin1String("ani"))
        return VerbKind::LinkingA;
    if (form == base + QLatin1String("eni"))
        return VerbKind::LinkingE;
    if (form.endsWith(QLatin1String("ni")) && oneVowelMore(form.chopped(2), base))
        return VerbKind::VowelStem;
    return VerbKind::Irregular;
}

bool linking(VerbKind kind)
{
    return kind == VerbKind::LinkingA || kind == VerbKind::LinkingE;
}

bool ikVerb(int index)
{
    return verb(index).endsWith(QLatin1String("ik"));
}

QString patternOf(int index)
{
    if (verbKind(index) != VerbKind::Irregular)
        return QString();
    // eszik → enni, iszik → inni, vesz → venni, visz → vinni.
    const QString base = baseOf(verb(index));
    if (base.endsWith(QLatin1String("sz")) && infinitive(index) == base.chopped(2) + QLatin1String("nni"))
        return QStringLiteral("-sz: -nni");
    return verb(index);
}

struct VerbSlip {
    Rule rule;
    QString answer;
};

QList<VerbSlip> verbSlips(int index)
{
    const QString word = verb(index);
    if (word.isEmpty())
        return {};
    const QString base = baseOf(word);
    const QString form = infinitive(index);
    QList<VerbSlip> slips;
    auto add = [&](Rule rule, const QString& answer) {
        if (answer != form)
            slips.append({rule, answer});
    };
    add(Rule::NoEnding, word);
    if (ikVerb(index))
        add(Rule::IkVerb, word + QLatin1String("ni"));
    switch (verbKind(index)) {
    case VerbKind::Irregular:
        // Made regular plainly, or with the linking vowel that its vowels
        // would pick, as tetszik → tetszeni ("fekszeni", "veszeni").
        add(Rule::IrregularVerb, base + QLatin1String("ni"));
        add(Rule::IrregularVerb, base + QLatin1String(hasAny(base, backVowels) ? "ani" : "eni"));
        break;
    case VerbKind::VowelStem:
        add(Rule::StemChange, base + QLatin1String("ni"));
        break;
    default:
        for (const char* ending : {"ni", "ani", "eni"})
            add(Rule::InfinitiveEnding, base + QLatin1String(ending));
        break;
    }
    return slips;
}

QString verbExample(int index)
{
    return quoted(verb(index)) + QStringLiteral(" \u2192 ") + quoted(infinitive(index));
}

// Up to `count` verbs that fit, after the item in the table (wrapping
// round); never the item's own verb or one that holds it or that it holds,
// and never one whose example holds the item's infinitive, also inside a
// longer word (venni for eszik, whose infinitive is enni).
QList<int> exampleVerbs(int index, const std::function<bool(int)>& fits, int count = 1)
{
    const QString word = verb(index);
    QList<int> found;
    for (int step = 1; step < verbCount && found.size() < count; ++step) {
        const int other = (index + step) % verbCount;
        if (related(verb(other), word) || !fits(other))
            continue;
        if (holdsAny(verbExample(other), {infinitive(index)}))
            continue;
        found.append(other);
    }
    return found;
}

QString compareVerb(const QList<int>& examples)
{
    return examples.isEmpty() ? QString() : QStringLiteral(" Compare: %1.").arg(verbExample(examples.first()));
}

QString listOf(const QList<int>& verbs)
{
    QStringList shown;
    for (int other : verbs)
        shown.append(verbExample(other));
    return shown.join(QStringLiteral(", "));
}

// Up to `count` other irregular infinitives for an irregular verb: those of
// its own pattern, " Verbs with the same pattern: …", where it shares one,
// else " Another irregular infinitive: …" without a claim of likeness.
QString otherIrregulars(int index, int count)
{
    const QString pattern = patternOf(index);
    const QList<int> alike = exampleVerbs(index, [&](int other) { return patternOf(other) == pattern; }, count);
    if (!alike.isEmpty())
        return (alike.size() == 1 ? QStringLiteral(" A verb with the same pattern: %1.")
                                  : QStringLiteral(" Verbs with the same pattern: %1."))
            .arg(listOf(alike));
    const QList<int> others = exampleVerbs(index, [](int other) { return !patternOf(other).isEmpty(); });
    return others.isEmpty() ? QString() : QStringLiteral(" Another irregular infinitive: %1.").arg(listOf(others));
}

Diagnosis explainVerb(int index, Rule rule, const QString& answer)
{
    const QString word = verb(index);
    const QString shown = quoted(word);
    const VerbKind kind = verbKind(index);
    const bool ik = ikVerb(index);
    auto sameKind = [&](int other) { return verbKind(other) == kind && ikVerb(other) == ik; };
    // Plain, with a linking vowel (a or e), with a stem vowel, or irregular.
    auto groupOf = [](VerbKind of) { return of == VerbKind::LinkingE ? VerbKind::LinkingA : of; };
    auto sameGroup = [&](int other) { return groupOf(verbKind(other)) == groupOf(kind); };
    auto linkingVerb = [](int other) { return linking(verbKind(other)); };
    const QString dropsBeforeIk =
        QStringLiteral("a vowel before the last consonant of its stem that drops before -ik and stays before -ni");

    switch (rule) {
    case Rule::NoEnding: {
        const QString given = QStringLiteral("You wrote %1 just as it was given, without the infinitive ending. ")
                                  .arg(shown);
        if (kind == VerbKind::Irregular)
            return {rule, QStringLiteral("%1 needs the infinitive ending").arg(shown),
                    given + QStringLiteral("Its infinitive is irregular and has to be learnt.")
                        + otherIrregulars(index, 1)};
        if (kind == VerbKind::VowelStem)
            return {rule, QStringLiteral("%1 needs the infinitive ending").arg(shown),
                    given + QStringLiteral("The infinitive drops -ik and adds -ni, and %1 has %2.").arg(shown,
                                                                                                      dropsBeforeIk)};
        const QString how = QStringLiteral("The infinitive %1adds %2 to the stem.")
                                .arg(ik ? QStringLiteral("drops -ik and ") : QString(),
                                     linking(kind) ? QStringLiteral("-ani or -eni") : QStringLiteral("-ni"));
        QList<int> shownVerbs = exampleVerbs(index, sameKind);
        if (shownVerbs.isEmpty())
            shownVerbs = exampleVerbs(index, sameGroup);
        return {rule, QStringLiteral("%1 needs the infinitive ending").arg(shown),
                given + how + compareVerb(shownVerbs)};
    }
    case Rule::IkVerb: {
        // The example is a verb of the item's own kind (for tetszik, the
        // only -ik verb with a linking vowel, another verb with one), so
        // that it never leads to a form the item does not have.
        QString also;
        QList<int> examples;
        switch (kind) {
        case VerbKind::Irregular:
            // Only a verb of the same pattern: another would lead to a form
            // the item does not have (eszik → enni to *fenni for fekszik).
            examples = exampleVerbs(index,
                                    [&](int other) { return ikVerb(other) && patternOf(other) == patternOf(index); });
            also = examples.isEmpty()
                ? QStringLiteral(" %1 also has an irregular infinitive, of a pattern of its own.").arg(shown)
                : QStringLiteral(" %1 also has an irregular infinitive.").arg(shown);
            break;
        case VerbKind::VowelStem:
            also = QStringLiteral(" %1 also has %2.").arg(shown, dropsBeforeIk);
            examples = exampleVerbs(index, sameKind);
            break;
        case VerbKind::LinkingA:
        case VerbKind::LinkingE:
            also = QStringLiteral(" %1 then needs a linking vowel before -ni.").arg(shown);
            examples = exampleVerbs(index, sameKind);
            if (examples.isEmpty())
                examples = exampleVerbs(index, linkingVerb);
            break;
        case VerbKind::Plain:
            examples = exampleVerbs(index, sameKind);
            break;
        }
        return {rule, QStringLiteral("%1 drops its -ik").arg(shown),
                QStringLiteral("-ik is the ending of the present tense for 'he or she', not part of the stem, so it "
                               "comes off before the infinitive ending.")
                    + also + compareVerb(examples)};
    }
    case Rule::InfinitiveEnding: {
        if (kind == VerbKind::Plain) {
            const QList<int> shownVerbs = exampleVerbs(index, linkingVerb);
            return {rule, QStringLiteral("%1 takes no linking vowel").arg(shown),
                    QStringLiteral("Most verbs add -ni straight to the stem. A linking vowel comes before it mainly "
                                   "after -\u00EDt and after most stems that end in two different consonants%1.")
                            .arg(shownVerbs.isEmpty() ? QString()
                                                      : QStringLiteral(", as in ") + verbExample(shownVerbs.first()))
                        + compareVerb(exampleVerbs(index, sameKind))};
        }
        if (answer == baseOf(word) + QLatin1String("ni"))
            return {rule, QStringLiteral("%1 takes a linking vowel").arg(shown),
                    QStringLiteral("After -\u00EDt, and after most stems that end in two different consonants, the "
                                   "infinitive puts a linking vowel before -ni: %1 after back vowels, %2 after front "
                                   "vowels.")
                            .arg(quoted(u'a'), quoted(u'e'))
                        + compareVerb(exampleVerbs(index, linkingVerb))};
        return {rule, QStringLiteral("the vowels of %1 pick %2 or %3").arg(shown, quoted(u'a'), quoted(u'e')),
                QStringLiteral("The linking vowel before -ni follows vowel harmony: %1 after back vowels (%2), %3 "
                               "after front vowels.")
                        .arg(quoted(u'a'),
                             QStringList{quoted(u'a'), quoted(u'\u00E1'), quoted(u'o'), quoted(u'\u00F3'),
                                         quoted(u'u'), quoted(u'\u00FA')}
                                 .join(QStringLiteral(", ")),
                             quoted(u'e'))
                    + compareVerb(exampleVerbs(index, linkingVerb))};
    }
    case Rule::IrregularVerb:
        return {rule, QStringLiteral("%1 has an irregular infinitive").arg(shown),
                QStringLiteral("%1 does not simply add %2 to its stem: its infinitive is irregular and has to be "
                               "learnt.")
                        .arg(shown, regularEnding(answer))
                    + otherIrregulars(index, 2)};
    case Rule::StemChange:
        return {rule, QStringLiteral("%1 gets back a vowel of its stem before -ni").arg(shown),
                QStringLiteral("The stem of %1 has a vowel before its last consonant that drops before an ending "
                               "that begins with a vowel, such as -ik, and stays before one that begins with a "
                               "consonant, such as -ni.")
                    .arg(shown)};
    default:
        break;
    }
    return {rule, QString(), QString()};
}

} // namespace

QList<NearMiss> nounNearMisses(int index, int person)
{
    QList<NearMiss> nearMisses;
    for (const NounSlip& slip : nounSlips(index, person))
        nearMisses.append({ruleOf(slip.slip), slip.answer});
    return nearMisses;
}

std::optional<Diagnosis> diagnoseNoun(int index, int person, const QString& answer)
{
    const QString checked = answerText(answer);
    const QList<NounSlip> slips = nounSlips(index, person);
    QList<NearMiss> nearMisses;
    for (const NounSlip& slip : slips)
        nearMisses.append({ruleOf(slip.slip), slip.answer});
    if (!onlyRuleOf(nearMisses, checked))
        return std::nullopt;
    for (const NounSlip& slip : slips) {
        if (slip.answer == checked)
            return explainNoun(index, person, slip);
    }
    return std::nullopt;
}

QList<NearMiss> verbNearMisses(int index)
{
    QList<NearMiss> nearMisses;
    for (const VerbSlip& slip : verbSlips(index))
        nearMisses.append({slip.rule, slip.answer});
    return nearMisses;
}

QString irregularPattern(int index)
{
    return patternOf(index);
}

QString regularEnding(const QString& madeRegular)
{
    for (const char* ending : {"ani", "eni"}) {
        if (madeRegular.endsWith(QLatin1String(ending)))
            return u'-' + QLatin1String(ending);
    }
    return QStringLiteral("-ni");
}

std::optional<Diagnosis> diagnoseVerb(int index, const QString& answer)
{
    const QString checked = answerText(answer);
    const std::optional<Rule> rule = onlyRuleOf(verbNearMisses(index), checked);
    if (!rule)
        return std::nullopt;
    return explainVerb(index, *rule, checked);
}

} // namespace brelo::wordform
