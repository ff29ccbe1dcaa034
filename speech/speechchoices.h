#pragma once

#include <QObject>
#include <QString>

namespace brelo {

// The learner's choices about speech, "&Speak answers" and "Slo&w speech",
// remembered in the settings file. Both are off on a new installation.
// Reading them writes nothing; with no settings file, or one that cannot be
// written, they last for the run.
class SpeechChoices : public QObject {
    Q_OBJECT
public:
    explicit SpeechChoices(QString settingsFile, QObject* parent = nullptr);

    bool speakAnswers() const;
    void setSpeakAnswers(bool on);
    bool slow() const;
    void setSlow(bool on);

Q_SIGNALS:
    // One of the choices changed (in any window).
    void changed();
    // A choice cannot be kept for the next time: what the learner is told.
    void problem(const QString& text);

private:
    bool read(const QString& key, int& cache) const;
    void write(const QString& key, int& cache, bool on);

    QString settingsFile_;
    mutable int speakAnswers_ = -1; // -1 until read
    mutable int slow_ = -1;
};

} // namespace brelo
