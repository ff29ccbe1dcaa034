#pragma once

#include "progress/learningrecord.h"
#include "progress/rulemastery.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>

// The Rules part of the history window: how well the learner knows each
// rule of the lesson, how often they were asked it and broke it, and the
// latest mistakes with it, as the learner typed them. Every text is made
// here, so that the window only lays it out.
namespace brelo {

class LessonCatalogue;

// A wrong answer that named a rule.
struct HistoryMistake {
    QString shown;  // "kertom → kertem": what was typed, and the right answer
    QString spoken; // "kertom, instead of kertem": what screen readers say, the arrow being no word
    QString date;   // "2026-12-23 14:05", local time
};

// One rule of the lesson.
struct HistoryRule {
    QString key;
    QString name;     // as the status line names it; "No ending of nouns" where two rules share a name
    int percent = -1; // mastery in whole per cent (masteryPercent); -1 before any answer
    bool mastered = false;
    int attempts = 0; // answers that were evidence of it
    int mistakes = 0; // wrong answers that named it
    QList<HistoryMistake> latest; // newest first
};

// How many of a rule's latest mistakes the history lists.
inline constexpr int historyRuleMistakes = 10;

// Every rule of the mastery's table in the table's order, at `now`, with
// the `latest` journal entries of each (by key), the right answers as
// `lesson` gives them.
QList<HistoryRule> buildRuleHistory(const RuleMastery& mastery, qint64 now,
                                    const QHash<QString, QList<JournalEntry>>& latest, const LessonCatalogue& lesson);

// The rules as the Rules part's table shows them, one row per rule, one
// column per Column.
class RuleTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Mastery, Attempts, Mistakes, ColumnCount };
    // The share the mastery's bar is filled to, 0 to 100, or -1 for none.
    static constexpr int barRole = Qt::UserRole;

    explicit RuleTableModel(QList<HistoryRule> rules, QObject* parent = nullptr);

    const HistoryRule& rule(int row) const { return rules_.at(row); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // Qt::DisplayRole and Qt::AccessibleTextRole: "Vowel harmony", "62 %"
    // ("97 %, mastered"; "not practised yet"), "17", "9"; barRole.
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<HistoryRule> rules_;
};

// What the Rules part says above the latest mistakes with `rule`, and when
// there are none.
QString latestMistakesHeading(const HistoryRule& rule);
QString noMistakesText(const HistoryRule& rule);

} // namespace brelo
