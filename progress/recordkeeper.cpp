#include "progress/recordkeeper.h"

#include "rewrite/story.h"
#include "wordform/nouns.h"
#include "wordform/verbs.h"

#include <QDateTime>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <iterator>

namespace brelo {

namespace {

const QString rememberKey = QStringLiteral("progress/remember");
const QString targetKey = QStringLiteral("progress/targetRecall");

bool isTargetChoice(int percent)
{
    return std::find(std::begin(RecordKeeper::targetRecallChoices), std::end(RecordKeeper::targetRecallChoices),
                     percent)
           != std::end(RecordKeeper::targetRecallChoices);
}

// Whether the lesson's tables have the item: the only items a run can ask.
bool inTables(const RecordItem& item)
{
    switch (item.kind) {
    case ItemKind::Noun:
        return item.index >= 0 && item.index < wordform::nounCount && item.person >= 1 && item.person <= 3;
    case ItemKind::Verb:
        return item.index >= 0 && item.index < wordform::verbCount && item.person == 0;
    case ItemKind::Sentence:
        break;
    }
    return item.index >= 0 && item.index < rewrite::sentenceCount && (item.person == 1 || item.person == 3);
}

} // namespace

RecordPlace RecordPlace::standard()
{
    return {QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/settings.conf"),
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/record.sqlite")};
}

RecordPlace RecordPlace::inFolder(const QString& folder)
{
    const QDir dir(folder);
    return {dir.filePath(QStringLiteral("settings.conf")), dir.filePath(QStringLiteral("record.sqlite"))};
}

RecordKeeper::RecordKeeper(RecordPlace place, RecordFactory factory, QObject* parent)
    : QObject(parent)
    , place_(std::move(place))
    , factory_(std::move(factory))
    , clock_([] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

RecordKeeper::~RecordKeeper() = default;

QString RecordKeeper::unreadableText(const QString& keptAs)
{
    return QStringLiteral("The file that keeps your progress could not be read, so a new record of your progress "
                          "has been started. The old file has been kept as:\r\n%1")
        .arg(keptAs);
}

QString RecordKeeper::cannotSaveText(const QString& reason)
{
    return QStringLiteral("Your progress cannot be saved now: %1.\r\nYou can go on practising; what you do now "
                          "will not be remembered.")
        .arg(reason);
}

bool RecordKeeper::remembering() const
{
    if (remembering_ < 0) {
        // Reading the settings writes nothing, not even a missing file.
        remembering_ = available() && QSettings(place_.settingsFile, QSettings::IniFormat).value(rememberKey).toBool();
    }
    return remembering_ == 1;
}

int RecordKeeper::targetRecallPercent() const
{
    if (targetPercent_ < 0) {
        // Reading the settings writes nothing, not even a missing file.
        const int stored =
            available() ? QSettings(place_.settingsFile, QSettings::IniFormat).value(targetKey).toInt() : 0;
        targetPercent_ = isTargetChoice(stored) ? stored : 90;
    }
    return targetPercent_;
}

void RecordKeeper::setTargetRecall(int percent)
{
    // While the record is off nothing is written, the settings included.
    if (!remembering() || percent == targetRecallPercent() || !isTargetChoice(percent))
        return;
    targetPercent_ = percent;
    QSettings settings(place_.settingsFile, QSettings::IniFormat);
    settings.setValue(targetKey, percent);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        tellCannotSave(QStringLiteral("the settings file %1 cannot be written").arg(place_.settingsFile));
    schedule_.setTargetRecall(percent / 100.0);
    if (record_)
        record_->setTargetRecall(percent / 100.0);
    Q_EMIT changed();
}

void RecordKeeper::reloadSchedule()
{
    schedule_.clear();
    schedule_.setTargetRecall(targetRecallPercent() / 100.0);
    if (!record_)
        return;
    for (const StoredMemory& stored : record_->memories()) {
        if (inTables(stored.item))
            schedule_.setMemory(stored.item, {{stored.stability, stored.difficulty}, stored.reviewedAt, stored.run,
                                              stored.lapsed});
    }
}

int RecordKeeper::reviewCount(ItemKind kind)
{
    return record_ ? schedule_.dueCount(kind, clock_()) : 0;
}

QList<RecordItem> RecordKeeper::reviewItems(ItemKind kind)
{
    return ensureOpen() ? schedule_.due(kind, clock_(), reviewRunSize) : QList<RecordItem>();
}

QList<int> RecordKeeper::forecast(int days)
{
    return ensureOpen() ? schedule_.forecast(clock_(), days) : QList<int>(days, 0);
}

void RecordKeeper::setRemembering(bool on)
{
    if (!available() || remembering() == on)
        return;
    remembering_ = on ? 1 : 0;
    QSettings settings(place_.settingsFile, QSettings::IniFormat);
    settings.setValue(rememberKey, on);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        tellCannotSave(QStringLiteral("the settings file %1 cannot be written").arg(place_.settingsFile));
    if (on) {
        ensureOpen();
    } else {
        active_ = {};
        record_.reset();
        schedule_.clear();
    }
    Q_EMIT changed();
}

bool RecordKeeper::ensureOpen()
{
    if (record_)
        return true;
    if (!remembering())
        return false;
    QString why;
    std::unique_ptr<LearningRecord> record = factory_(place_.recordFile, &why);
    if (!record) {
        tellCannotSave(why);
        return false;
    }
    // Before it opens: a record whose memory states are worked out anew
    // counts what was due by the learner's target.
    record->setTargetRecall(targetRecallPercent() / 100.0);
    const LearningRecord::Opened opened = record->open();
    if (!opened.keptAs.isEmpty())
        Q_EMIT problem(unreadableText(opened.keptAs));
    if (!opened.ok) {
        tellCannotSave(record->problemText());
        return false;
    }
    record_ = std::move(record);
    reloadSchedule();
    Q_EMIT changed();
    return true;
}

void RecordKeeper::tellCannotSave(const QString& reason)
{
    if (toldCannotSave_)
        return;
    toldCannotSave_ = true;
    Q_EMIT problem(cannotSaveText(reason));
}

void RecordKeeper::handleFailure()
{
    if (!record_)
        return;
    if (record_->problem() == LearningRecord::Problem::Unreadable) {
        const LearningRecord::Opened opened = record_->startAfresh();
        if (!opened.keptAs.isEmpty())
            Q_EMIT problem(unreadableText(opened.keptAs));
        if (opened.ok) {
            reloadSchedule();
            // The run goes on in the new record.
            if (active_.handle != 0)
                writeRun();
            return;
        }
    }
    tellCannotSave(record_->problemText());
}

int RecordKeeper::dueCount(ItemKind kind)
{
    return record_ ? record_->dueCount(kind) : 0;
}

QList<RecordItem> RecordKeeper::dueItems(ItemKind kind)
{
    return ensureOpen() ? record_->dueItems(kind) : QList<RecordItem>();
}

QList<RecordedRun> RecordKeeper::runs()
{
    return ensureOpen() ? record_->runs() : QList<RecordedRun>();
}

QList<MissedItem> RecordKeeper::missedMost(int limit)
{
    return ensureOpen() ? record_->missedMost(limit) : QList<MissedItem>();
}

bool RecordKeeper::forget()
{
    if (!available())
        return false;
    std::unique_ptr<LearningRecord> record = std::move(record_);
    if (!record) {
        QString why;
        record = factory_(place_.recordFile, &why);
        if (!record) {
            tellCannotSave(why);
            return false;
        }
    }
    const bool forgotten = record->forget();
    active_ = {};
    schedule_.clear();
    if (!forgotten)
        Q_EMIT problem(QStringLiteral("Your progress could not be forgotten: %1.").arg(record->problemText()));
    Q_EMIT changed();
    return forgotten;
}

bool RecordKeeper::writeRun()
{
    active_.id = record_->startRun(active_.start);
    return active_.id >= 0;
}

qint64 RecordKeeper::runStarted(const QString& exercise, const QString& variant)
{
    active_ = {};
    if (!ensureOpen())
        return 0;
    active_.handle = ++lastHandle_;
    active_.start = {exercise, variant, clock_()};
    if (!writeRun())
        handleFailure();
    return active_.handle;
}

void RecordKeeper::answerChecked(qint64 run, const RecordItem& item, bool right, bool afterMiss)
{
    if (run == 0 || run != active_.handle || !remembering() || !ensureOpen())
        return;
    // A run whose start could not be written is written now, if it can be.
    if (active_.id < 0 && !writeRun()) {
        handleFailure();
        return;
    }
    const qint64 at = clock_();
    if (!record_->recordAnswer(active_.id, {item, right, afterMiss, at})) {
        handleFailure();
        return;
    }
    if (inTables(item))
        schedule_.answer(item, active_.id, right, at);
    Q_EMIT changed();
}

void RecordKeeper::runFinished(qint64 run)
{
    if (run == 0 || run != active_.handle || !remembering() || !record_)
        return;
    if (active_.id >= 0 && !record_->finishRun(active_.id, clock_()))
        handleFailure();
    active_ = {};
}

} // namespace brelo
