#pragma once
// The learning record under the soak: what the soak does to the record's
// file behind the program's back, as another program, the system or the
// learner might, and the account of what the learner did that the file
// must hold once the program has ended.

#include "progress/learningrecord.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <random>

class QProcess;

namespace brelo::soak {

// A mount namespace of the soak's own, so that it can give the record a
// small file system that it can fill. Must be entered before the first
// thread starts; false, with the reason, where the system does not allow it.
bool enterPrivateMounts(QString* why);
// A file system of `megabytes` in `folder` (made if missing), seen by this
// process and its children only.
bool mountSmallFileSystem(const QString& folder, int megabytes, QString* why);
void unmountFileSystem(const QString& folder);

// What the soak does to the record's file.
class RecordTrouble {
public:
    enum class Kind {
        Garbage,        // replaced by a file of random bytes
        DamagedCopy,    // replaced by a copy of itself with some pages overwritten
        DamagedInPlace, // some pages overwritten where it lies
        Removed,        // deleted with its companions, as another copy's "Forget" does
        Locked,         // another process holds its write lock (lasting)
        Full,           // the file system it lies on is full (lasting)
        Link,           // moved away and a symbolic link put in its place (lasting)
    };
    static constexpr int kindCount = 7;
    static const char* name(Kind kind);
    static bool lasts(Kind kind) { return kind == Kind::Locked || kind == Kind::Full || kind == Kind::Link; }

    // `file`: the record's file; `canFill`: it lies on a file system of the
    // soak's own; `locker`: the program that holds a lock (brelo_soak_locker).
    RecordTrouble(QString file, bool canFill, QString locker);
    ~RecordTrouble();
    RecordTrouble(const RecordTrouble&) = delete;
    RecordTrouble& operator=(const RecordTrouble&) = delete;

    // Deals `kind` now; false when it cannot be dealt (no record file yet,
    // no file system to fill, a lasting trouble already on).
    bool deal(Kind kind, std::mt19937& random);
    // The lasting trouble that is on, if any.
    std::optional<Kind> lasting() const { return lasting_; }
    // Ends it: the lock released, the space freed, the file put back.
    void lift();
    bool canFill() const { return canFill_; }

private:
    bool replaceWith(const QByteArray& content);
    void removeCompanions();

    QString file_;
    bool canFill_;
    QString locker_;
    std::optional<Kind> lasting_;
    std::unique_ptr<QProcess> lockHolder_;
};

// What the learner did that the record's file must hold: every answer a
// drill checked in a run that the record keeps. It is compared with the
// file after each program run: the file holds every such answer and no
// other, except what the program told the learner it could not save and
// what the soak itself took away from the file.
class RecordLedger {
public:
    // An answer the drill checked.
    void answered(const RecordItem& item, bool right);
    // The solution of `item` was shown: unless the item was missed already
    // in that showing, the record holds a wrong answer to it for that.
    void solutionShown(const RecordItem& item);
    int answersThisRun() const { return int(answers_.size()); }

    // The file at the record's place is gone or another one: the soak
    // removed or replaced it, or the learner had it forgotten. What was
    // answered before need not be in the file.
    void fileGone();
    // The soak made the file at the record's place a damaged one (in its
    // place, or where it lies): the program may set it aside at any later
    // moment, so that nothing answered until it tells the learner need be
    // in the file, and the file may be found damaged when it is checked.
    void damaged(bool replaced);
    // The program told the learner that the file could not be read; false
    // when nothing had damaged it.
    bool toldUnreadable();
    // The program told the learner that progress cannot be saved now.
    void toldCannotSave() { toldCannotSave_ = true; }
    // A lasting trouble begins; if it stays until the program has ended,
    // what was answered from its beginning on may be lost, when the learner
    // was told that progress cannot be saved.
    void troubleBegins() { troubleFrom_ = answers_.size(); }
    void troubleStays() { staysFrom_ = troubleFrom_; }

    // After a program run, its record keeper gone and every trouble lifted:
    // compares the file with the answers; an empty text when it holds them.
    QString check(const QString& file);
    // What the last check read: the file's answers and how many checks
    // found something to compare.
    long long answersInFile() const { return baseAnswers_; }

private:
    // What was answered before now need not be in the file.
    void contentGone();

    struct Answer {
        RecordItem item;
        bool right = false;
        bool optional = false; // may be in the file or not
    };

    // The file as the last check found it.
    int baseAnswers_ = 0;
    QHash<RecordItem, int> baseWrong_;
    // This program run.
    QList<Answer> answers_;
    qsizetype neededFrom_ = 0;   // answers before this one may be missing
    qsizetype troubleFrom_ = 0;  // the lasting trouble began before this answer
    qsizetype staysFrom_ = -1;   // and stays to the end
    bool baseGone_ = false;      // what the last check found may be missing
    bool damagedBySoak_ = false; // the file at the record's place is damaged
    bool doomed_ = false;        // it was, during this program run: nothing before the word need be there
    bool toldCannotSave_ = false;
};

} // namespace brelo::soak
