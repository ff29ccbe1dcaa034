#include "rewrite/diagnosis.h"

#include "input/hungariankey.h"
#include "rewrite/story.h"

#include <functional>

namespace brelo::rewrite {

namespace {

// The present forms of akar and whom each is for.
struct AkarForm {
    const char* form;
    const char* person;
};

constexpr AkarForm akarForms[] = {
    {"akarok", "I"},
    {"akarsz", "you"},
    {"akar", "he or she"},
    {"akarunk", "we"},
    {"akartok", "you (more than one)"},
    {"akarnak", "they"},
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

// One stored answer taken apart.
struct Sentence {
    QString answer;        // as stored
    QStringList words;     // of the answer, its first letter small where it begins its sentence
    int akarAt = -1;       // the form of akar
    int infinitiveAt = -1; // the word in -ni
    QString verb;          // the prompt's verb, which the answer lacks
    QString joinedPrefix;  // a prefix that stands apart in the prompt and on the infinitive in the answer
    int prefixAt = -1;     // a prefix before akar that the prompt's verb begins with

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
    return sentence;
}

enum class Slip {
    AkarLeftOut,   // akar
    OtherAkarForm, // akar
    FiniteVerb,    // Infinitive after akar
    PrefixJoined,  // Verbal prefix: the prefix before akar joined to the infinitive
    PrefixMoved,   // Verbal prefix: the prefix of the infinitive put before akar
    OrderSwapped,  // Word order
};

Rule ruleOf(Slip slip)
{
    switch (slip) {
    case Slip::AkarLeftOut:
    case Slip::OtherAkarForm:
        return Rule::Akar;
    case Slip::FiniteVerb:
        return Rule::InfinitiveAfterAkar;
    case Slip::PrefixJoined:
    case Slip::PrefixMoved:
        return Rule::VerbalPrefix;
    case Slip::OrderSwapped:
        return Rule::WordOrder;
    }
    return Rule::Akar;
}

struct SentenceSlip {
    Slip slip;
    QString answer;
};

QList<SentenceSlip> sentenceSlips(int index, bool firstPerson)
{
    const Sentence sentence = parse(index, firstPerson);
    if (sentence.akarAt < 0 || sentence.infinitiveAt < 0)
        return {};
    const QString accepted = checkedAnswer(index, sentence.answer);
    QList<SentenceSlip> slips;
    auto add = [&](Slip slip, const QStringList& words) {
        const QString answer = checkedAnswer(index, words.join(QLatin1Char(' ')));
        if (answer != accepted)
            slips.append({slip, answer});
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

    words = sentence.words;
    if (akarAt + 1 < words.size())
        words.swapItemsAt(akarAt, akarAt + 1);
    else if (akarAt > 0)
        words.swapItemsAt(akarAt - 1, akarAt);
    add(Slip::OrderSwapped, words);
    return slips;
}

QString sentenceExample(int index, bool firstPerson)
{
    return storyPrompt(index, firstPerson) + QStringLiteral(" \u2192 ") + storyAnswer(index, firstPerson);
}

// " Compare: …." with the first sentence after `index` (wrapping round) that
// fits and does not show the answer of `index`; nothing when none does.
QString compareWith(int index, bool firstPerson, const std::function<bool(const Sentence&)>& fits)
{
    const QString answer = storyAnswer(index, firstPerson);
    for (int step = 1; step < sentenceCount; ++step) {
        const int other = (index + step) % sentenceCount;
        const QString example = sentenceExample(other, firstPerson);
        if (fits(parse(other, firstPerson)) && !containsWord(example, answer))
            return QStringLiteral(" Compare: %1.").arg(example);
    }
    return QString();
}

Diagnosis explain(int index, bool firstPerson, Slip slip)
{
    const Sentence sentence = parse(index, firstPerson);
    const Rule rule = ruleOf(slip);
    const QString akar = sentence.akar();
    auto any = [](const Sentence&) { return true; };
    auto prefixInFront = [](const Sentence& other) { return other.prefixAt >= 0; };

    switch (slip) {
    case Slip::AkarLeftOut:
        return {rule, QStringLiteral("the sentence still needs akar"),
                QStringLiteral("Each phrase of this exercise is rewritten with the modal verb akar (want) and the "
                               "infinitive of its verb.")
                    + compareWith(index, firstPerson, any)};
    case Slip::OtherAkarForm: {
        const QString person = QLatin1String(personOf(akar));
        QString example = compareWith(index, firstPerson, [&](const Sentence& other) { return other.akar() != akar; });
        if (example.isEmpty())
            example = compareWith(index, firstPerson, any);
        return {rule, QStringLiteral("make akar agree with %1").arg(sentence.verb),
                QStringLiteral("akar takes the person of the verb it stands for: %1 is the form for '%2', so akar "
                               "needs its '%2' form too.")
                        .arg(sentence.verb, person)
                    + example};
    }
    case Slip::FiniteVerb:
        return {rule, QStringLiteral("the other verb takes its -ni form"),
                QStringLiteral("With akar the other verb stands in the infinitive, the form in -ni, and only akar "
                               "shows the person.")
                    + compareWith(index, firstPerson, [](const Sentence& other) {
                          return !other.verb.isEmpty() && other.prefixAt < 0 && other.joinedPrefix.isEmpty();
                      })};
    case Slip::PrefixJoined: {
        const QString prefix = sentence.words.value(sentence.prefixAt);
        return {rule, QStringLiteral("the prefix %1 stands in front of %2 here").arg(prefix, akar),
                QStringLiteral("When no word before the verb is stressed, a prefix such as %1 leaves its verb and "
                               "stands in front of %2. Joining it to the infinitive is good Hungarian too, but it "
                               "stresses the word before %2; this exercise asks for the prefix in front.")
                        .arg(prefix, akar)
                    + compareWith(index, firstPerson, prefixInFront)};
    }
    case Slip::PrefixMoved: {
        const QString prefix = sentence.joinedPrefix;
        const QString stressed = sentence.words.value(sentence.akarAt - 1);
        return {rule, QStringLiteral("the prefix %1 stays on the infinitive here").arg(prefix),
                QStringLiteral("Here %1 stands stressed right before %2, so the prefix %3 stays joined to the "
                               "infinitive. Putting %3 in front of %2 is good Hungarian too, but then %1 loses that "
                               "stress; this exercise keeps the prefix on the infinitive.")
                        .arg(stressed, akar, prefix)
                    + compareWith(index, firstPerson, prefixInFront)};
    }
    case Slip::OrderSwapped:
        if (sentence.prefixAt >= 0)
            return {rule, QStringLiteral("%1 follows the prefix %2 here").arg(akar, sentence.words[sentence.prefixAt]),
                    QStringLiteral("A prefix that leaves its verb stands right before %1, and the infinitive comes "
                                   "after it.")
                            .arg(akar)
                        + compareWith(index, firstPerson, prefixInFront)};
        if (sentence.akarAt == sentence.words.size() - 1)
            return {rule, QStringLiteral("the infinitive comes first here"),
                    QStringLiteral("When the prompt is the verb alone, this exercise's sentence begins with the "
                                   "infinitive, and %1 follows it. Putting %1 first is good Hungarian too, with a "
                                   "different stress, but this exercise asks for the infinitive first.")
                        .arg(akar)};
        return {rule, QStringLiteral("%1 takes the place of %2").arg(akar, sentence.verb),
                QStringLiteral("This exercise puts %1 where the verb of the prompt stands, and the infinitive after "
                               "it. Other orders can be good Hungarian too, but they stress a different word.")
                        .arg(akar)
                    + compareWith(index, firstPerson, [](const Sentence& other) {
                          return other.prefixAt < 0 && other.akarAt < other.words.size() - 1;
                      })};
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
    if (!onlyRuleOf(nearMisses, checked))
        return std::nullopt;
    for (const SentenceSlip& slip : slips) {
        if (slip.answer == checked)
            return explain(index, firstPerson, slip.slip);
    }
    return std::nullopt;
}

} // namespace brelo::rewrite
