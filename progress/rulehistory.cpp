/*
 * Builds one HistoryRule per rule of the table, joining the figures of RuleMastery with the
 * journal's wrong answers and the lesson's right ones, and shows the list as a table.
 * buildRuleHistory makes the texts of the mistakes; RuleTableModel takes the finished list and
 * only formats its cells. Row numbers equal the rule indexes of the table as long as the list is
 * passed on unsorted. Both the name and the figures are fixed when the list is built, so a later
 * answer needs a new list.
 */
#include "progress/rulehistory.h"

#include "progress/lessoncatalogue.h"
#include "progress/rulepractice.h"

#include <QDateTime>

namespace brelo {

QList<HistoryRule> buildRuleHistory(const RuleMastery& mastery, qint64 now,
                                    const QHash<QString, QList<JournalEntry>>& latest, const LessonCatalogue& lesson)
{
    const RuleTable& table = mastery.rules();
    QList<HistoryRule> rules;
    for (int index = 0; index < table.count(); ++index) {
        HistoryRule rule;
        rule.key = table.rule(index).key;
        rule.name = shownRuleName(table, index);
        rule.attempts = mastery.attempts(index);
        rule.mistakes = mastery.mistakes(index);
        // Without answers, percent keeps its -1, which data() shows as "not practised yet";
        // mastery() itself would give the starting chance.
        if (rule.attempts > 0) {
            rule.percent = masteryPercent(mastery.mastery(index, now));
            rule.mastered = mastery.mastered(index, now);
        }
        // A key without entries yields an empty list. Entries keep the order they come in, and
        // nothing here cuts them to historyRuleMistakes.
        for (const JournalEntry& entry : latest.value(rule.key)) {
            const QString right = lesson.answer(entry.item);
            const QString date =
                QDateTime::fromMSecsSinceEpoch(entry.answeredAt).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
            // Both texts go into one arg call, so a "%2" typed by the learner is not taken for a
            // place to fill.
            rule.latest.append({QStringLiteral("%1 \u2192 %2").arg(entry.written, right),
                                QStringLiteral("%1, instead of %2").arg(entry.written, right), date});
        }
        rules.append(rule);
    }
    return rules;
}

// The list is never changed after construction, so the model has no need to signal changes.
RuleTableModel::RuleTableModel(QList<HistoryRule> rules, QObject* parent)
    : QAbstractTableModel(parent)
    , rules_(std::move(rules))
{
}

int RuleTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : int(rules_.size());
}

int RuleTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RuleTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rules_.size())
        return QVariant();
    const HistoryRule& rule = rules_.at(index.row());
    // For an unpractised rule this passes on -1, which stands for no bar.
    if (role == barRole)
        return index.column() == Mastery ? QVariant(rule.percent) : QVariant();
    if (role == Qt::TextAlignmentRole && index.column() != Name)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return QVariant();
    switch (index.column()) {
    case Name:
        return rule.name;
    case Mastery:
        if (rule.percent < 0)
            return QStringLiteral("not practised yet");
        return rule.mastered ? QStringLiteral("%1 %, mastered").arg(rule.percent)
                             : QStringLiteral("%1 %").arg(rule.percent);
    case Attempts:
        return rule.attempts;
    // Mistakes is the one column left.
    default:
        return rule.mistakes;
    }
}

QVariant RuleTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The order must follow the Column enum, which indexes this array.
    static const char* const names[] = {"Rule", "Mastery", "Attempts", "Mistakes"};
    return QString::fromLatin1(names[section]);
}

QString latestMistakesHeading(const HistoryRule& rule)
{
    // The "&" makes L the shortcut letter in a widget that supports mnemonics.
    return QStringLiteral("&Latest mistakes with %1").arg(rule.name);
}

QString noMistakesText(const HistoryRule& rule)
{
    return QStringLiteral("No mistake with %1 is recorded.").arg(rule.name);
}

} // namespace brelo
