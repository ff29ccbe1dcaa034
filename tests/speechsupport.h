#pragma once
// A speech that records what it is asked to say instead of saying it, for
// the tests where the sound itself is not the point.

#include "speech/speech.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <unistd.h>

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
