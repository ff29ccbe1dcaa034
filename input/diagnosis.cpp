/*
 * Gives a diagnosis its wording and matches texts against it. A headline is built from the rule's
 * fixed name, while a checked answer is traced back to a rule by walking its near-misses. The word
 * search serves texts that must not show certain forms. The functions share no state, so they can
 * be called in any order.
 */
#include "input/diagnosis.h"

namespace brelo {

QString ruleName(Rule rule)
{
    switch (rule) {
    case Rule::VowelHarmony:
        return QStringLiteral("Vowel harmony");
    case Rule::Rounding:
        return QStringLiteral("Rounding");
    case Rule::LinkingVowel:
        return QStringLiteral("Linking vowel");
    case Rule::ThirdPerson:
        return QStringLiteral("Third person");
    case Rule::LongFinalVowel:
        return QStringLiteral("Long final vowel");
    case Rule::StemChange:
        return QStringLiteral("Stem change");
    case Rule::Person:
        return QStringLiteral("Person");
    case Rule::NoEnding:
        return QStringLiteral("No ending");
    case Rule::IkVerb:
        return QStringLiteral("-ik verb");
    case Rule::InfinitiveEnding:
        return QStringLiteral("Infinitive ending");
    case Rule::IrregularVerb:
        return QStringLiteral("Irregular verb");
    case Rule::Akar:
        return QStringLiteral("akar");
    case Rule::InfinitiveAfterAkar:
        return QStringLiteral("Infinitive after akar");
    case Rule::VerbalPrefix:
        return QStringLiteral("Verbal prefix");
    case Rule::WordOrder:
        return QStringLiteral("Word order");
    }
    // Reached only when the value matches no enumerator. The switch has no default, so a compiler
    // that warns about unhandled enumerators can point to a new Rule that has no name yet.
    return QString();
}

QString Diagnosis::headline() const
{
    return ruleName(rule) + QStringLiteral(": ") + hint;
}

std::optional<Rule> onlyRuleOf(const QList<NearMiss>& nearMisses, const QString& answer)
{
    std::optional<Rule> found;
    for (const NearMiss& nearMiss : nearMisses) {
        if (nearMiss.answer != answer)
            continue;
        // Several near-misses may hold the same answer as long as their rule agrees: Rounding
        // twice gives Rounding, but Rounding and then Person gives none.
        if (found && *found != nearMiss.rule)
            return std::nullopt;
        found = nearMiss.rule;
    }
    return found;
}

QString quoted(const QString& hungarian)
{
    return u'"' + hungarian + u'"';
}

QString quoted(QChar letter)
{
    return quoted(QString(letter));
}

bool containsWord(const QString& text, const QString& phrase)
{
    // An empty phrase is found at every position and would otherwise match, for example, in an
    // empty text.
    if (phrase.isEmpty())
        return false;
    // The search resumes one character after the last hit, not behind its end, so overlapping hits
    // are tested too.
    for (qsizetype at = text.indexOf(phrase, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(phrase, at + 1, Qt::CaseInsensitive)) {
        const qsizetype end = at + phrase.size();
        // Only letters continue a word; blanks, digits, hyphens and the ends of the text bound it.
        // "kert" is found in "a kert." but not in "kertem", where an e follows.
        const bool startsWord = at == 0 || !text.at(at - 1).isLetter();
        const bool endsWord = end == text.size() || !text.at(end).isLetter();
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

bool containsAnyWord(const QString& text, const QList<QString>& phrases)
{
    for (const QString& phrase : phrases) {
        if (containsWord(text, phrase))
            return true;
    }
    return false;
}

} // namespace brelo
