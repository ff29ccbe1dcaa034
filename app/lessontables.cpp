#include "app/lessontables.h"

#include "rewrite/story.h"
#include "wordform/glosses.h"
#include "wordform/nouns.h"
#include "wordform/verbs.h"

namespace brelo {

namespace {

class DrillTables final : public LessonCatalogue {
public:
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
};

} // namespace

const LessonCatalogue& lessonTables()
{
    static const DrillTables tables;
    return tables;
}

} // namespace brelo
