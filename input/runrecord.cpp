/*
 * Keeps the tally of one drill run and words its result. Each answer or shown solution goes
 * through a per-item entry, and an item's first miss also puts its key on an ordered list; the
 * counts, the percentage and the names in the result are derived from these two. A run is
 * bracketed by start, which clears everything, and finish, which fixes the duration.
 */
#include "input/runrecord.h"

#include "kit/durationtext.h"

#include <QStringList>

#include <algorithm>

namespace brelo {

void RunRecord::start(qint64 now)
{
    *this = RunRecord();
    // Both times start out equal, so the duration is 0 until finish is called.
    started_ = now;
    finished_ = now;
}

RunRecord::Entry& RunRecord::entry(int key, const QString& name)
{
    // The operator inserts an entry for a new key, and that is what makes the item count in
    // items(). An item first answered right has no name yet and gets it from a later miss.
    Entry& found = entries_[key];
    if (found.name.isEmpty())
        found.name = name;
    return found;
}

void RunRecord::right(int key)
{
    ++answers_;
    entry(key);
}

RunRecord::Entry& RunRecord::missedEntry(int key, const QString& name)
{
    Entry& found = entry(key, name);
    // Tested before the callers raise their counter: both counts at zero mean a first miss, so a
    // key enters missed_ only once.
    if (found.misses == 0 && found.peeks == 0)
        missed_.append(key);
    return found;
}

void RunRecord::wrong(int key, const QString& name)
{
    ++answers_;
    ++misses_;
    ++missedEntry(key, name).misses;
}

void RunRecord::peeked(int key, const QString& name)
{
    // A shown solution is not an answer, so answers_ and misses_ stay as they are.
    ++missedEntry(key, name).peeks;
}

void RunRecord::finish(qint64 now)
{
    finished_ = now;
}

int RunRecord::percent() const
{
    const int all = items();
    // Rounds to the nearest whole percent in integers: 56 of 59 gives (11200 + 59) / 118 = 95.
    return all > 0 ? (200 * itemsRightFirst() + all) / (2 * all) : 0;
}

QList<RunRecord::Missed> RunRecord::missedMost() const
{
    QList<Missed> sorted;
    for (int key : missed_) {
        // On a const QHash this operator returns a value and inserts nothing; the reference keeps
        // that value alive for the loop body.
        const Entry& found = entries_[key];
        sorted.append({found.name, found.misses + found.peeks});
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const Missed& a, const Missed& b) { return a.count > b.count; });
    return sorted;
}

QString RunRecord::itemsText(const QString& itemsName) const
{
    // "sentences" → "sentence" for a run of one item.
    return QStringLiteral("%1 of %2 %3")
        .arg(itemsRightFirst())
        .arg(items())
        .arg(items() == 1 ? itemsName.chopped(1) : itemsName);
}

// Needs at least one missed item, because takeLast needs a non-empty list; result and fullResult
// both check missed_ first.
QString RunRecord::missedText(const QString& beforeLast) const
{
    QStringList names;
    for (const Missed& item : missedMost().mid(0, resultMissedItems))
        names.append(item.item);
    // With eight items missed, five are named and more is 3.
    const qsizetype more = missed_.size() - names.size();
    if (more > 0)
        return names.join(QStringLiteral(", ")) + QStringLiteral(" and %1 more").arg(more);
    const QString lastName = names.takeLast();
    return names.isEmpty() ? lastName : names.join(QStringLiteral(", ")) + beforeLast + lastName;
}

QString RunRecord::result(const QString& itemsName) const
{
    QString text = QStringLiteral("%1 right at the first attempt (%2 %) \u00B7 %3")
                       .arg(itemsText(itemsName))
                       .arg(percent())
                       .arg(durationText(durationMs()));
    if (!missed_.isEmpty())
        text += QStringLiteral(" \u00B7 missed: ") + missedText(QStringLiteral(", "));
    return text;
}

QString RunRecord::fullResult(const QString& itemsName) const
{
    QString text = QStringLiteral("Run complete. Right at the first attempt: %1 (%2 %). Time: %3.")
                       .arg(itemsText(itemsName))
                       .arg(percent())
                       .arg(durationText(durationMs()));
    text += missed_.isEmpty() ? QStringLiteral(" No item was missed.")
                              : QStringLiteral(" Missed: ") + missedText(QStringLiteral(" and ")) + u'.';
    return text;
}

} // namespace brelo
