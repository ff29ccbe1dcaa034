#pragma once

#include "progress/rulehistory.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QTableView;

namespace brelo {

// A heading of the history window: bold, for the control `buddy`, whose
// access key it holds.
QLabel* historyHeading(const QString& text, QWidget* buddy, QWidget* parent);

// The Rules part of the history window: the table of every rule of the
// lesson with its mastery drawn as a bar, its attempts and mistakes, and
// under it the latest mistakes with the rule selected, as the learner typed
// them. The weakest rule answered is selected when the part opens.
class RulesPart : public QWidget {
    Q_OBJECT
public:
    explicit RulesPart(const QList<HistoryRule>& rules, QWidget* parent = nullptr);

    QTableView* ruleTable() const { return table_; }
    QListWidget* mistakeList() const { return mistakes_; }
    QLabel* mistakesHeading() const { return mistakesHeading_; }

private:
    void showMistakes(int row);

    RuleTableModel* model_;
    QTableView* table_;
    QLabel* mistakesHeading_;
    QListWidget* mistakes_;
};

} // namespace brelo
