/*
 * Presents the tables of the word form and rewriting drills as one catalogue that the learning
 * record can query by item. An item is a kind, an index and a person, and each method branches on
 * the kind to reach the right table. Nothing is stored here: the answers are worked out on each
 * call.
 */
#include "app/lessontables.h"

#include "drill/rulekeys.h"
#include "rewrite/exercisedrules.h"
#include "rewrite/story.h"
#include "wordform/exercisedrules.h"
#include "wordform/glosses.h"
#include "wordform/nouns.h"
#include "wordform/verbs.h"

namespace brelo {

namespace {

class DrillTables final : public LessonCatalogue {
public:
    // The last two numbers are the first and last person. Verbs have no person and use 0 for both,
    // so a verb item with any other person is out of range.
    ItemRange items(ItemKind kind) const override
    {
        switch (kind) {
        case ItemKind::Noun:
            return {wordform::nounCount, 1, 3};
        case ItemKind::Verb:
            return {wordform::verbCount, 0, 0};
        case ItemKind::Sentence:
            break;
        }
        // The third-person story is person 3, the first-person one person 1.
        return {rewrite::sentenceCount, 1, 3};
    }

    // Sentence numbers are shown from 1: index 0 with person 1 reads "sentence 1 of the
    // first-person story: " and then the prompt. Any other person is named as the plain story.
    QString name(const RecordItem& item) const override
    {
        switch (item.kind) {
        case ItemKind::Noun:
            return QStringLiteral("%1 (%2)").arg(wordform::noun(item.index), wordform::possessor(item.person));
        case ItemKind::Verb:
            return wordform::verb(item.index);
        case ItemKind::Sentence:
            break;
        }
        rewrite::RewriteState story;
        rewrite::kerdlista(story);
        rewrite::kerd2lista(story);
        const bool firstPerson = item.person == 1;
        const QString prompt = (firstPerson ? story.plusPromptList : story.promptList).value(item.index);
        // The last two texts go into one arg call, so a percent sign with a digit inside the
        // prompt is not taken for a place marker.
        return QStringLiteral("sentence %1 of the %2story: %3")
            .arg(item.index + 1)
            .arg(firstPerson ? QStringLiteral("first-person ") : QString(), prompt);
    }

    QString meaning(const RecordItem& item) const override
    {
        if (item.kind == ItemKind::Noun)
            return wordform::possessiveGloss(item.index, item.person);
        if (item.kind == ItemKind::Verb)
            return wordform::verbGloss(item.index);
        return QString();
    }

    // Checks the range before touching a table and gives an empty string for an item outside it.
    // Where a noun has several accepted forms, the first one stands for the answer.
    QString answer(const RecordItem& item) const override
    {
        if (!items(item.kind).contains(item))
            return QString();
        switch (item.kind) {
        case ItemKind::Noun:
            return wordform::acceptedForms(item.index, item.person).value(0);
        case ItemKind::Verb:
            return wordform::infinitive(item.index);
        case ItemKind::Sentence:
            break;
        }
        // The range check lets person 2 through, so it is sorted out here.
        return item.person == 1 || item.person == 3 ? rewrite::storyAnswer(item.index, item.person == 1) : QString();
    }

    QList<LessonRule> rules() const override
    {
        QList<LessonRule> rules;
        for (const KeyedRule& keyed : keyedRules())
            rules.append({QLatin1String(keyed.key), keyed.kind, ruleName(keyed.rule)});
        return rules;
    }

    // Gives an empty list for an item outside the tables. Nouns and verbs also report the side of
    // each rule that the word falls on; sentences give the key alone. The keys come from ruleKey
    // with the item's kind.
    QList<ExercisedRule> rulesOf(const RecordItem& item) const override
    {
        if (!items(item.kind).contains(item))
            return {};
        QList<ExercisedRule> rules;
        switch (item.kind) {
        case ItemKind::Noun:
            for (Rule rule : wordform::rulesExercisedByNoun(item.index, item.person))
                rules.append({ruleKey(item.kind, rule), wordform::nounRuleSide(rule, item.index, item.person)});
            break;
        case ItemKind::Verb:
            for (Rule rule : wordform::rulesExercisedByVerb(item.index))
                rules.append({ruleKey(item.kind, rule), wordform::verbRuleSide(rule, item.index)});
            break;
        case ItemKind::Sentence:
            // Person 2 lies inside the range but is no story of the drill.
            if (item.person == 1 || item.person == 3) {
                for (Rule rule : rewrite::rulesExercisedBySentence(item.index, item.person == 1))
                    rules.append({ruleKey(item.kind, rule)});
            }
            break;
        }
        return rules;
    }
};

} // namespace

// The table object is made on the first call and lasts until the program exits, so callers may
// keep the reference.
const LessonCatalogue& lessonTables()
{
    static const DrillTables tables;
    return tables;
}

} // namespace brelo
