#include "progress/progresshistory.h"

#include "kit/durationtext.h"
#include "progress/lessoncatalogue.h"

#include <QDateTime>
#include <QLocale>

namespace brelo {

namespace {

QString variantText(const RecordedRun& run)
{
    if (run.variant == QLatin1String("rule"))
        return QStringLiteral("rule practice");
    if (run.exercise == QLatin1String("4") && run.variant != QLatin1String("review"))
        return run.variant == QLatin1String("extended") ? QStringLiteral("first person")
                                                        : QStringLiteral("third person");
    return run.variant;
}

QString seriesOf(const RecordedRun& run)
{
    if (run.variant != QLatin1String("practice") && run.variant != QLatin1String("review")
        && run.variant != QLatin1String("rule"))
        return run.exercise;
    const QString what = run.exercise == QLatin1String("4")   ? QStringLiteral("story")
                         : run.exercise == QLatin1String("2") ? QStringLiteral("verbs")
                                                              : QStringLiteral("nouns");
    return variantText(run) + QStringLiteral(": ") + what;
}

} // namespace

ProgressHistory buildHistory(const QList<RecordedRun>& runs, const QList<MissedItem>& missed,
                             const LessonCatalogue& lesson)
{
    ProgressHistory history;
    history.runs.reserve(runs.size());
    for (const RecordedRun& run : runs) {
        HistoryRun row;
        row.startedAt = run.startedAt;
        row.date = QDateTime::fromMSecsSinceEpoch(run.startedAt).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        row.exercise = run.exercise;
        row.variant = variantText(run);
        row.percent = run.percent();
        row.time = durationText(run.durationMs());
        row.finished = run.finished();
        row.series = seriesOf(run);
        if (run.dueAsked > 0)
            row.dueRecalled = QStringLiteral("%1 of %2 (%3 %)")
                                  .arg(run.dueRecalled)
                                  .arg(run.dueAsked)
                                  .arg(run.duePercent());
        history.runs.append(row);
    }
    for (const MissedItem& item : missed) {
        const QString meaning = lesson.meaning(item.item);
        history.missedMost.append(QStringLiteral("%1: %2%3 %4")
                                      .arg(lesson.name(item.item),
                                           meaning.isEmpty() ? QString() : meaning + QStringLiteral(", "),
                                           QString::number(item.count),
                                           item.count == 1 ? QStringLiteral("time") : QStringLiteral("times")));
    }
    return history;
}

QList<ForecastDay> buildForecast(const QList<int>& dueByDay, const QDate& today)
{
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    QList<ForecastDay> days;
    days.reserve(dueByDay.size());
    for (qsizetype i = 0; i < dueByDay.size(); ++i) {
        const QDate day = today.addDays(i);
        days.append({day, english.toString(day, QStringLiteral("dddd, d MMMM yyyy")), dueByDay.at(i)});
    }
    return days;
}

} // namespace brelo
