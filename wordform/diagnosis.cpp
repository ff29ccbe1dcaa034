#include "wordform/diagnosis.h"

#include "input/hungariankey.h"
#include "wordform/nouns.h"
#include "wordform/verbs.h"

#include <QStringView>

#include <functional>

namespace brelo::wordform {

namespace {

const QString backVowels = QStringLiteral("aáoóuú");
const QString roundedVowels = QStringLiteral("öőüű");
const QString unroundedVowels = QStringLiteral("eéií");

bool isVowel(QChar c)
{
    return backVowels.contains(c) || roundedVowels.contains(c) || unroundedVowels.contains(c);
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

// After these the third-person ending has no j (ház → háza, kulcs → kulcsa).
bool takesNoJ(const QString& consonant)
{
    static const QStringList sounds = {
        QStringLiteral("s"),  QStringLiteral("sz"), QStringLiteral("z"),  QStringLiteral("zs"), QStringLiteral("c"),
        QStringLiteral("cs"), QStringLiteral("j"),  QStringLiteral("ly"), QStringLiteral("gy"), QStringLiteral("ny")};
    return sounds.contains(consonant);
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

QList<Cut> cutsOf(int index, int person)
{
    const QString stem = stemFor(index, person);
    QList<Cut> cuts;
    for (const QString& form : acceptedForms(index, person)) {
        if (form.startsWith(stem))
            cuts.append({stem, form.mid(stem.size())});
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

// Nouns that can show a rule for person p without a second thing to explain:
// one accepted form and no stem change.
bool plainExample(int index, int person)
{
    return acceptedForms(index, person).size() == 1 && changedStem(index, person).isEmpty();
}

bool lengthens(int index)
{
    const QString word = noun(index);
    return lengthened(word) != word;
}

QString nounExample(int index, int person)
{
    return noun(index) + QStringLiteral(" \u2192 ") + buildPossessive(index, person).expectedAnswer;
}

// Up to `count` nouns that fit, as examples for the item: the nouns after it
// in the table (wrapping round), never the item's own word or a noun that
// holds it or that it holds, and never one whose example would show an
// accepted form of the item.
QList<int> exampleNouns(int index, int person, const std::function<bool(int)>& fits, int count = 1)
{
    const QString word = noun(index);
    const QStringList accepted = acceptedForms(index, person);
    QList<int> found;
    for (int step = 1; step < nounCount && found.size() < count; ++step) {
        const int other = (index + step) % nounCount;
        if (related(noun(other), word) || !fits(other))
            continue;
        if (containsAnyWord(nounExample(other, person), accepted))
            continue;
        bool repeats = false;
        for (int known : found)
            repeats = repeats || related(noun(known), noun(other));
        if (!repeats)
            found.append(other);
    }
    return found;
}

// " Compare: szék → székem." for the first example, or nothing.
QString compareWith(const QList<int>& examples, int person)
{
    return examples.isEmpty() ? QString() : QStringLiteral(" Compare: %1.").arg(nounExample(examples.first(), person));
}

// What the vowels of the noun say about its endings (for a noun with a back
// vowel where it takes back-vowel endings).
QString vowelsOf(const QString& word, bool back)
{
    const bool hasBack = hasAny(word, backVowels);
    const bool hasRounded = hasAny(word, roundedVowels);
    const bool hasUnrounded = hasAny(word, unroundedVowels);
    if (back && !hasRounded && !hasUnrounded)
        return QStringLiteral("has only back vowels");
    if (back && !hasRounded)
        return QStringLiteral("has a back vowel, and e, \u00E9, i or \u00ED beside it do not change that");
    if (!back && !hasBack)
        return QStringLiteral("has only front vowels");
    const QChar last = lastVowel(word);
    if (backVowels.contains(last) == back)
        return QStringLiteral("has both back and front vowels, and here the last one, %1, decides").arg(last);
    return QStringLiteral("is one of the words with %1-vowel endings").arg(back ? u"back" : u"front");
}

Diagnosis explainNoun(int index, int person, const NounSlip& found)
{
    const QString word = noun(index);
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
        const QString own = groupEndings(person, back);
        const QString others = groupEndings(person, !back);
        const QString why = back && !hasAny(word, backVowels)
            ? QStringLiteral("%1 has no back vowel, but it is one of the few such words that take "
                             "back-vowel endings: %2.")
                  .arg(word, own)
            : QStringLiteral("%1 %2, so it takes a %3-vowel ending: %4.").arg(word, vowelsOf(word, back), group, own);
        // The clearest examples have vowels of one group only.
        auto pureVowels = [](int other) {
            const QString theirs = noun(other);
            return hasAny(theirs, backVowels) != (hasAny(theirs, roundedVowels) || hasAny(theirs, unroundedVowels));
        };
        QList<int> shown = examples(pureVowels);
        if (shown.isEmpty())
            shown = examples(any);
        return {rule, QStringLiteral("%1 takes %2-vowel endings").arg(word, group),
                why + QStringLiteral(" The endings %1 go with %2-vowel words.").arg(others, back ? u"front" : u"back")
                    + compareWith(shown, person)};
    }
    case Slip::OtherRounding: {
        const QChar vowel = ending.front();
        const QChar last = lastVowel(word);
        const bool roundedLast = roundedVowels.contains(last);
        const QString rounded = endingWith(person, u'\u00F6');
        const QString unrounded = endingWith(person, u'e');
        auto sameKind = [&](int other) { return roundedVowels.contains(lastVowel(noun(other))) == roundedLast; };
        const QString example = compareWith(examples(sameKind), person);
        if (vowel == u'e' && roundedLast)
            return {rule, QStringLiteral("%1 is an exception among words with %2").arg(word).arg(last),
                    QStringLiteral("Words whose last vowel is \u00F6, \u0151, \u00FC or \u0171 mostly take %1, but a "
                                   "few, such as %2, take %3: learn them with their ending.")
                            .arg(rounded, word, unrounded)
                        + example};
        return {rule, QStringLiteral("the last vowel of %1 is %2").arg(word, roundedLast ? u"rounded" : u"not rounded"),
                QStringLiteral("Of the front-vowel endings, %1 goes with words whose last vowel is \u00F6, \u0151, "
                               "\u00FC or \u0171, and %2 with the others. The last vowel of %3 is %4.")
                        .arg(rounded, unrounded, word)
                        .arg(last)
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
                ? QStringLiteral(", such as %1 and %2,").arg(noun(group[0]), noun(group[1]))
                : QString();
            return {rule, QStringLiteral("%1 does not link with a").arg(word),
                    QStringLiteral("Most back-vowel nouns link the ending with o (%1). A smaller group%2 links with a, "
                                   "and %3 is not one of them.")
                            .arg(endingWith(person, u'o'), such, word)
                        + example};
        }
        return {rule, QStringLiteral("%1 links with a").arg(word),
                QStringLiteral("Most back-vowel nouns link the ending with o, but a smaller group links with a (%1). "
                               "%2 belongs to it, so learn it with its ending.")
                        .arg(endingWith(person, u'a'), word)
                    + example};
    }
    case Slip::NoLinkingVowel: {
        const QString bare = person == 1 ? QStringLiteral("-m") : QStringLiteral("-d");
        return {rule, QStringLiteral("%1 needs a linking vowel before %2").arg(word, bare),
                QStringLiteral("%1 ends in a consonant, so a linking vowel (o, a, e or \u00F6) comes before %2. Only "
                               "nouns that end in a vowel take %2 directly.")
                        .arg(word, bare)
                    + compareWith(examples(any), person)};
    }
    case Slip::ExtraLinkingVowel: {
        return {rule, QStringLiteral("%1 ends in a vowel").arg(word),
                QStringLiteral("%1 ends in a vowel, so the ending follows it directly. A linking vowel comes only "
                               "after a consonant.")
                        .arg(word)
                    + compareWith(examples(any), person)};
    }
    case Slip::JLeftOut:
    case Slip::JAdded: {
        const QString stem = found.cut.stem;
        const FinalSound sound = finalSound(stem);
        auto sameKind = [&](int other) { return finalSound(stemFor(other, 3)) == sound; };
        const QString example = compareWith(examples(sameKind), person);
        if (sound == FinalSound::Vowel)
            return {rule, QStringLiteral("%1 ends in a vowel, so the ending has j").arg(word),
                    QStringLiteral("%1 ends in a vowel, and after a vowel the ending for 'his or her' always has j: "
                                   "-ja or -je.")
                            .arg(word)
                        + example};
        if (sound == FinalSound::NoJ)
            return {rule, QStringLiteral("%1 ends in %2, so the ending has no j").arg(word, finalConsonant(stem)),
                    QStringLiteral("After s, sz, z, zs, c, cs, j, ly, gy or ny the ending for 'his or her' has no j: "
                                   "-a or -e. %1 ends in %2.")
                            .arg(word, finalConsonant(stem))
                        + example};
        const bool withJ = found.slip == Slip::JLeftOut;
        return {rule, QStringLiteral("%1 takes the ending %2 j").arg(word, withJ ? u"with" : u"without"),
                QStringLiteral("After most consonants, some nouns take -a or -e for 'his or her' and others -ja or "
                               "-je, so each noun is learnt with its ending. %1 takes the one %2 j.")
                        .arg(word, withJ ? u"with" : u"without")
                    + example};
    }
    case Slip::Unlengthened: {
        const QChar final = word.back();
        auto sameKind = [&](int other) { return noun(other).endsWith(final); };
        return {rule, QStringLiteral("the final %1 of %2 gets long").arg(final).arg(word),
                QStringLiteral("A final a or e becomes \u00E1 or \u00E9 when an ending follows; other final vowels "
                               "stay as they are.")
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
            return theirs && theirs->kind == difference->kind && acceptedForms(other, person).size() == 1;
        };
        QList<int> shown = exampleNouns(index, person, [&](int other) {
            return sameKind(other) && keptInThird(other) == keptInThird(index) && backNoun(other) == backNoun(index);
        });
        if (shown.isEmpty())
            shown = exampleNouns(
                index, person, [&](int other) { return sameKind(other) && keptInThird(other) == keptInThird(index); });
        if (shown.isEmpty())
            shown = exampleNouns(index, person, sameKind);
        const QString example = compareWith(shown, person);
        switch (difference->kind) {
        case StemKind::LosesVowel:
            return {rule, QStringLiteral("%1 loses a vowel").arg(word),
                    QStringLiteral("%1 loses the vowel of its last syllable when an ending that begins with a vowel "
                                   "follows, as a few nouns do.")
                            .arg(word)
                        + example};
        case StemKind::ShortensVowel:
            return {rule, QStringLiteral("%1 shortens its %2").arg(word).arg(difference->vowel),
                    QStringLiteral("%1 shortens its long %2 %3, as a few nouns do.")
                            .arg(word)
                            .arg(difference->vowel)
                            .arg(keptInThird(index) ? QStringLiteral("before the endings for 'my' and 'your' (not "
                                                                     "for 'his or her')")
                                                    : QStringLiteral("when an ending follows"))
                        + example};
        case StemKind::ChangesFinalVowel:
            return {rule, QStringLiteral("%1 changes its final %2").arg(word).arg(difference->vowel),
                    QStringLiteral("Before the ending for 'his or her', %1 changes its final vowel, as a few nouns "
                                   "do.")
                            .arg(word)
                        + example};
        case StemKind::DropsFinalVowel: {
            auto lengthening = [&](int other) {
                return plainExample(other, person) && suffixes(other).forPerson(person) == ending
                    && noun(other).endsWith(difference->vowel);
            };
            return {rule, QStringLiteral("%1 drops its final %2").arg(word).arg(difference->vowel),
                    QStringLiteral("%1 drops its final %2 before the ending for 'his or her', unlike the other nouns "
                                   "in %2, which lengthen it.")
                            .arg(word)
                            .arg(difference->vowel)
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
        return {rule, QStringLiteral("%1 needs the ending for '%2'").arg(word, possessor(person)),
                QStringLiteral("The answer is %1 as it was given, without an ending. For '%2' it takes one of %3.")
                        .arg(word, possessor(person), endingsOf(person))
                    + compareWith(examples(any), person)};
    }
    return {rule, QString(), QString()};
}

// --- verbs ---------------------------------------------------------------

enum class VerbKind { Plain, LinkingA, LinkingE, Irregular };

QString baseOf(const QString& verb)
{
    return verb.endsWith(QLatin1String("ik")) ? verb.chopped(2) : verb;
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
    if (verbKind(index) == VerbKind::Irregular) {
        add(Rule::IrregularVerb, base + QLatin1String("ni"));
    } else {
        for (const char* ending : {"ni", "ani", "eni"})
            add(Rule::InfinitiveEnding, base + QLatin1String(ending));
    }
    return slips;
}

QString verbExample(int index)
{
    return verb(index) + QStringLiteral(" \u2192 ") + infinitive(index);
}

// Up to `count` verbs that fit, after the item in the table (wrapping
// round); never the item's own verb or one that holds it or that it holds.
QList<int> exampleVerbs(int index, const std::function<bool(int)>& fits, int count = 1)
{
    const QString word = verb(index);
    QList<int> found;
    for (int step = 1; step < verbCount && found.size() < count; ++step) {
        const int other = (index + step) % verbCount;
        if (related(verb(other), word) || !fits(other))
            continue;
        if (containsWord(verbExample(other), infinitive(index)))
            continue;
        found.append(other);
    }
    return found;
}

QString compareVerb(const QList<int>& examples)
{
    return examples.isEmpty() ? QString() : QStringLiteral(" Compare: %1.").arg(verbExample(examples.first()));
}

Diagnosis explainVerb(int index, Rule rule, const QString& answer)
{
    const QString word = verb(index);
    const VerbKind kind = verbKind(index);
    const bool ik = ikVerb(index);
    auto sameKind = [&](int other) { return verbKind(other) == kind && ikVerb(other) == ik; };
    // Plain, with a linking vowel (a or e) or irregular.
    auto groupOf = [](VerbKind of) { return of == VerbKind::LinkingE ? VerbKind::LinkingA : of; };
    auto sameGroup = [&](int other) { return groupOf(verbKind(other)) == groupOf(kind); };

    switch (rule) {
    case Rule::NoEnding: {
        QString how;
        if (kind == VerbKind::Irregular)
            how = QStringLiteral("Its infinitive is irregular and has to be learnt.");
        else
            how = QStringLiteral("The infinitive %1adds %2 to the stem.")
                      .arg(ik ? QStringLiteral("drops -ik and ") : QString(),
                           linking(kind) ? QStringLiteral("-ani or -eni") : QStringLiteral("-ni"));
        QList<int> shown = exampleVerbs(index, sameKind);
        if (shown.isEmpty())
            shown = exampleVerbs(index, sameGroup);
        return {rule, QStringLiteral("%1 needs the infinitive ending").arg(word),
                QStringLiteral("The answer is %1 as it was given. ").arg(word) + how + compareVerb(shown)};
    }
    case Rule::IkVerb: {
        const QList<int> examples =
            exampleVerbs(index, [](int other) { return ikVerb(other) && verbKind(other) == VerbKind::Plain; });
        return {rule, QStringLiteral("%1 drops its -ik").arg(word),
                QStringLiteral("-ik is the ending of the present tense for 'he or she', not part of the stem, so it "
                               "comes off before the infinitive ending.%1")
                        .arg(kind == VerbKind::Irregular
                                 ? QStringLiteral(" %1 also has an irregular infinitive.").arg(word)
                                 : QString())
                    + compareVerb(examples)};
    }
    case Rule::InfinitiveEnding: {
        auto linkingVerb = [](int other) { return linking(verbKind(other)); };
        if (kind == VerbKind::Plain) {
            const QList<int> shown = exampleVerbs(index, linkingVerb);
            return {rule, QStringLiteral("%1 takes no linking vowel").arg(word),
                    QStringLiteral("Most verbs add -ni straight to the stem. A linking vowel comes before it only "
                                   "after -\u00EDt and after most stems that end in two different consonants%1.")
                            .arg(shown.isEmpty() ? QString() : QStringLiteral(", as in ") + verbExample(shown.first()))
                        + compareVerb(exampleVerbs(index, sameKind))};
        }
        if (answer == baseOf(word) + QLatin1String("ni"))
            return {rule, QStringLiteral("%1 takes a linking vowel").arg(word),
                    QStringLiteral("After -\u00EDt, and after most stems that end in two different consonants, the "
                                   "infinitive puts a linking vowel before -ni: a after back vowels, e after front "
                                   "vowels.")
                        + compareVerb(exampleVerbs(index, linkingVerb))};
        return {rule, QStringLiteral("the vowels of %1 pick a or e").arg(word),
                QStringLiteral("The linking vowel before -ni follows vowel harmony: a after back vowels (a, \u00E1, o, "
                               "\u00F3, u, \u00FA), e after front vowels.")
                    + compareVerb(exampleVerbs(index, linkingVerb))};
    }
    case Rule::IrregularVerb: {
        const QList<int> others = exampleVerbs(
            index, [](int other) { return verbKind(other) == VerbKind::Irregular; }, 2);
        QStringList shown;
        for (int other : others)
            shown.append(verbExample(other));
        return {rule, QStringLiteral("%1 has an irregular infinitive").arg(word),
                QStringLiteral("%1 does not simply add -ni to its stem: its infinitive is irregular and has to be "
                               "learnt.")
                        .arg(word)
                    + (shown.isEmpty()
                           ? QString()
                           : QStringLiteral(" Other verbs like it: %1.").arg(shown.join(QStringLiteral(", "))))};
    }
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

std::optional<Diagnosis> diagnoseVerb(int index, const QString& answer)
{
    const QString checked = answerText(answer);
    const std::optional<Rule> rule = onlyRuleOf(verbNearMisses(index), checked);
    if (!rule)
        return std::nullopt;
    return explainVerb(index, *rule, checked);
}

} // namespace brelo::wordform
