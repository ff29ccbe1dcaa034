#pragma once
// A speech that records what it is asked to say instead of saying it, for
// the tests where the sound itself is not the point.

#include "speech/speech.h"

#include <QStringList>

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

} // namespace brelo::test
