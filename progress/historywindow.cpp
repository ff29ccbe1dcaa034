#include "progress/historywindow.h"

#include <QAbstractTableModel>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QListWidget>
#include <QLocale>
#include <QMap>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTableView>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

namespace brelo {

namespace {

// A line shows its points as dots only while they are few enough to tell apart.
constexpr int dottedLineLimit = 200;

// The runs, newest first.
class RunTableModel : public QAbstractTableModel {
public:
    explicit RunTableModel(QList<HistoryRun> runs, QObject* parent)
        : QAbstractTableModel(parent)
        , runs_(std::move(runs))
    {
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(runs_.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 7; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
            return QVariant();
        const HistoryRun& run = runs_.at(runs_.size() - 1 - index.row());
        switch (index.column()) {
        case 0:
            return run.date;
        case 1:
            return run.exercise;
        case 2:
            return run.variant;
        case 3:
            return QStringLiteral("%1 %").arg(run.percent);
        case 4:
            return run.time;
        case 5:
            return run.finished ? QStringLiteral("finished") : QStringLiteral("not finished");
        default:
            return run.dueRecalled.isEmpty() && role == Qt::AccessibleTextRole ? QStringLiteral("none due")
                                                                               : run.dueRecalled;
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        static const char* const names[] = {"Date",     "Exercise", "Variant", "Right at the first attempt", "Time",
                                            "Finished", "Due items recalled"};
        return QString::fromLatin1(names[section]);
    }

private:
    QList<HistoryRun> runs_;
};

QChart* makeChart(const ProgressHistory& history)
{
    auto* chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignBottom);
    // One line per exercise, in the order the exercises are first met;
    // unfinished runs are in the table only.
    QMap<QString, QList<QPointF>> points;
    QStringList order;
    for (const HistoryRun& run : history.runs) {
        if (!run.finished)
            continue;
        if (!points.contains(run.series))
            order.append(run.series);
        points[run.series].append(QPointF(double(run.startedAt), run.percent));
    }
    chart->setTitle(order.isEmpty() ? QStringLiteral("No finished run is recorded yet.")
                                    : QStringLiteral("Items right at the first attempt, per finished run"));

    auto* time = new QDateTimeAxis;
    auto* share = new QValueAxis;
    share->setRange(0, 100);
    share->setLabelFormat(QStringLiteral("%d %%"));
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(share, Qt::AlignLeft);

    qint64 first = 0;
    qint64 last = 0;
    for (const QString& name : order) {
        const QList<QPointF>& line = points[name];
        auto* series = new QLineSeries;
        series->setName(name);
        series->replace(line);
        series->setPointsVisible(line.size() <= dottedLineLimit);
        chart->addSeries(series);
        series->attachAxis(time);
        series->attachAxis(share);
        // The runs are in the order they were recorded; a clock put back
        // makes that another order than their times.
        for (const QPointF& point : line) {
            first = first == 0 ? qint64(point.x()) : std::min(first, qint64(point.x()));
            last = std::max(last, qint64(point.x()));
        }
    }
    if (first == 0)
        first = last = QDateTime::currentMSecsSinceEpoch();
    // A margin on either side, so that no run is drawn on the frame; the
    // hours are shown while the runs lie within a few days.
    constexpr qint64 hour = 3600 * 1000LL;
    const qint64 margin = std::max((last - first) / 20, hour / 2);
    time->setRange(QDateTime::fromMSecsSinceEpoch(first - margin), QDateTime::fromMSecsSinceEpoch(last + margin));
    time->setFormat(last - first < 72 * hour ? QStringLiteral("MMM d, HH:mm") : QStringLiteral("yyyy-MM-dd"));
    return chart;
}

// The bars of the items that fall due on each of the next days.
QChart* makeForecastChart(const QList<ForecastDay>& forecast)
{
    auto* chart = new QChart;
    chart->legend()->hide();
    auto* items = new QBarSet(QStringLiteral("Items falling due"));
    int most = 0;
    for (const ForecastDay& day : forecast) {
        items->append(day.items);
        most = std::max(most, day.items);
    }
    chart->setTitle(most == 0 ? QStringLiteral("No item falls due in the next %1 days.").arg(forecast.size())
                              : QStringLiteral("Items falling due, today and the next %1 days")
                                    .arg(std::max<qsizetype>(forecast.size() - 1, 0)));
    auto* series = new QBarSeries;
    series->append(items);
    series->setBarWidth(0.8);
    chart->addSeries(series);
    // The days counted from today, every fifth one named: thirty dates
    // side by side would not fit.
    auto* dayAxis = new QValueAxis;
    dayAxis->setRange(-0.5, double(forecast.size()) - 0.5);
    dayAxis->setTickType(QValueAxis::TicksDynamic);
    dayAxis->setTickAnchor(0);
    dayAxis->setTickInterval(5);
    dayAxis->setLabelFormat(QStringLiteral("%d"));
    if (!forecast.isEmpty())
        dayAxis->setTitleText(QStringLiteral("Days from today, %1")
                                  .arg(QLocale(QLocale::English).toString(forecast.first().day, QStringLiteral("d MMM"))));
    auto* countAxis = new QValueAxis;
    // Whole items, on a scale that ends on a round number.
    countAxis->setRange(0, std::max(most, 4));
    countAxis->setLabelFormat(QStringLiteral("%d"));
    countAxis->applyNiceNumbers();
    chart->addAxis(dayAxis, Qt::AlignBottom);
    chart->addAxis(countAxis, Qt::AlignLeft);
    series->attachAxis(dayAxis);
    series->attachAxis(countAxis);
    return chart;
}

QLabel* heading(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setBuddy(buddy);
    return label;
}

} // namespace

QString HistoryWindow::title()
{
    return QStringLiteral("Brelo! Your progress");
}

HistoryWindow::HistoryWindow(const ProgressHistory& history, QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("history"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title());

    chart_ = new QChartView(makeChart(history), this);
    chart_->setObjectName(QStringLiteral("HistoryChart"));
    chart_->setAccessibleName(QStringLiteral("Chart of the share right at the first attempt, per run"));
    chart_->setRenderHint(QPainter::Antialiasing);
    chart_->setMinimumHeight(260);

    forecast_ = new QChartView(makeForecastChart(history.forecast), this);
    forecast_->setObjectName(QStringLiteral("HistoryForecast"));
    forecast_->setAccessibleName(QStringLiteral("Chart of the items falling due on each of the next days"));
    QStringList spoken;
    for (const ForecastDay& day : history.forecast) {
        if (day.items > 0)
            spoken.append(QStringLiteral("%1: %2").arg(day.date).arg(day.items));
    }
    forecast_->setAccessibleDescription(spoken.isEmpty() ? QStringLiteral("No item falls due.")
                                                         : spoken.join(QStringLiteral("; ")));
    forecast_->setRenderHint(QPainter::Antialiasing);
    forecast_->setMinimumHeight(260);

    runs_ = new QTableView(this);
    runs_->setObjectName(QStringLiteral("HistoryRuns"));
    runs_->setAccessibleName(QStringLiteral("Runs"));
    runs_->setModel(new RunTableModel(history.runs, runs_));
    runs_->setSelectionBehavior(QAbstractItemView::SelectRows);
    runs_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    runs_->setAlternatingRowColors(true);
    runs_->verticalHeader()->hide();
    // Rows of one fixed height: the table does not measure ten thousand rows.
    runs_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    runs_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    runs_->horizontalHeader()->setResizeContentsPrecision(50);
    runs_->horizontalHeader()->setStretchLastSection(true);

    missed_ = new QListWidget(this);
    missed_->setObjectName(QStringLiteral("HistoryMissed"));
    missed_->setAccessibleName(QStringLiteral("Missed most"));
    missed_->addItems(history.missedMost);
    if (history.missedMost.isEmpty())
        missed_->addItem(QStringLiteral("No item has been missed."));
    missed_->setMaximumHeight(130);

    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("HistoryClose"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    auto* content = new QWidget(this);
    setCentralWidget(content);
    auto* layout = new QVBoxLayout(content);
    // The margins of a window's own layout, not of a child's.
    layout->setContentsMargins(style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, this),
                               style()->pixelMetric(QStyle::PM_LayoutTopMargin, nullptr, this),
                               style()->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, this),
                               style()->pixelMetric(QStyle::PM_LayoutBottomMargin, nullptr, this));
    auto* charts = new QHBoxLayout;
    charts->addWidget(chart_, 3);
    charts->addWidget(forecast_, 2);
    layout->addLayout(charts, 3);
    layout->addWidget(heading(QStringLiteral("&Runs, newest first"), runs_, this));
    layout->addWidget(runs_, 2);
    layout->addWidget(heading(QStringLiteral("&Missed most over all runs"), missed_, this));
    layout->addWidget(missed_);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(1000, 640);
}

} // namespace brelo
