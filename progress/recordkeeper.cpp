#include "progress/recordkeeper.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <atomic>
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

// An item a review run can play: one the drills have (`offered`), a
// sentence in the person of one of the two stories.
bool reviewable(const RecordItem& item, const ItemRange& offered)
{
    return offered.contains(item) && (item.kind != ItemKind::Sentence || item.person == 1 || item.person == 3);
}

// The folder an XDG variable names, or the default below the home folder
// when it is unset or relative: the base directory rules ignore a relative
// path.
QString xdgFolder(const char* variable, const QString& underHome)
{
    const QString named = qEnvironmentVariable(variable);
    return QDir::isAbsolutePath(named) ? QDir::cleanPath(named) : QDir::homePath() + underHome;
}

// The program's own folder below a base folder, as Qt names it
// ("/org.example.brelo").
QString ownPart(QStandardPaths::StandardLocation own, QStandardPaths::StandardLocation generic)
{
    const QString whole = QStandardPaths::writableLocation(own);
    const QString base = QStandardPaths::writableLocation(generic);
    return whole.startsWith(base) ? whole.mid(base.size()) : QLatin1Char('/') + QFileInfo(whole).fileName();
}

} // namespace

// The verdict of the check of one file, shared with the thread that makes
// it: -1 while it runs.
struct RecordKeeper::FileCheck {
    std::atomic<int> result{-1};
};

RecordPlace RecordPlace::standard()
{
    const QString config = xdgFolder("XDG_CONFIG_HOME", QStringLiteral("/.config"))
        + ownPart(QStandardPaths::AppConfigLocation, QStandardPaths::GenericConfigLocation);
    const QString data = xdgFolder("XDG_DATA_HOME", QStringLiteral("/.local/share"))
        + ownPart(QStandardPaths::AppDataLocation, QStandardPaths::GenericDataLocation);
    return {config + QStringLiteral("/settings.conf"), data + QStringLiteral("/record.sqlite")};
}

RecordPlace RecordPlace::inFolder(const QString& folder)
{
    const QDir dir(folder);
    return {dir.filePath(QStringLiteral("settings.conf")), dir.filePath(QStringLiteral("record.sqlite"))};
}

RecordKeeper::RecordKeeper(RecordPlace place, RecordFactory factory, const LessonCatalogue& lesson, QObject* parent)
    : QObject(parent)
    , place_(std::move(place))
    , factory_(std::move(factory))
    , lesson_(lesson)
    , clock_([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    // Whatever changes the record changes what is due.
    connect(this, &RecordKeeper::changed, this, [this] { scheduleStale_ = true; });
}

RecordKeeper::~RecordKeeper()
{
    // What is still queued gets one more try.
    if (!unwritten_.isEmpty() && remembering())
        flush();
    for (QThread* thread : checkThreads_) {
        thread->wait();
        delete thread;
    }
}

QString RecordKeeper::unreadableText(const QString& keptAs)
{
    return QStringLiteral("The file that keeps your progress could not be read (it is damaged, or it is not a record "
                          "of this program), so a new record of your progress has been started. You need not do "
                          "anything. The old file has been kept as:\r\n%1")
        .arg(keptAs);
}

QString RecordKeeper::cannotSaveText(const QString& what, const QString& remedy)
{
    return QStringLiteral("Your progress cannot be saved now: %1.\r\n%2 You can go on practising: the "
                          "program keeps your answers and saves them as soon as it can; answers still unsaved when "
                          "the program ends are lost.")
        .arg(what, remedy);
}

QString RecordKeeper::settingsText(const QString& file)
{
    return QStringLiteral("Your choice cannot be kept for the next time: the settings file %1 cannot be "
                          "written.\r\nMake sure that the file and its folder belong to you and can be written, or "
                          "choose \"Remember my progress\" again the next time you start the program.")
        .arg(file);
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
        Q_EMIT problem(settingsText(place_.settingsFile));
    if (record_)
        record_->setTargetRecall(percent / 100.0);
    Q_EMIT changed();
}

const ReviewSchedule& RecordKeeper::schedule()
{
    if (scheduleStale_) {
        scheduleStale_ = false;
        schedule_.clear();
        schedule_.setTargetRecall(targetRecallPercent() / 100.0);
        for (const StoredMemory& stored : read([](LearningRecord& record) { return record.memories(); })) {
            if (reviewable(stored.item, offeredItems(stored.item.kind)))
                schedule_.setMemory(stored.item, {{stored.stability, stored.difficulty}, stored.reviewedAt,
                                                  stored.run, stored.lapsed});
        }
    }
    return schedule_;
}

int RecordKeeper::reviewCount(ItemKind kind)
{
    return current() ? schedule().dueCount(kind, clock_()) : 0;
}

QList<RecordItem> RecordKeeper::reviewItems(ItemKind kind)
{
    return ensureOpen() ? schedule().due(kind, clock_(), reviewRunSize) : QList<RecordItem>();
}

QList<int> RecordKeeper::forecast(int days)
{
    return ensureOpen() ? schedule().forecast(clock_(), days) : QList<int>(days, 0);
}

void RecordKeeper::setRemembering(bool on)
{
    if (!available() || remembering() == on)
        return;
    if (!on)
        flush(); // what was answered while it was on
    remembering_ = on ? 1 : 0;
    QSettings settings(place_.settingsFile, QSettings::IniFormat);
    settings.setValue(rememberKey, on);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        Q_EMIT problem(settingsText(place_.settingsFile));
    if (on) {
        ensureOpen();
    } else {
        activeRun_ = 0;
        unwritten_.clear();
        leaveOpenFile();
        record_.reset();
    }
    Q_EMIT changed();
}

void RecordKeeper::leaveOpenFile()
{
    runIds_.clear();
    unconfirmed_.clear();
    check_.reset();
}

bool RecordKeeper::ensureOpen()
{
    if (!remembering())
        return false;
    return current() || openRecord();
}

bool RecordKeeper::openRecord()
{
    QString why;
    std::unique_ptr<LearningRecord> record = factory_(place_.recordFile, &why);
    if (!record) {
        tellCannotSave(why, QStringLiteral("Install the program again."));
        return false;
    }
    // Before it opens: a record whose memory states are worked out anew
    // counts what was due by the learner's target.
    record->setTargetRecall(targetRecallPercent() / 100.0);
    const LearningRecord::Opened opened = record->open();
    if (!opened.keptAs.isEmpty())
        Q_EMIT problem(unreadableText(opened.keptAs));
    if (!opened.ok) {
        report(*record);
        return false;
    }
    record_ = std::move(record);
    leaveOpenFile();
    startCheck();
    Q_EMIT changed();
    return true;
}

bool RecordKeeper::current()
{
    if (!record_)
        return false;
    takeCheckResult();
    if (record_ && record_->fileReplaced()) {
        // Forgotten or replaced by another copy of the program: what this
        // copy records goes on in the file now there, and its counts are
        // made anew from it.
        record_.reset();
        leaveOpenFile();
        return openRecord();
    }
    return record_ != nullptr;
}

void RecordKeeper::startCheck()
{
    // Threads of earlier files that have finished go now.
    std::erase_if(checkThreads_, [](QThread* thread) {
        if (!thread->isFinished())
            return false;
        thread->wait();
        delete thread;
        return true;
    });
    auto check = std::make_shared<FileCheck>();
    check_ = check;
    QThread* thread = QThread::create([this, check, work = record_->fileCheck()] {
        check->result.store(int(work()));
        // Taken in at once if nothing asks the record earlier.
        QMetaObject::invokeMethod(this, [this] { takeCheckResult(); }, Qt::QueuedConnection);
    });
    checkThreads_.push_back(thread);
    thread->start(QThread::LowPriority);
}

void RecordKeeper::takeCheckResult()
{
    if (!check_ || check_->result.load() < 0)
        return;
    const auto found = LearningRecord::Problem(check_->result.load());
    check_.reset();
    if (found != LearningRecord::Problem::Unreadable) {
        unconfirmed_.clear();
        return;
    }
    // Damaged already when it was opened.
    startAfresh();
    flush();
}

void RecordKeeper::startAfresh()
{
    const LearningRecord::Opened opened = record_->startAfresh();
    unwritten_ = unconfirmed_ + unwritten_;
    leaveOpenFile();
    if (!opened.keptAs.isEmpty())
        Q_EMIT problem(unreadableText(opened.keptAs));
    if (opened.ok) {
        startCheck();
    } else {
        report(*record_);
        record_.reset();
    }
    Q_EMIT changed();
}

void RecordKeeper::report(const LearningRecord& record)
{
    switch (record.problem()) {
    case LearningRecord::Problem::None:
        return;
    case LearningRecord::Problem::Busy:
        // Another copy of the program may hold the file a moment longer
        // than a write waits; only a file kept busy for long is told.
        if (busySince_ < 0)
            busySince_ = clock_();
        else if (clock_() - busySince_ >= busyPatienceMs)
            tellCannotSave(record.problemText(), record.problemRemedy());
        return;
    case LearningRecord::Problem::CannotSave:
    case LearningRecord::Problem::Unreadable:
        tellCannotSave(record.problemText(), record.problemRemedy());
    }
}

void RecordKeeper::tellCannotSave(const QString& what, const QString& remedy)
{
    if (toldCannotSave_)
        return;
    toldCannotSave_ = true;
    Q_EMIT problem(cannotSaveText(what, remedy));
}

void RecordKeeper::flush()
{
    // Opening the record tells changed(), and what answers it may find the
    // file damaged and flush again: that is left to this loop.
    if (flushing_)
        return;
    flushing_ = true;
    const auto done = qScopeGuard([this] { flushing_ = false; });
    bool setAside = false;
    while (!unwritten_.isEmpty()) {
        if (!ensureOpen() || unwritten_.isEmpty())
            return;
        if (!write(unwritten_.first())) {
            // A file found damaged is set aside once, and the write that met
            // the damage goes into the new record.
            if (record_->problem() == LearningRecord::Problem::Unreadable && !setAside) {
                setAside = true;
                startAfresh();
                continue;
            }
            report(*record_);
            return;
        }
        busySince_ = -1;
        if (check_)
            unconfirmed_.append(unwritten_.first());
        unwritten_.removeFirst();
    }
}

bool RecordKeeper::write(const Write& write)
{
    qint64 id = runIds_.value(write.run, -1);
    if (id < 0) {
        // A run that ended in another file has nothing to end in this one.
        if (write.kind == Write::Kind::Finish)
            return true;
        id = record_->startRun(write.start);
        if (id < 0)
            return false;
        runIds_.insert(write.run, id);
    }
    switch (write.kind) {
    case Write::Kind::Start:
        return true;
    case Write::Kind::Answer:
        return record_->recordAnswer(id, write.answer);
    case Write::Kind::Finish:
        break;
    }
    if (!record_->finishRun(id, write.at))
        return false;
    runIds_.remove(write.run);
    return true;
}

template <class Read>
auto RecordKeeper::read(Read&& read) -> decltype(read(std::declval<LearningRecord&>()))
{
    using Result = decltype(read(std::declval<LearningRecord&>()));
    if (!current())
        return Result();
    Result result = read(*record_);
    if (record_->problem() == LearningRecord::Problem::Unreadable) {
        // Damage found in reading is met as in writing.
        startAfresh();
        flush();
        return record_ ? read(*record_) : Result();
    }
    report(*record_);
    return result;
}

int RecordKeeper::dueCount(ItemKind kind)
{
    const ItemRange offered = offeredItems(kind);
    return read([kind, &offered](LearningRecord& record) { return record.dueCount(kind, offered); });
}

QList<RecordItem> RecordKeeper::dueItems(ItemKind kind)
{
    if (!ensureOpen())
        return {};
    const ItemRange offered = offeredItems(kind);
    return read([kind, &offered](LearningRecord& record) { return record.dueItems(kind, offered); });
}

QList<RecordedRun> RecordKeeper::runs()
{
    if (!ensureOpen())
        return {};
    return read([](LearningRecord& record) { return record.runs(); });
}

QList<MissedItem> RecordKeeper::missedMost(int limit)
{
    if (!ensureOpen())
        return {};
    QList<MissedItem> offered;
    for (const MissedItem& item : read([](LearningRecord& record) { return record.missedMost(-1); })) {
        if (offered.size() == limit)
            break;
        if (offeredItems(item.item.kind).contains(item.item))
            offered.append(item);
    }
    return offered;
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
            tellCannotSave(why, QStringLiteral("Install the program again."));
            return false;
        }
    }
    // What is not written yet belongs to the record forgotten.
    activeRun_ = 0;
    unwritten_.clear();
    leaveOpenFile();
    const bool forgotten = record->forget();
    if (!forgotten)
        Q_EMIT problem(QStringLiteral("Your progress could not be forgotten: %1.\r\n%2")
                           .arg(record->problemText(), record->problemRemedy()));
    Q_EMIT changed();
    return forgotten;
}

qint64 RecordKeeper::runStarted(const QString& exercise, const QString& variant)
{
    activeRun_ = 0;
    if (!remembering())
        return 0;
    activeRun_ = ++lastHandle_;
    activeStart_ = {exercise, variant, clock_()};
    unwritten_.append({Write::Kind::Start, activeRun_, activeStart_, {}, 0});
    flush();
    return activeRun_;
}

void RecordKeeper::answerChecked(qint64 run, const RecordItem& item, bool right, bool afterMiss)
{
    if (run == 0 || run != activeRun_ || !remembering())
        return;
    unwritten_.append({Write::Kind::Answer, run, activeStart_, {item, right, afterMiss, clock_()}, 0});
    flush();
    if (unwritten_.isEmpty())
        Q_EMIT changed();
}

void RecordKeeper::runFinished(qint64 run)
{
    if (run == 0 || run != activeRun_ || !remembering())
        return;
    activeRun_ = 0;
    unwritten_.append({Write::Kind::Finish, run, activeStart_, {}, clock_()});
    flush();
}

} // namespace brelo
