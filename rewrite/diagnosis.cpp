#include "rewrite/diagnosis.h"

#include "input/hungariankey.h"
#include "rewrite/story.h"
#include "wordform/diagnosis.h"
#include "wordform/verbs.h"

#include <algorithm>
#include <functional>

namespace brelo::rewrite {

namespace {

// The present forms of akar and whom each is for: the indefinite forms,
// which every sentence of the story takes (none has a definite object), and
// beside each the definite form of the same person.
struct AkarForm {
    const char* form;
    const char16_t* definite;
    const char* person;
};

constexpr AkarForm akarForms[] = {
    {"akarok", u"akarom", "I"},
    {"akarsz", u"akarod", "you"},
    {"akar", u"akarja", "he or she"},
    {"akarunk", u"akarjuk", "we"},
    {"akartok", u"akarjátok", "you (more than one)"},
    {"akarnak", u"akarják", "they"},
};

const char* personOf(const QString& form)
{
    for (const AkarForm& akar : akarForms) {
        if (form == QLatin1String(akar.form))
            return akar.person;
    }
    return "";
}

bool isAkarForm(const QString& word)
{
    return *personOf(word) != '\0';
}

QString definiteOf(const QString& form)
{
    for (const AkarForm& akar : akarForms) {
        if (form == QLatin1String(akar.form))
            return QString::fromUtf16(akar.definite);
    }
    return QString();
}

// The index of the verb of the lesson's table whose infinitive is
// `infinitive`, or -1.
int verbWithInfinitive(const QString& infinitive)
{
    for (int index = 0; index < wordform::verbCount; ++index) {
        if (wordform::infinitive(index) == infinitive)
            return index;
    }
    return -1;
}

// One stored answer taken apart.
struct Sentence {
    QString answer;        // as stored
    QStringList words;     // of the answer, its first letter small where it begins its sentence
    int akarAt = -1;       // the form of akar
    int infinitiveAt = -1; // the word in -ni
    QString verb;          // the prompt's verb, which the answer lacks
    QString joinedPrefix;  // a prefix that stands apart in the prompt and on the infinitive in the answer
    int prefixAt = -1;     // a prefix before akar that the prompt's verb begins with
    int verbIndex = -1;    // the verb of the lesson's table whose infinitive the answer has
    QString verbPrefix;    // the joined prefix that infinitive lacks, if any

    QString akar() const { return words.value(akarAt); }
    QString infinitive() const { return words.value(infinitiveAt); }
};

Sentence parse(int index, bool firstPerson)
{
    Sentence sentence;
    sentence.answer = storyAnswer(index, firstPerson);
    QString text = sentence.answer;
    if (answerBeginsSentence(index) && !text.isEmpty())
        text[0] = text.at(0).toLower();
    sentence.words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int i = 0; i < sentence.words.size(); ++i) {
        if (isAkarForm(sentence.words[i]))
            sentence.akarAt = i;
        else if (sentence.words[i].endsWith(QLatin1String("ni")))
            sentence.infinitiveAt = i;
    }
    QStringList lacking;
    for (const QString& word : storyPrompt(index, firstPerson).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!sentence.words.contains(word, Qt::CaseInsensitive))
            lacking.append(word);
    }
    const QString infinitive = sentence.infinitive();
    if (lacking.size() == 1) {
        sentence.verb = lacking.first();
    } else if (lacking.size() == 2) {
        for (int k = 0; k < 2; ++k) {
            if (infinitive.startsWith(lacking[k]) && infinitive != lacking[k]) {
                sentence.joinedPrefix = lacking[k];
                sentence.verb = lacking[1 - k];
            }
        }
    }
    if (sentence.akarAt > 0 && !sentence.verb.isEmpty()) {
        const QString before = sentence.words[sentence.akarAt - 1];
        if (sentence.verb.startsWith(before) && sentence.verb != before)
            sentence.prefixAt = sentence.akarAt - 1;
    }
    sentence.verbIndex = verbWithInfinitive(infinitive);
    if (sentence.verbIndex < 0 && !sentence.joinedPrefix.isEmpty()) {
        sentence.verbIndex = verbWithInfinitive(infinitive.mid(sentence.joinedPrefix.size()));
        if (sentence.verbIndex >= 0)
            sentence.verbPrefix = sentence.joinedPrefix;
    }
    return sentence;
}

// The pattern of the sentence's irregular infinitive (wordform's
// irregularPattern), or nothing for a regular one.
QString irregularPatternOf(const Sentence& sentence)
{
    return sentence.verbIndex < 0 ? QString() : wordform::irregularPattern(sentence.verbIndex);
}

enum class Slip {
    AkarLeftOut,           // akar
    OtherAkarForm,         // akar
    DefiniteAkar,          // akar: the definite form of the same person ("akarja")
    FiniteVerb,            // Infinitive after akar
    RegularInfinitive,     // Infinitive after akar: an irregular infinitive made regular ("eszni")
    PrefixJoined,          // Verbal prefix: the prefix before akar joined to the infinitive
    PrefixMoved,           // Verbal prefix: the prefix of the infinitive put before akar
    PrefixAfterInfinitive, // Verbal prefix: the prefix put after the infinitive ("akar kelni fel")
    OrderSwapped,          // Word order
    Reordered,             // Word order: the right words in another order (no near-miss)
};

Rule ruleOf(Slip slip)
{
    switch (slip) {
    case Slip::AkarLeftOut:
    case Slip::OtherAkarForm:
    case Slip::DefiniteAkar:
        return Rule::Akar;
    case Slip::FiniteVerb:
    case Slip::RegularInfinitive:
        return Rule::InfinitiveAfterAkar;
    case Slip::PrefixJoined:
    case Slip::PrefixMoved:
    case Slip::PrefixAfterInfinitive:
        return Rule::VerbalPrefix;
    case Slip::OrderSwapped:
    case Slip::Reordered:
        return Rule::WordOrder;
    }
    return Rule::Akar;
}

struct SentenceSlip {
    Slip slip;
    QString answer;
    QString from; // the accepted answer whose words it has: the stored one or one with a number written out
};

// The slips made from the stored answer, each also with its number written
// out where the answer has one ("öt óráig akar bent marad").
QList<SentenceSlip> sentenceSlips(int index, bool firstPerson)
{
    const Sentence sentence = parse(index, firstPerson);
    if (sentence.akarAt < 0 || sentence.infinitiveAt < 0)
        return {};
    const QStringList froms = acceptedAnswers(sentence.answer);
    QStringList accepted;
    for (const QString& from : froms)
        accepted.append(checkedAnswer(index, from));
    QList<SentenceSlip> slips;
    auto add = [&](Slip slip, const QStringList& words) {
        const QStringList forms = acceptedAnswers(checkedAnswer(index, words.join(QLatin1Char(' '))));
        for (qsizetype k = 0; k < forms.size(); ++k) {
            if (!accepted.contains(forms[k]))
                slips.append({slip, forms[k], froms.value(k, sentence.answer)});
        }
    };
    const int akarAt = sentence.akarAt;
    const int infinitiveAt = sentence.infinitiveAt;

    QStringList words = sentence.words;
    words.removeAt(akarAt);
    add(Slip::AkarLeftOut, words);
    for (const AkarForm& akar : akarForms) {
        words = sentence.words;
        words[akarAt] = QLatin1String(akar.form);
        add(Slip::OtherAkarForm, words);
    }
    words = sentence.words;
    words[akarAt] = definiteOf(sentence.akar());
    add(Slip::DefiniteAkar, words);

    if (!sentence.verb.isEmpty()) {
        QStringList replacements;
        if (sentence.prefixAt >= 0)
            replacements.append(sentence.verb.mid(sentence.words[sentence.prefixAt].size()));
        else if (!sentence.joinedPrefix.isEmpty())
            replacements = {sentence.joinedPrefix + sentence.verb,
                            sentence.verb + QLatin1Char(' ') + sentence.joinedPrefix};
        else
            replacements.append(sentence.verb);
        for (const QString& replacement : replacements) {
            words = sentence.words;
            words[infinitiveAt] = replacement;
            add(Slip::FiniteVerb, words);
        }
    }

    // An irregular infinitive made regular as the verb exercise's Irregular
    // verb rule makes it: "eszni" for "enni".
    if (!irregularPatternOf(sentence).isEmpty()) {
        for (const NearMiss& nearMiss : wordform::verbNearMisses(sentence.verbIndex)) {
            if (nearMiss.rule != Rule::IrregularVerb)
                continue;
            words = sentence.words;
            words[infinitiveAt] = sentence.verbPrefix + nearMiss.answer;
            add(Slip::RegularInfinitive, words);
        }
    }

    if (sentence.prefixAt >= 0) {
        words = sentence.words;
        words[infinitiveAt] = words[sentence.prefixAt] + words[infinitiveAt];
        words.removeAt(sentence.prefixAt);
        add(Slip::PrefixJoined, words);
    }
    // The explanation names the stressed word before akar that keeps the
    // prefix on the infinitive.
    if (!sentence.joinedPrefix.isEmpty() && akarAt > 0) {
        words = sentence.words;
        words[infinitiveAt] = words[infinitiveAt].mid(sentence.joinedPrefix.size());
        words.insert(akarAt, sentence.joinedPrefix);
        add(Slip::PrefixMoved, words);
    }

    // The prefix after the infinitive, as a finite verb can have it
    // ("korán kel fel"): "korán akar kelni fel", "akar menni le".
    if (sentence.prefixAt >= 0) {
        words = sentence.words;
        words.insert(infinitiveAt + 1, words[sentence.prefixAt]);
        words.removeAt(sentence.prefixAt);
        add(Slip::PrefixAfterInfinitive, words);
    } else if (!sentence.joinedPrefix.isEmpty()) {
        words = sentence.words;
        words[infinitiveAt] = words[infinitiveAt].mid(sentence.joinedPrefix.size());
        words.insert(infinitiveAt + 1, sentence.joinedPrefix);
        add(Slip::PrefixAfterInfinitive, words);
    }

    words = sentence.words;
    if (akarAt + 1 < words.size())
        words.swapItemsAt(akarAt, akarAt + 1);
    else if (akarAt > 0)
        words.swapItemsAt(akarAt - 1, akarAt);
    add(Slip::OrderSwapped, words);
    return slips;
}

// The words of a checked answer, with a first letter that the check put in
// made small again, so that the order of the words can be compared.
QStringList wordsOf(int index, QString checked)
{
    if (answerBeginsSentence(index) && !checked.isEmpty())
        checked[0] = checked.at(0).toLower();
    return checked.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The accepted answer whose words `checked` has, each as often, in another
// order; empty when there is none.
QString reorderedAnswer(int index, bool firstPerson, const QString& checked)
{
    QStringList given = wordsOf(index, checked);
    std::sort(given.begin(), given.end());
    for (const QString& answer : acceptedAnswers(storyAnswer(index, firstPerson))) {
        QStringList words = wordsOf(index, checkedAnswer(index, answer));
        if (words == wordsOf(index, checked))
            continue;
        std::sort(words.begin(), words.end());
        if (words == given)
            return answer;
    }
    return QString();
}

// The words of the accepted answer `from` that still have to be given: those
// that do not stand in `checked`, not even inside a longer word of it. The
// modal's dictionary form "akar", which the exercise shows beside the gap,
// is not among them.
QStringList stillToGive(int index, const QString& from, const QString& checked)
{
    const QStringList given = wordsOf(index, checked);
    QStringList missing;
    for (const QString& word : wordsOf(index, checkedAnswer(index, from))) {
        if (word == QLatin1String("akar"))
            continue;
        bool found = false;
        for (const QString& other : given)
            found = found || other.contains(word, Qt::CaseInsensitive);
        if (!found)
            missing.append(word);
    }
    return missing;
}

QString sentenceExample(int index, bool firstPerson)
{
    return quoted(storyPrompt(index, firstPerson)) + QStringLiteral(" \u2192 ")
        + quoted(storyAnswer(index, firstPerson));
}

// " Compare: …." with the first sentence after `index` (wrapping round) that
// fits and shows neither the answer of `index` nor any of `avoid` (the words
// still to be given), also inside a longer word; nothing when none does.
QString compareWith(int index, bool firstPerson, const std::function<bool(const Sentence&)>& fits,
                    const QStringList& avoid)
{
    const QString answer = storyAnswer(index, firstPerson);
    for (int step = 1; step < sentenceCount; ++step) {
        const int other = (index + step) % sentenceCount;
        const QString example = sentenceExample(other, firstPerson);
        bool shows = containsWord(example, answer);
        for (const QString& word : avoid)
            shows = shows || example.contains(word, Qt::CaseInsensitive);
        if (fits(parse(other, firstPerson)) && !shows)
            return QStringLiteral(" Compare: %1.").arg(example);
    }
    return QString();
}

// A phrase of the story with a definite article that is no object, which a
// learner may take for the definite object of "akarja".
struct NotAnObject {
    const char16_t* phrase;
    const char* english;
    const char* says;
};

constexpr NotAnObject notObjects[] = {
    {u"az irodába", "to the office", "where to"},    {u"a büfébe", "to the snack bar", "where to"},
    {u"az irodában", "in the office", "where"},      {u"a barátnőjének", "to her friend", "to whom"},
    {u"a barátnőmnek", "to my friend", "to whom"},
};

// " "az irodába" ('to the office') is not an object, as it says where to."
// for the first such phrase of the sentence's answer and closer, or nothing.
QString notAnObject(int index, bool firstPerson)
{
    const QString sentence = storyAnswer(index, firstPerson) + u' ' + storyCloser(index, firstPerson);
    for (const NotAnObject& phrase : notObjects) {
        const QString text = QString::fromUtf16(phrase.phrase);
        if (containsWord(sentence, text))
            return QStringLiteral(" %1 ('%2') is not an object, as it says %3.")
                .arg(quoted(text), QLatin1String(phrase.english), QLatin1String(phrase.says));
    }
    return QString();
}

// Where the words go in this exercise's sentence, in one sentence.
QString orderOf(const Sentence& sentence)
{
    const QString akar = quoted(sentence.akar());
    if (sentence.prefixAt >= 0)
        return QStringLiteral("A prefix that leaves its verb stands right before %1, and the infinitive comes after "
                              "it.")
            .arg(akar);
    if (sentence.akarAt == sentence.words.size() - 1)
        return QStringLiteral("When the prompt is the verb alone, this exercise's sentence begins with the "
                              "infinitive, and %1 follows it.")
            .arg(akar);
    return QStringLiteral("This exercise puts %1 where the verb of the prompt stands, and the infinitive at the end.")
        .arg(akar);
}

// The indefinite forms of "akar" for I, you and he or she, but for `form`:
// "akarsz", "akar" for the first person.
QString otherIndefiniteForms(const QString& form)
{
    QStringList forms;
    for (int person = 0; person < 3; ++person) {
        const QString other = QLatin1String(akarForms[person].form);
        if (other != form)
            forms.append(quoted(other));
    }
    return forms.join(QStringLiteral(", "));
}

// `missing`: the words still to be given, which no example may show; nor
// may one show the sentence's infinitive, which would all but give the
// answer ("haza akar menni" for "le akar menni").
Diagnosis explain(int index, bool firstPerson, const SentenceSlip& found, const QStringList& missing)
{
    const Sentence sentence = parse(index, firstPerson);
    const QStringList avoid = missing + QStringList{sentence.infinitive()};
    const Slip slip = found.slip;
    const Rule rule = ruleOf(slip);
    const QString akar = quoted(sentence.akar());
    const QString akarVerb = quoted(QStringLiteral("akar"));
    auto example = [&](const std::function<bool(const Sentence&)>& fits) {
        return compareWith(index, firstPerson, fits, avoid);
    };
    auto any = [](const Sentence&) { return true; };
    auto prefixInFront = [](const Sentence& other) { return other.prefixAt >= 0; };
    // An example whose words stand in the same kind of order.
    auto sameOrder = [&](const Sentence& other) {
        if (sentence.prefixAt >= 0)
            return other.prefixAt >= 0;
        return other.prefixAt < 0 && other.akarAt < other.words.size() - 1;
    };
    // The prefix that stands before akar, or the one joined to the
    // infinitive, and the hints that say where it goes.
    const QString prefixBefore = quoted(sentence.words.value(sentence.prefixAt));
    const QString prefixJoined = quoted(sentence.joinedPrefix);
    const QString inFront = QStringLiteral("the prefix %1 stands in front of %2 here").arg(prefixBefore, akar);
    const QString staysJoined = QStringLiteral("the prefix %1 stays on the infinitive here").arg(prefixJoined);
    const bool akarLast = sentence.akarAt == sentence.words.size() - 1;

    switch (slip) {
    case Slip::AkarLeftOut:
        return {rule, QStringLiteral("the sentence still needs %1").arg(akarVerb),
                QStringLiteral("Each phrase of this exercise is rewritten with the modal verb %1 ('want') and the "
                               "infinitive of its verb.")
                        .arg(akarVerb)
                    + example(any)};
    case Slip::OtherAkarForm: {
        const QString person = QLatin1String(personOf(sentence.akar()));
        QString shown = example([&](const Sentence& other) { return other.akar() != sentence.akar(); });
        if (shown.isEmpty())
            shown = example(any);
        return {rule, QStringLiteral("make %1 agree with %2").arg(akarVerb, quoted(sentence.verb)),
                QStringLiteral("%1 takes the person of the verb it replaces: %2 is the form for '%3', so %1 needs "
                               "its '%3' form too.")
                        .arg(akarVerb, quoted(sentence.verb), person)
                    + shown};
    }
    case Slip::DefiniteAkar: {
        const QString definite = quoted(definiteOf(sentence.akar()));
        return {rule, QStringLiteral("%1 is the form for a definite object").arg(definite),
                QStringLiteral("%1 is a form of %2 for a definite object ('the letter', 'it'): %3, %4, %5 and so on. "
                               "With no object, or an indefinite one ('a letter', 'three letters'), %2 takes its "
                               "other forms: %6 and so on. This sentence has no definite object.")
                        .arg(definite, akarVerb, quoted(QStringLiteral("akarom")), quoted(QStringLiteral("akarod")),
                             quoted(QStringLiteral("akarja")), otherIndefiniteForms(sentence.akar()))
                    + notAnObject(index, firstPerson) + example(any)};
    }
    case Slip::FiniteVerb: {
        // A verb without a prefix, best in the order of most sentences.
        auto plainVerb = [](const Sentence& other) {
            return !other.verb.isEmpty() && other.prefixAt < 0 && other.joinedPrefix.isEmpty();
        };
        QString shown = example([&](const Sentence& other) {
            return plainVerb(other) && other.akarAt < other.words.size() - 1;
        });
        if (shown.isEmpty())
            shown = example(plainVerb);
        return {rule, QStringLiteral("the other verb takes its -ni form"),
                QStringLiteral("With %1 the other verb stands in the infinitive, the form in -ni, and only %1 shows "
                               "the person.")
                        .arg(akarVerb)
                    + shown};
    }
    case Slip::RegularInfinitive: {
        // Another irregular infinitive, best one of the same pattern.
        const QString verb = quoted(wordform::verb(sentence.verbIndex));
        const QString pattern = irregularPatternOf(sentence);
        QString shown = example([&](const Sentence& other) { return irregularPatternOf(other) == pattern; });
        if (shown.isEmpty())
            shown = example([](const Sentence& other) { return !irregularPatternOf(other).isEmpty(); });
        return {rule, QStringLiteral("%1 has an irregular infinitive").arg(verb),
                QStringLiteral("After %1 the other verb stands in its own infinitive, and an irregular verb keeps its "
                               "irregular infinitive there: %2 does not simply add %3 to its stem.")
                        .arg(akarVerb, verb,
                             wordform::regularEnding(wordsOf(index, found.answer).value(sentence.infinitiveAt)))
                    + shown};
    }
    case Slip::PrefixJoined:
        return {rule, inFront,
                QStringLiteral("When no word before the verb is stressed, a prefix such as %1 leaves its verb and "
                               "stands in front of %2. Joining it to the infinitive is good Hungarian too, but it "
                               "stresses the word before %2; this exercise asks for the prefix in front.")
                        .arg(prefixBefore, akar)
                    + example(prefixInFront)};
    case Slip::PrefixMoved:
        return {rule, staysJoined,
                QStringLiteral("Here %1 stands stressed right before %2, so the prefix %3 stays joined to the "
                               "infinitive. Putting %3 in front of %2 is good Hungarian too, but then %1 loses that "
                               "stress; this exercise keeps the prefix on the infinitive.")
                        .arg(quoted(sentence.words.value(sentence.akarAt - 1)), akar, prefixJoined)
                    + example(prefixInFront)};
    case Slip::PrefixAfterInfinitive:
        if (sentence.prefixAt >= 0)
            return {rule, inFront,
                    QStringLiteral("With %1 a prefix such as %2 stands in front of %1 or joined to the infinitive, "
                                   "not after the infinitive. When no word before the verb is stressed, as here, it "
                                   "stands in front of %1.")
                            .arg(akar, prefixBefore)
                        + example(prefixInFront)};
        return {rule, staysJoined,
                QStringLiteral("In the prompt %1 follows %2 because %3 stands stressed right before the verb. With "
                               "%4 a prefix does not follow the infinitive: here %3 stands stressed right before %4, "
                               "and %1 stays joined to the infinitive.")
                        .arg(prefixJoined, quoted(sentence.verb), quoted(sentence.words.value(sentence.akarAt - 1)),
                             akar)
                    + example(prefixInFront)};
    case Slip::OrderSwapped:
        if (sentence.prefixAt >= 0)
            return {rule, QStringLiteral("%1 follows the prefix %2 here").arg(akar, prefixBefore),
                    orderOf(sentence) + example(sameOrder)};
        if (akarLast)
            return {rule, QStringLiteral("the infinitive comes first here"),
                    orderOf(sentence)
                        + QStringLiteral(" Putting %1 first is good Hungarian too, with a different stress, but this "
                                         "exercise asks for the infinitive first.")
                              .arg(akar)};
        return {rule, QStringLiteral("%1 takes the place of %2").arg(akar, quoted(sentence.verb)),
                orderOf(sentence)
                    + QStringLiteral(" Other orders can be good Hungarian too, but they stress a different word.")
                    + example(sameOrder)};
    case Slip::Reordered:
        return {rule, QStringLiteral("the words are right; the order is not this exercise's"),
                QStringLiteral("All the words are right, but they stand in another order than this exercise asks for. ")
                    + orderOf(sentence) + (akarLast ? QString() : example(sameOrder))};
    }
    return {rule, QString(), QString()};
}

} // namespace

QString checkedAnswer(int index, const QString& typed)
{
    QString text = sp(typed, QStringLiteral("  ")).text;
    if (answerBeginsSentence(index))
        text = upperFirst(text).text;
    return answerText(text);
}

QList<NearMiss> sentenceNearMisses(int index, bool firstPerson)
{
    QList<NearMiss> nearMisses;
    for (const SentenceSlip& slip : sentenceSlips(index, firstPerson))
        nearMisses.append({ruleOf(slip.slip), slip.answer});
    return nearMisses;
}

std::optional<Diagnosis> diagnoseSentence(int index, bool firstPerson, const QString& answer)
{
    const QString checked = checkedAnswer(index, answer);
    const QList<SentenceSlip> slips = sentenceSlips(index, firstPerson);
    QList<NearMiss> nearMisses;
    for (const SentenceSlip& slip : slips)
        nearMisses.append({ruleOf(slip.slip), slip.answer});
    if (onlyRuleOf(nearMisses, checked)) {
        for (const SentenceSlip& slip : slips) {
            if (slip.answer == checked)
                return explain(index, firstPerson, slip, stillToGive(index, slip.from, checked));
        }
    }
    // The right words in another order, where no near-miss explains it.
    for (const SentenceSlip& slip : slips) {
        if (slip.answer == checked)
            return std::nullopt;
    }
    if (const QString from = reorderedAnswer(index, firstPerson, checked); !from.isEmpty())
        return explain(index, firstPerson, {Slip::Reordered, checked, from}, {});
    return std::nullopt;
}

} // namespace brelo::rewrite
