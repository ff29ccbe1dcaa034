#pragma once

#include "progress/learningrecord.h"
#include "progress/reviewschedule.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace brelo {

// Where the learning record lives: the settings file that says whether the
// learner wants it kept, and the record's own file.
struct RecordPlace {
    QString settingsFile;
    QString recordFile;

    bool isSet() const { return !settingsFile.isEmpty() && !recordFile.isEmpty(); }
    // The user's configuration folder and data folder.
    static RecordPlace standard();
    // Both files in one folder (for tests and the benchmark).
    static RecordPlace inFolder(const QString& folder);
};

// Keeps the learning record when the learner asks for it ("&Remember my
// progress"), and nothing at all otherwise: while it is off nothing is
// written anywhere. The record is opened when it is first needed, never
// during start-up. What goes wrong is told to the learner in plain words,
// through problem(), once: a record that cannot be read (kept aside, a new
// one started), or progress that cannot be saved now (the drills go on).
class RecordKeeper : public QObject {
    Q_OBJECT
public:
    // Makes the stored record for a file; null when the part of the program
    // that stores it cannot be loaded (`why` then says what is wrong).
    using RecordFactory = std::function<std::unique_ptr<LearningRecord>(const QString& file, QString* why)>;

    RecordKeeper(RecordPlace place, RecordFactory factory, QObject* parent = nullptr);
    ~RecordKeeper() override;

    // Whether the program has a place to keep a record at all.
    bool available() const { return place_.isSet() && factory_ != nullptr; }
    const RecordPlace& place() const { return place_; }

    // The learner's choice, remembered in the settings file (off when the
    // file says nothing).
    bool remembering() const;
    // Turning it on is remembered and opens the record; turning it off stops
    // recording and keeps what is stored.
    void setRemembering(bool on);

    // Opens the record if the learner wants it and it is not open yet (and
    // then tells changed()). False when it is not wanted or cannot be
    // opened.
    bool ensureOpen();
    bool isOpen() const { return record_ != nullptr; }

    // Items whose latest run had a wrong answer to them (0 and empty while
    // the record is not open).
    int dueCount(ItemKind kind);
    QList<RecordItem> dueItems(ItemKind kind);

    // The review schedule. An item is due for review when its predicted
    // recall has fallen below the target recall, or at once after a miss;
    // items outside the lesson's tables never are. 0 and empty while the
    // record is not open.
    int reviewCount(ItemKind kind);
    // The items of one review run: the most overdue first, at most
    // reviewRunSize.
    QList<RecordItem> reviewItems(ItemKind kind);
    // How many items fall due on each of `days` days, today first (today
    // with those due already).
    QList<int> forecast(int days);
    // Reads the items' memory states from the record again, as another
    // copy of the program may have written answers.
    void reloadSchedule();
    static constexpr int reviewRunSize = 30;

    // The learner's target recall in percent, remembered in the settings
    // file (90 when the file says nothing); one of targetRecallChoices.
    int targetRecallPercent() const;
    void setTargetRecall(int percent);
    static constexpr int targetRecallChoices[] = {80, 85, 90, 95};
    QList<RecordedRun> runs();
    QList<MissedItem> missedMost(int limit);

    // Deletes the stored record. Recording goes on if it is on, into a new
    // record.
    bool forget();

    // A run of a drill begins; the handle to pass with its answers, 0 when
    // nothing is recorded.
    qint64 runStarted(const QString& exercise, const QString& variant);
    // An answer the drill checked in the run of `run`; each is written at
    // once, in a transaction of its own.
    void answerChecked(qint64 run, const RecordItem& item, bool right, bool afterMiss);
    // The run of `run` is complete.
    void runFinished(qint64 run);

    // Milliseconds since the epoch; the system clock unless a test sets one.
    void setClock(std::function<qint64()> clock) { clock_ = std::move(clock); }
    qint64 now() const { return clock_(); }

    // The words the learner is told when a record could not be read, and
    // when progress cannot be saved.
    static QString unreadableText(const QString& keptAs);
    static QString cannotSaveText(const QString& reason);

Q_SIGNALS:
    // Something the learner must be told; each kind of trouble is told once.
    void problem(const QString& text);
    // The record's content changed (an answer, a forgotten record, turned on
    // or off), so due counts may differ.
    void changed();

private:
    struct ActiveRun {
        qint64 handle = 0;
        qint64 id = -1; // in the record; -1 while it could not be written
        RunStart start;
    };

    // After a failed call: a damaged file is set aside and a new record
    // started; anything else is told as progress that cannot be saved.
    void handleFailure();
    void tellCannotSave(const QString& reason);
    bool writeRun();

    RecordPlace place_;
    RecordFactory factory_;
    std::unique_ptr<LearningRecord> record_;
    std::function<qint64()> clock_;
    mutable int remembering_ = -1; // -1 until the settings are read
    mutable int targetPercent_ = -1; // -1 until the settings are read
    ReviewSchedule schedule_;
    ActiveRun active_;
    qint64 lastHandle_ = 0;
    bool toldCannotSave_ = false;
};

} // namespace brelo
