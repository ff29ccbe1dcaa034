#pragma once
// A speech that records what it is asked to say instead of saying it, for
// the tests where the sound itself is not the point; and what the tests of
// the real speech look at in this process: the libraries it has mapped, its
// standard error, its sound process.

#include "speech/speech.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <unistd.h>

#include <cstdio>

namespace brelo::test {

class RecordingSpeech : public Speech {
public:
    struct Said {
        QString text;
        bool slow;
    };

    void say(const QString& lessonText, bool slow) override { said.append({lessonText, slow}); }
    void tone() override { ++tones; }
    void prepare() override { ++preparations; }
    Trouble trouble() const override { return trouble_; }

    void setTrouble(Trouble trouble)
    {
        trouble_ = trouble;
        Q_EMIT troubleChanged();
    }
    QStringList texts() const
    {
        QStringList all;
        for (const Said& each : said)
            all.append(each.text);
        return all;
    }

    QList<Said> said;
    int tones = 0;
    int preparations = 0;

private:
    Trouble trouble_ = Trouble::None;
};

// The shared libraries mapped into this process whose names contain `part`.
inline bool mapped(const char* part)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/maps");
    return maps.readAll().contains(part);
}

// Standard error of this process, caught in a file while it lives.
class CaughtStandardError {
public:
    CaughtStandardError()
        : file_(folder_.filePath(QStringLiteral("stderr")))
    {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        file_.open(QIODevice::WriteOnly);
        ::dup2(file_.handle(), STDERR_FILENO);
    }
    ~CaughtStandardError() { release(); }
    // Standard error back as it was; what was caught.
    QByteArray release()
    {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
            saved_ = -1;
            file_.close();
        }
        QFile caught(file_.fileName());
        caught.open(QIODevice::ReadOnly);
        return caught.readAll();
    }

private:
    QTemporaryDir folder_;
    QFile file_;
    int saved_ = -1;
};

// The process ids of this process's children named `name` (as the kernel
// shortens it), such as the sound process.
inline QList<qint64> childProcesses(const QString& name)
{
    QList<qint64> found;
    const QByteArray parent = QByteArray::number(qint64(::getpid()));
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid …
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (line.mid(open + 1, close - open - 1) == name.left(15).toLocal8Bit() && rest.value(1) == parent
            && rest.value(0) != "Z")
            found.append(entry.toLongLong());
    }
    return found;
}

} // namespace brelo::test
