#include "progress/progresshistory.h"

#include "input/runrecord.h"
#include "rewrite/story.h"
#include "wordform/glosses.h"
#include "wordform/nouns.h"
#include "wordform/verbs.h"

#include <QDateTime>
#include <QLocale>

namespace brelo {

namespace {

QString variantText(const RecordedRun& run)
{
    if (run.exercise == QLatin1String("4") && run.variant != QLatin1String("review"))
        return run.variant == QLatin1String("extended") ? QStringLiteral("first person")
                                                        : QStringLiteral("third person");
    return run.variant;
}

QString seriesOf(const RecordedRun& run)
{
    if (run.variant != QLatin1String("practice") && run.variant != QLatin1String("review"))
        return run.exercise;
    const QString what = run.exercise == QLatin1String("4")   ? QStringLiteral("story")
                         : run.exercise == QLatin1String("2") ? QStringLiteral("verbs")
                                                              : QStringLiteral("nouns");
    return run.variant + QStringLiteral(": ") + what;
}

// The English of a noun with its possessor or of a verb, followed by ", ";
// empty for a sentence of the story and for an item the tables do not hold.
QString meaningBeforeCount(const RecordItem& item)
{
    QString meaning;
    if (item.kind == ItemKind::Noun)
        meaning = wordform::possessiveGloss(item.index, item.person);
    else if (item.kind == ItemKind::Verb)
        meaning = wordform::verbGloss(item.index);
    return meaning.isEmpty() ? QString() : meaning + QStringLiteral(", ");
}

} // namespace

QString describeItem(const RecordItem& item)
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

ProgressHistory buildHistory(const QList<RecordedRun>& runs, const QList<MissedItem>& missed)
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
        row.time = RunRecord::duration(run.durationMs());
        row.finished = run.finished();
        row.series = seriesOf(run);
        if (run.dueAsked > 0)
            row.dueRecalled = QStringLiteral("%1 of %2 (%3 %)")
                                  .arg(run.dueRecalled)
                                  .arg(run.dueAsked)
                                  .arg(run.duePercent());
        history.runs.append(row);
    }
    for (const MissedItem& item : missed)
        history.missedMost.append(QStringLiteral("%1: %2%3 %4")
                                      .arg(describeItem(item.item), meaningBeforeCount(item.item),
                                           QString::number(item.count),
                                           item.count == 1 ? QStringLiteral("time") : QStringLiteral("times")));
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
