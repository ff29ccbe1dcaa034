/*
 * Holds two on/off choices, each loaded from the settings file when first asked for and then
 * answered from memory. The public getters and setters only pick the key and its cache; read() and
 * write() do the work for both.
 */
#include "speech/speechchoices.h"

#include "kit/settingsfile.h"

namespace brelo {

namespace {

const QString speakAnswersKey = QStringLiteral("speech/speakAnswers");
const QString slowKey = QStringLiteral("speech/slow");

} // namespace

SpeechChoices::SpeechChoices(QString settingsFile, QObject* parent)
    : QObject(parent)
    , settingsFile_(std::move(settingsFile))
{
}

bool SpeechChoices::read(const QString& key, int& cache) const
{
    // The bool is stored as 0 or 1, so the negative "not read" mark is gone after the first call.
    if (cache < 0)
        cache = !settingsFile_.isEmpty() && readSetting(settingsFile_, key).toBool();
    return cache == 1;
}

void SpeechChoices::write(const QString& key, int& cache, bool on)
{
    // Going through read() loads the cache first, so setting the value already in force neither
    // writes nor signals.
    if (read(key, cache) == on)
        return;
    cache = on ? 1 : 0;
    if (!settingsFile_.isEmpty()) {
        // A choice that cannot be written still holds for this run.
        if (const QString why = writeSetting(settingsFile_, key, on); !why.isEmpty())
            Q_EMIT problem(settingsProblemText(why));
    }
    Q_EMIT changed();
}

bool SpeechChoices::speakAnswers() const
{
    return read(speakAnswersKey, speakAnswers_);
}

void SpeechChoices::setSpeakAnswers(bool on)
{
    write(speakAnswersKey, speakAnswers_, on);
}

bool SpeechChoices::slow() const
{
    return read(slowKey, slow_);
}

void SpeechChoices::setSlow(bool on)
{
    write(slowKey, slow_, on);
}

} // namespace brelo
