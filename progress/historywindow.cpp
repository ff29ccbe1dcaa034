#include "progress/historywindow.h"

#include "progress/rulespart.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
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

// `pixels`: the widest the chart can be.
QChart* makeChart(const ProgressHistory& history, int pixels)
{
    auto* chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignBottom);
    const ShareChart shares = shareChart(history.runs, pixels, LocalTimes());
    chart->setTitle(shareChartTitle(shares));

    auto* time = new QDateTimeAxis;
    auto* share = new QValueAxis;
    share->setRange(0, 100);
    share->setLabelFormat(QStringLiteral("%d %%"));
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(share, Qt::AlignLeft);
    for (const ChartLine& line : shares.lines) {
        auto* series = new QLineSeries;
        series->setName(line.name);
        series->replace(line.points);
        series->setPointsVisible(line.points.size() <= dottedLineLimit);
        chart->addSeries(series);
        series->attachAxis(time);
        series->attachAxis(share);
    }
    qint64 first = shares.first;
    qint64 last = shares.last;
    if (shares.lines.isEmpty())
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
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1000, 640);

    chart_ = new QChartView(makeChart(history, available.width()), this);
    chart_->setObjectName(QStringLiteral("HistoryChart"));
    chart_->setAccessibleName(QStringLiteral("Chart of the share right at the first attempt, per run"));
    chart_->setRenderHint(QPainter::Antialiasing);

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
    // The charts take what room the window has; they give it up before the
    // table does on a small screen.
    for (QChartView* view : {chart_, forecast_})
        view->setMinimumHeight(120);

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
    layout->addLayout(charts, 2);
    // The parts below the charts: the runs with the items missed most, and
    // beside them the rules.
    rules_ = new RulesPart(history.rules, this);
    auto* below = new QHBoxLayout;
    below->addWidget(makeRunsPart(history), 3);
    below->addWidget(rules_, 2);
    layout->addLayout(below, 3);

    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("HistoryClose"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    layout->addWidget(close, 0, Qt::AlignRight);

    // Tab goes from the charts to the runs, the items missed most, the
    // rules with their mistakes and "&Close", and round again.
    setTabOrder(chart_, forecast_);
    setTabOrder(forecast_, runs_);
    setTabOrder(runs_, missed_);
    setTabOrder(missed_, rules_->ruleTable());
    setTabOrder(rules_->ruleTable(), rules_->mistakeList());
    setTabOrder(rules_->mistakeList(), close);
    runs_->setFocus();
    resize(1100, 760);
}

QWidget* HistoryWindow::makeRunsPart(const ProgressHistory& history)
{
    auto* part = new QWidget(this);
    part->setObjectName(QStringLiteral("HistoryRunsPart"));
    runs_ = new QTableView(part);
    runs_->setObjectName(QStringLiteral("HistoryRuns"));
    runs_->setAccessibleName(QStringLiteral("Runs"));
    runs_->setModel(new RunTableModel(history.runs, runs_));
    runs_->setSelectionBehavior(QAbstractItemView::SelectRows);
    runs_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    runs_->setAlternatingRowColors(true);
    // The arrow keys move within the table, Tab leaves it.
    runs_->setTabKeyNavigation(false);
    runs_->verticalHeader()->hide();
    // Rows of one fixed height: the table does not measure ten thousand rows.
    runs_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    runs_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    runs_->horizontalHeader()->setResizeContentsPrecision(50);
    runs_->horizontalHeader()->setStretchLastSection(true);
    runs_->setMinimumHeight(runs_->verticalHeader()->defaultSectionSize() * 3);
    if (runs_->model()->rowCount() > 0)
        runs_->setCurrentIndex(runs_->model()->index(0, 0));

    missed_ = new QListWidget(part);
    missed_->setObjectName(QStringLiteral("HistoryMissed"));
    missed_->setAccessibleName(QStringLiteral("Missed most"));
    missed_->addItems(history.missedMost);
    if (history.missedMost.isEmpty())
        missed_->addItem(QStringLiteral("No item has been missed."));
    missed_->setMaximumHeight(130);
    missed_->setMinimumHeight(missed_->sizeHintForRow(0) * 2);

    auto* layout = new QVBoxLayout(part);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(historyHeading(QStringLiteral("&Runs, newest first"), runs_, part));
    layout->addWidget(runs_, 1);
    layout->addWidget(historyHeading(QStringLiteral("&Missed most over all runs"), missed_, part));
    layout->addWidget(missed_);
    return part;
}

} // namespace brelo
