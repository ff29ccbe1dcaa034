#include "progress/recordkeeper.h"

#include "brelo_config.h"
#include "kit/settingsfile.h"
#include "progress/recordvalues.h"
#include "progress/rulepractice.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QThread>
#include <QTimeZone>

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

// A time as the learner reads it in a box.
QString shownTime(qint64 at)
{
    return QLocale(QLocale::English, QLocale::UnitedKingdom)
        .toString(QDateTime::fromMSecsSinceEpoch(at), QStringLiteral("d MMMM yyyy, HH:mm"));
}

} // namespace

// The work on one open file, shared with the thread that does it.
struct RecordKeeper::FileWork {
    // The verdict of the check: -1 while it runs or when none was asked.
    std::atomic<int> check{-1};
    bool checkAsked = false;
    // The memory states and the mastery of the rules, once known.
    std::atomic<bool> statesDone{false};
    bool statesTaken = false;
    std::atomic<bool> masteryDone{false};
    bool masteryTaken = false;
    QMutex mutex;
    LearningRecord::WorkedOutStates states;
    LearningRecord::WorkedOutMastery mastery;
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
    // Whatever changes the record changes what is due, and the mastery.
    connect(this, &RecordKeeper::changed, this, [this] { scheduleStale_ = masteryStale_ = true; });
    retry_.setSingleShot(true);
    retry_.setInterval(int(retryMs));
    connect(&retry_, &QTimer::timeout, this, &RecordKeeper::tryAgain);
}

RecordKeeper::~RecordKeeper()
{
    // What is still queued gets one more try.
    if (!unwritten_.isEmpty() && remembering())
        flush();
    endWork(record_.get());
    if (ruleTableMaker_) {
        ruleTableMaker_->wait();
        delete ruleTableMaker_;
    }
}

void RecordKeeper::setRetrying(bool on)
{
    retrying_ = on;
    if (!on)
        retry_.stop();
}

void RecordKeeper::tryAgain()
{
    if (!remembering() || (record_ && unwritten_.isEmpty()))
        return;
    openFailedAt_ = -1; // its time has come
    if (unwritten_.isEmpty()) {
        ensureOpen();
        return;
    }
    flush();
    if (unwritten_.isEmpty())
        Q_EMIT changed();
}

void RecordKeeper::endWork(LearningRecord* record)
{
    // Work that waits for another program's lock gives up at once.
    if (record)
        record->stopWork();
    for (QThread* thread : workThreads_) {
        thread->wait();
        delete thread;
    }
    workThreads_.clear();
}

qint64 RecordKeeper::buildDay()
{
    static const qint64 day =
        QDateTime(QDate::fromString(QStringLiteral(BRELO_BUILD_DAY), Qt::ISODate), QTime(0, 0), QTimeZone::utc())
            .toMSecsSinceEpoch();
    return day;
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

QString RecordKeeper::notKeptText(const QString& what, int answers)
{
    return QStringLiteral("Your progress cannot be saved now: %1.\r\nYou have turned off remembering your "
                          "progress, so %2, which could not be saved yet, %3 not kept. What was saved before stays "
                          "in the record.")
        .arg(what.isEmpty() ? QStringLiteral("the file that keeps it could not take your latest answers") : what,
             answers == 1 ? QStringLiteral("your last answer") : QStringLiteral("your last %1 answers").arg(answers),
             answers == 1 ? QStringLiteral("is") : QStringLiteral("are"));
}

QString RecordKeeper::newerText(const QString& file)
{
    return QStringLiteral("Your progress is kept in a record that a newer version of this program wrote:\r\n%1\r\n"
                          "This version cannot add to it, so it keeps no record of your progress while that file is "
                          "there, and leaves the file as it is. Update the program to go on with your record.")
        .arg(file);
}

QString RecordKeeper::wrongClockText(qint64 clock, qint64 builtAt)
{
    return QStringLiteral("The computer's clock says it is %1, which cannot be right: this version of the program "
                          "was made on %2. Your answers are recorded as given after your latest answer, so that "
                          "what is due stays right. Set the computer's clock to the right date and time.")
        .arg(shownTime(clock), QLocale(QLocale::English, QLocale::UnitedKingdom)
                                   .toString(QDateTime::fromMSecsSinceEpoch(builtAt, QTimeZone::utc()).date(),
                                             QStringLiteral("d MMMM yyyy")));
}

QString RecordKeeper::futureAnswersText(qint64 latest)
{
    return QStringLiteral("The record of your progress holds answers dated after the computer's clock, up to %1: "
                          "either the clock was ahead when they were given, or it is behind now. For what is due "
                          "they count as given now. If the computer's clock is wrong, set it right.")
        .arg(shownTime(latest));
}

QString RecordKeeper::stillLinkedText(const QString& what, const QString& remedy)
{
    return QStringLiteral("Your progress has been forgotten under this name, but %1.\r\n%2").arg(what, remedy);
}

bool RecordKeeper::remembering() const
{
    if (remembering_ < 0)
        remembering_ = available() && readSetting(place_.settingsFile, rememberKey).toBool();
    return remembering_ == 1;
}

int RecordKeeper::targetRecallPercent() const
{
    if (targetPercent_ < 0) {
        const int stored = available() ? readSetting(place_.settingsFile, targetKey).toInt() : 0;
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
    if (const QString why = writeSetting(place_.settingsFile, targetKey, percent); !why.isEmpty())
        Q_EMIT problem(settingsProblemText(why));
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
        const QList<StoredMemory> stored =
            unstoredStates_ ? *unstoredStates_ : read([](LearningRecord& record) { return record.memories(); });
        for (const StoredMemory& memory : stored) {
            if (reviewable(memory.item, offeredItems(memory.item.kind)))
                schedule_.setMemory(memory.item, {{memory.stability, memory.difficulty}, memory.reviewedAt,
                                                  memory.run, memory.lapsed});
        }
        reworkDamagedStates();
    }
    return schedule_;
}

void RecordKeeper::prepareRuleTable()
{
    if (ruleTable_ || ruleTableMaker_)
        return;
    ruleTableMaker_ = QThread::create([this] { madeRuleTable_ = std::make_shared<const RuleTable>(lesson_); });
    ruleTableMaker_->start(QThread::IdlePriority);
}

const std::shared_ptr<const RuleTable>& RecordKeeper::sharedRuleTable()
{
    if (ruleTable_)
        return ruleTable_;
    if (ruleTableMaker_) {
        ruleTableMaker_->wait();
        delete ruleTableMaker_;
        ruleTableMaker_ = nullptr;
        ruleTable_ = std::move(madeRuleTable_);
    } else {
        ruleTable_ = std::make_shared<const RuleTable>(lesson_);
    }
    return ruleTable_;
}

const RuleMastery* RecordKeeper::mastery()
{
    if (!current() || !masteryKnown_)
        return nullptr;
    if (!mastery_)
        mastery_ = std::make_unique<RuleMastery>(ruleTable());
    if (masteryStale_) {
        masteryStale_ = false;
        masteryItemsRead_ = false;
        const StoredMastery stored =
            unstoredMastery_ ? *unstoredMastery_ : read([](LearningRecord& record) { return record.mastery(false); });
        if (!mastery_->restore(stored)) {
            unstoredMastery_.reset();
            startWork(false, true);
        }
        reworkDamagedStates();
    }
    return masteryKnown_ ? mastery_.get() : nullptr;
}

QList<RecordItem> RecordKeeper::rulePracticeItems(int rule)
{
    if (!ensureOpen() || !statesKnown_ || !mastery())
        return {};
    if (!masteryItemsRead_) {
        masteryItemsRead_ = true;
        const QList<RecordItem> rightFirst = unstoredMastery_
            ? unstoredMastery_->rightFirst
            : read([](LearningRecord& record) { return record.mastery(true).rightFirst; });
        for (const RecordItem& item : rightFirst)
            mastery_->setEverRightFirst(item);
    }
    return brelo::rulePracticeItems(rule, *mastery_, schedule(), clock_());
}

int RecordKeeper::timesBroken(const QString& key)
{
    const RuleMastery* known = mastery();
    const int rule = ruleTable().indexOf(key);
    return known && rule >= 0 ? known->mistakes(rule) : 0;
}

QList<JournalEntry> RecordKeeper::latestMistakes(const QString& key, int limit)
{
    if (!ensureOpen())
        return {};
    QList<JournalEntry> entries;
    // Items the drills do not have are left out, so a few more are asked.
    for (const JournalEntry& entry :
         read([&key, limit](LearningRecord& record) { return record.latestMistakes(key, 2 * limit); })) {
        if (entries.size() < limit && offeredItems(entry.item.kind).contains(entry.item))
            entries.append(entry);
    }
    return entries;
}

int RecordKeeper::reviewCount(ItemKind kind)
{
    return current() && statesKnown_ ? schedule().dueCount(kind, clock_()) : 0;
}

QList<RecordItem> RecordKeeper::reviewItems(ItemKind kind)
{
    return ensureOpen() && statesKnown_ ? schedule().due(kind, clock_(), reviewRunSize) : QList<RecordItem>();
}

QList<int> RecordKeeper::forecast(int days)
{
    return ensureOpen() && statesKnown_ ? schedule().forecast(clock_(), days) : QList<int>(days, 0);
}

void RecordKeeper::setRemembering(bool on)
{
    if (!available() || remembering() == on)
        return;
    if (!on) {
        // What was answered while it was on; what the file cannot take now
        // is let go, and the learner told so.
        openFailedAt_ = -1;
        flush();
        const auto answers = std::count_if(unwritten_.cbegin(), unwritten_.cend(),
                                           [](const Write& write) { return write.kind == Write::Kind::Answer; });
        if (answers > 0)
            Q_EMIT problem(notKeptText(lastTrouble_, int(answers)));
    }
    remembering_ = on ? 1 : 0;
    if (const QString why = writeSetting(place_.settingsFile, rememberKey, on); !why.isEmpty())
        Q_EMIT problem(settingsProblemText(why));
    if (on) {
        ensureOpen();
    } else {
        retry_.stop();
        activeRun_ = 0;
        unwritten_.clear();
        leaveOpenFile();
        record_.reset();
        newerRecord_ = false;
    }
    Q_EMIT changed();
}

void RecordKeeper::leaveOpenFile()
{
    runIds_.clear();
    takenByFile_.clear();
    work_.reset();
    unstoredStates_.reset();
    statesKnown_ = false;
    unstoredMastery_.reset();
    masteryKnown_ = false;
    masteryStale_ = true;
}

bool RecordKeeper::checking() const
{
    // Until the verdict is acted on, not only until it is found: a write
    // that the file takes in between belongs to the file judged.
    return work_ && work_->checkAsked;
}

bool RecordKeeper::ensureOpen()
{
    if (!remembering())
        return false;
    return current() || openRecord();
}

bool RecordKeeper::openRecord()
{
    // A record of a newer version is looked at again only once it changed.
    const QFileInfo found(place_.recordFile);
    const QString seen = QStringLiteral("%1 %2").arg(found.size()).arg(found.lastModified().toMSecsSinceEpoch());
    if (newerRecord_ && seen == newerSeen_)
        return false;
    // A file another program keeps busy is tried again at a pace, not at
    // every answer and every count.
    if (openFailedAt_ >= 0 && clock_() >= openFailedAt_ && clock_() - openFailedAt_ < retryMs)
        return false;
    openFailedAt_ = -1;
    QString why;
    std::unique_ptr<LearningRecord> record = factory_(place_.recordFile, &why);
    if (!record) {
        tellCannotSave(why, QStringLiteral("Install the program again."));
        return false;
    }
    // Before it opens: a record whose memory states are worked out anew
    // counts what was due by the learner's target.
    record->setTargetRecall(targetRecallPercent() / 100.0);
    record->setClock([this] { return clock_(); });
    record->setRules(sharedRuleTable());
    const LearningRecord::Opened opened = record->open();
    if (!opened.keptAs.isEmpty())
        Q_EMIT problem(unreadableText(opened.keptAs));
    newerRecord_ = !opened.ok && record->problem() == LearningRecord::Problem::Newer;
    if (newerRecord_) {
        // Left alone: nothing is recorded while it is there.
        newerSeen_ = seen;
        activeRun_ = 0;
        unwritten_.clear();
        tellOnce(&toldNewer_, newerText(place_.recordFile));
        Q_EMIT changed();
        return false;
    }
    if (!opened.ok) {
        if (record->problem() == LearningRecord::Problem::Busy)
            openFailedAt_ = clock_();
        report(*record);
        return false;
    }
    record_ = std::move(record);
    leaveOpenFile();
    if (const std::optional<qint64> latest = record_->latestAnswerAt();
        latest && *latest > clock_() + ReviewSchedule::dayMs)
        tellOnce(&toldFuture_, futureAnswersText(*latest));
    startWork(true, false);
    Q_EMIT changed();
    return true;
}

bool RecordKeeper::current()
{
    if (!record_)
        return false;
    takeResults();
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

void RecordKeeper::startWork(bool check, bool anew)
{
    // Threads of earlier work that have finished go now.
    std::erase_if(workThreads_, [](QThread* thread) {
        if (!thread->isFinished())
            return false;
        thread->wait();
        delete thread;
        return true;
    });
    auto work = std::make_shared<FileWork>();
    // A check of the same file whose verdict is not taken in yet goes on in
    // this work: its verdict, when it has one, else the check again.
    work->checkAsked = check || checking();
    if (checking())
        work->check.store(work_->check.load());
    const bool checkNow = work->checkAsked && work->check.load() < 0;
    work_ = work;
    // States worked out since the file was opened stay known; a mastery
    // behind the answers another version wrote is worked out again.
    statesKnown_ = !anew && (statesKnown_ || record_->statesUpToDate());
    masteryKnown_ = !anew && record_->masteryUpToDate();
    if (statesKnown_)
        work->statesDone = work->statesTaken = true;
    if (masteryKnown_)
        work->masteryDone = work->masteryTaken = true;
    std::function<LearningRecord::WorkedOutStates()> states;
    if (!statesKnown_)
        states = record_->stateWork(anew);
    std::function<LearningRecord::WorkedOutMastery()> mastery;
    if (!masteryKnown_)
        mastery = record_->masteryWork(anew);
    std::function<LearningRecord::Problem()> damage;
    if (checkNow)
        damage = record_->fileCheck();
    QThread* thread = QThread::create([this, work, states, mastery, damage, hook = workHook_] {
        // The states first: the review menus wait for them; then the
        // mastery, which rule practice waits for; nothing waits for the
        // check.
        const auto hand = [&hook](WorkStep step, const std::function<void()>& keep) {
            if (hook)
                hook(step, keep);
            else
                keep();
        };
        if (states) {
            LearningRecord::WorkedOutStates found = states();
            hand(WorkStep::StatesWorkedOut, [&] {
                {
                    const QMutexLocker lock(&work->mutex);
                    work->states = std::move(found);
                }
                work->statesDone.store(true);
            });
            QMetaObject::invokeMethod(this, [this] { takeResults(); }, Qt::QueuedConnection);
        }
        if (mastery) {
            LearningRecord::WorkedOutMastery found = mastery();
            {
                const QMutexLocker lock(&work->mutex);
                work->mastery = std::move(found);
            }
            work->masteryDone.store(true);
            QMetaObject::invokeMethod(this, [this] { takeResults(); }, Qt::QueuedConnection);
        }
        if (damage) {
            const LearningRecord::Problem verdict = damage();
            hand(WorkStep::FileChecked, [&] { work->check.store(int(verdict)); });
            QMetaObject::invokeMethod(this, [this] { takeResults(); }, Qt::QueuedConnection);
        }
    });
    workThreads_.push_back(thread);
    thread->start(QThread::LowPriority);
}

void RecordKeeper::takeResults()
{
    if (!work_)
        return;
    const std::shared_ptr<FileWork> work = work_;
    if (work->statesDone.load() && !work->statesTaken) {
        work->statesTaken = true;
        {
            const QMutexLocker lock(&work->mutex);
            if (work->states.workedOut && !work->states.stored)
                unstoredStates_ = work->states.states;
        }
        statesKnown_ = true;
        Q_EMIT changed();
    }
    if (work == work_ && work->masteryDone.load() && !work->masteryTaken) {
        work->masteryTaken = true;
        {
            const QMutexLocker lock(&work->mutex);
            if (work->mastery.workedOut && !work->mastery.stored)
                unstoredMastery_ = work->mastery.mastery;
        }
        masteryKnown_ = true;
        Q_EMIT changed();
    }
    if (work != work_ || !work->checkAsked || work->check.load() < 0)
        return;
    const auto found = LearningRecord::Problem(work->check.load());
    work->checkAsked = false;
    if (found != LearningRecord::Problem::Unreadable)
        return;
    // Damaged already when it was opened.
    startAfresh();
    flush();
}

void RecordKeeper::reworkDamagedStates()
{
    if (!record_ || !record_->statesDamaged() || !statesKnown_ || !masteryKnown_)
        return;
    unstoredStates_.reset();
    unstoredMastery_.reset();
    startWork(false, true);
}

void RecordKeeper::startAfresh()
{
    endWork(record_.get());
    const LearningRecord::Opened opened = record_->startAfresh();
    unwritten_ = takenByFile_ + unwritten_;
    leaveOpenFile();
    if (!opened.keptAs.isEmpty())
        Q_EMIT problem(unreadableText(opened.keptAs));
    if (opened.ok) {
        startWork(true, false);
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
    case LearningRecord::Problem::Refused:
    case LearningRecord::Problem::Newer:
        return;
    case LearningRecord::Problem::Busy:
        // Another copy of the program may hold the file a moment longer
        // than a write waits; only a file kept busy for long is told.
        // Meanwhile what waits is tried again in a moment.
        lastTrouble_ = record.problemText();
        if (retrying_ && !retry_.isActive())
            retry_.start();
        if (busySince_ < 0)
            busySince_ = clock_();
        else if (clock_() - busySince_ >= busyPatienceMs)
            tellCannotSave(record.problemText(), record.problemRemedy());
        return;
    case LearningRecord::Problem::CannotSave:
    case LearningRecord::Problem::Unreadable:
        lastTrouble_ = record.problemText();
        tellCannotSave(record.problemText(), record.problemRemedy());
    }
}

void RecordKeeper::tellCannotSave(const QString& what, const QString& remedy)
{
    tellOnce(&toldCannotSave_, cannotSaveText(what, remedy));
}

void RecordKeeper::tellOnce(bool* told, const QString& text)
{
    if (*told)
        return;
    *told = true;
    Q_EMIT problem(text);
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
    bool writtenAnew = false;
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
            // Refused for what the file holds (its run gone, a value it will
            // not take): written once more into a run of its own, and then
            // let go, so that it never holds up the answers behind it.
            if (record_->problem() == LearningRecord::Problem::Refused) {
                if (!writtenAnew) {
                    writtenAnew = true;
                    runIds_.remove(unwritten_.first().run);
                } else {
                    writtenAnew = false;
                    unwritten_.removeFirst();
                }
                continue;
            }
            report(*record_);
            return;
        }
        writtenAnew = false;
        busySince_ = -1;
        takenByFile_.append(unwritten_.first());
        unwritten_.removeFirst();
        // The file takes writes again: states and mastery it could not take
        // are worked out anew into it. Another version wrote answers without
        // tracing the rules: the mastery is worked out again with them.
        if (unstoredStates_ || unstoredMastery_) {
            unstoredStates_.reset();
            unstoredMastery_.reset();
            startWork(false, true);
        } else if (masteryKnown_ && !record_->masteryUpToDate()) {
            startWork(false, false);
        }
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
    QList<RecordedRun> all = read([](LearningRecord& record) { return record.runs(); });
    reworkDamagedStates();
    return all;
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
    // A newer version's record is not this version's to delete.
    if (!available() || newerRecord_)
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
    retry_.stop();
    leaveOpenFile();
    endWork(record.get());
    const bool forgotten = record->forget();
    if (!forgotten)
        Q_EMIT problem(QStringLiteral("Your progress could not be forgotten: %1.\r\n%2")
                           .arg(record->problemText(), record->problemRemedy()));
    else if (!record->problemText().isEmpty())
        Q_EMIT problem(stillLinkedText(record->problemText(), record->problemRemedy()));
    Q_EMIT changed();
    return forgotten;
}

qint64 RecordKeeper::recordTime()
{
    const qint64 clock = clock_();
    qint64 at = clock;
    if (clock < builtAt_) {
        tellOnce(&toldClock_, wrongClockText(clock, builtAt_));
        at = builtAt_;
    }
    // Never before the last time given in this run of the program, moving
    // on from it as the clock does, nor before the latest answer stored.
    if (lastClock_ >= 0)
        at = std::max(at, clock > lastClock_ ? lastTime_ + std::min(clock - lastClock_, ReviewSchedule::dayMs * 365)
                                             : lastTime_);
    if (record_) {
        if (const std::optional<qint64> latest = record_->latestAnswerAt())
            at = std::max(at, *latest);
    }
    at = std::clamp(at, TimeBounds::firstPossible, TimeBounds::lastPossible);
    lastClock_ = clock;
    lastTime_ = at;
    return at;
}

qint64 RecordKeeper::runStarted(const QString& exercise, const QString& variant)
{
    activeRun_ = 0;
    if (!remembering() || newerRecord_)
        return 0;
    activeRun_ = ++lastHandle_;
    activeStart_ = {exercise, variant, recordTime()};
    unwritten_.append({Write::Kind::Start, activeRun_, activeStart_, {}, 0});
    flush();
    return activeRun_;
}

void RecordKeeper::answerChecked(qint64 run, const RecordItem& item, bool right, bool afterMiss,
                                 const QString& written, const QString& rule)
{
    if (run == 0 || run != activeRun_ || !remembering())
        return;
    const CheckedAnswer answer{item, right, afterMiss, recordTime(), right ? QString() : journalText(written),
                               right ? QString() : rule};
    unwritten_.append({Write::Kind::Answer, run, activeStart_, answer, 0});
    flush();
    if (unwritten_.isEmpty())
        Q_EMIT changed();
}

void RecordKeeper::runFinished(qint64 run)
{
    if (run == 0 || run != activeRun_ || !remembering())
        return;
    activeRun_ = 0;
    unwritten_.append({Write::Kind::Finish, run, activeStart_, {}, recordTime()});
    flush();
}

} // namespace brelo
