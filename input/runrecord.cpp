#include "input/runrecord.h"

#include "kit/durationtext.h"

#include <QStringList>

#include <algorithm>

namespace brelo {

void RunRecord::start(qint64 now)
{
    *this = RunRecord();
    started_ = now;
    finished_ = now;
}

void RunRecord::right(bool firstAttempt)
{
    ++answers_;
    if (firstAttempt)
        ++firstAttemptRight_;
}

void RunRecord::wrong(const QString& item)
{
    ++answers_;
    ++misses_;
    for (Missed& entry : missed_) {
        if (entry.item == item) {
            ++entry.count;
            return;
        }
    }
    missed_.append({item, 1});
}

void RunRecord::finish(qint64 now)
{
    finished_ = now;
}

int RunRecord::percent() const
{
    if (answers_ == 0)
        return 0;
    return int((200LL * firstAttemptRight_ + answers_) / (2LL * answers_));
}

QList<RunRecord::Missed> RunRecord::missedMost(int limit) const
{
    QList<Missed> sorted = missed_;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Missed& a, const Missed& b) { return a.count > b.count; });
    return sorted.mid(0, limit);
}

QString RunRecord::missedText() const
{
    QStringList parts;
    for (const Missed& entry : missedMost())
        parts.append(QStringLiteral("%1 \u00D7%2").arg(entry.item).arg(entry.count));
    return parts.join(QStringLiteral(", "));
}

QString RunRecord::summary(bool withItems) const
{
    QString text = QStringLiteral("%1 % right at the first attempt \u00B7 %2").arg(percent()).arg(durationText(durationMs()));
    if (withItems && misses_ > 0)
        text += QStringLiteral(" \u00B7 missed most: ") + missedText();
    return text;
}

QString RunRecord::fullSummary(bool withItems) const
{
    QString text = QStringLiteral("Run complete. %1 of %2 answers were right at the first attempt (%3 %). Time: %4.")
                       .arg(firstAttemptRight_)
                       .arg(answers_)
                       .arg(percent())
                       .arg(durationText(durationMs()));
    if (withItems)
        text += misses_ > 0 ? QStringLiteral(" Missed most: ") + missedText() + QLatin1Char('.')
                            : QStringLiteral(" No item was missed.");
    return text;
}

} // namespace brelo
