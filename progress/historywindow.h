#pragma once

#include "progress/progresshistory.h"

#include <QMainWindow>

class QTableView;
class QListWidget;
class QLabel;

class QChartView;

namespace brelo {

class RulesPart;

// The history of the learning record: a line chart of the share of answers
// right at the first attempt, one line per exercise over time, beside it the
// bars of the items falling due on each of the next days, the table of every
// run (newest first) and the items missed most over all runs, and beside
// them the Rules part: how well the learner knows each rule of the lesson,
// and their latest mistakes with it. A main window,
// as the program's other windows are, so that screen readers meet it as a
// window (a plain widget is a "filler" to them).
class HistoryWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit HistoryWindow(const ProgressHistory& history, QWidget* parent = nullptr);

    QChartView* chart() const { return chart_; }
    QChartView* forecastChart() const { return forecast_; }
    QTableView* runTable() const { return runs_; }
    QListWidget* missedList() const { return missed_; }
    RulesPart* rulesPart() const { return rules_; }

    static QString title();

private:
    // The table of runs with the items missed most below it.
    QWidget* makeRunsPart(const ProgressHistory& history);

    QChartView* chart_;
    QChartView* forecast_;
    QTableView* runs_ = nullptr;
    QListWidget* missed_ = nullptr;
    RulesPart* rules_ = nullptr;
};

} // namespace brelo
