/*
 * Shows the rules in a table with a bar for each mastery and, under it, the latest mistakes of the
 * current row. The constructor builds the model, table and list, connects the table's current row
 * to showMistakes and only then picks the first row, so that this choice already fills the heading
 * and the list. From then on each change of row refills both from the model. With no rules there
 * is no row to pick, and showMistakes is called directly for its waiting text.
 */
#include "progress/rulespart.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace brelo {

namespace {

// The mastery column: a bar filled to the mastery, with its text on it.
class MasteryBar : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws in two passes, first the empty cell and then the bar over it; in the other order the
    // cell's background could cover the bar.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        // The cell's background and selection as any other cell's.
        cell.text.clear();
        QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
        QStyleOptionProgressBar bar;
        // The inset of 2 pixels leaves a rim of the cell, and so of its selection colour, around
        // the bar.
        bar.rect = option.rect.adjusted(2, 2, -2, -2);
        bar.minimum = 0;
        bar.maximum = 100;
        // A negative value draws an empty bar; the text is read from its own role and is not
        // affected.
        bar.progress = std::max(0, index.data(RuleTableModel::barRole).toInt());
        bar.text = index.data(Qt::DisplayRole).toString();
        bar.textVisible = true;
        bar.textAlignment = Qt::AlignCenter;
        // Styles take the bar's direction from this flag and may draw it upright without it.
        bar.state = option.state | QStyle::State_Horizontal;
        bar.palette = option.palette;
        bar.fontMetrics = option.fontMetrics;
        style->drawControl(QStyle::CE_ProgressBar, &bar, painter, cell.widget);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QSize text = QStyledItemDelegate::sizeHint(option, index);
        // The 4 pixels of height make up for the inset of 2 above and below in paint().
        return {std::max(text.width() + 16, 120), text.height() + 4};
    }
};

} // namespace

QLabel* historyHeading(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setBuddy(buddy);
    return label;
}

RulesPart::RulesPart(const QList<HistoryRule>& rules, QWidget* parent)
    : QWidget(parent)
    , model_(new RuleTableModel(rules, this))
{
    setObjectName(QStringLiteral("HistoryRulesPart"));
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("HistoryRules"));
    table_->setAccessibleName(QStringLiteral("Rules"));
    table_->setModel(model_);
    // The view does not take ownership of a delegate, so the table is made its parent to have it
    // deleted.
    table_->setItemDelegateForColumn(RuleTableModel::Mastery, new MasteryBar(table_));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The arrow keys move within the table, Tab leaves it.
    table_->setTabKeyNavigation(false);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(RuleTableModel::Mastery, QHeaderView::Stretch);
    table_->setMinimumHeight(table_->verticalHeader()->defaultSectionSize() * 4);

    mistakes_ = new QListWidget(this);
    mistakes_->setObjectName(QStringLiteral("HistoryRuleMistakes"));
    mistakes_->setAccessibleName(QStringLiteral("Latest mistakes"));
    mistakes_->setMinimumHeight(mistakes_->fontMetrics().height() * 3);
    mistakesHeading_ = historyHeading(QString(), mistakes_, this);
    mistakesHeading_->setObjectName(QStringLiteral("HistoryRuleMistakesHeading"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // "&Runs, newest first" has the R.
    layout->addWidget(historyHeading(QStringLiteral("R&ules"), table_, this));
    layout->addWidget(table_, 3);
    layout->addWidget(mistakesHeading_);
    layout->addWidget(mistakes_, 2);

    // Must follow setModel, which gives the table a new selection model.
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { showMistakes(current.row()); });
    // The weakest rule answered, else the first.
    int weakest = rules.isEmpty() ? -1 : 0;
    // A negative percent gives way to any other, and a tie keeps the earlier row: −1, 62, 40, 40
    // moves from row 0 to 1 to 2 and stays there. If all are negative, row 0 remains.
    for (int row = 0; row < rules.size(); ++row) {
        if (rules.at(row).percent >= 0
            && (rules.at(weakest).percent < 0 || rules.at(row).percent < rules.at(weakest).percent))
            weakest = row;
    }
    if (weakest >= 0)
        table_->setCurrentIndex(model_->index(weakest, RuleTableModel::Name));
    else
        showMistakes(-1);
}

void RulesPart::showMistakes(int row)
{
    mistakes_->clear();
    // Row −1 comes from the constructor when there are no rules, or from an invalid index when the
    // table loses its current row.
    if (row < 0 || row >= model_->rowCount()) {
        mistakesHeading_->setText(QStringLiteral("&Latest mistakes"));
        mistakes_->addItem(QStringLiteral("The mastery of the rules is still being worked out: open the history "
                                          "again in a moment."));
        return;
    }
    const HistoryRule& rule = model_->rule(row);
    mistakesHeading_->setText(latestMistakesHeading(rule));
    for (const HistoryMistake& mistake : rule.latest) {
        // Passing the list as parent appends the item and hands it over, so no addItem is needed.
        auto* item = new QListWidgetItem(QStringLiteral("%1    %2").arg(mistake.shown, mistake.date), mistakes_);
        item->setData(Qt::AccessibleTextRole, QStringLiteral("%1, %2").arg(mistake.spoken, mistake.date));
    }
    if (rule.latest.isEmpty())
        mistakes_->addItem(noMistakesText(rule));
}

} // namespace brelo
