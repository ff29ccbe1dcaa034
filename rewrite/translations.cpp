#include "rewrite/translations.h"

#include "rewrite/story.h"

#include <array>

namespace brelo::rewrite {

namespace {

struct Translation {
    const char* thirdPerson;
    const char* firstPerson;
};

// The answers translate whole; the words before and after the gap
// ("Ma reggel Edit", "a büfébe.") are not part of them. The third person of
// Hungarian does not tell he from she, nor does the translation.
constexpr std::array<Translation, sentenceCount> translations = {{
    {"He or she wants to get up early.", "I want to get up early."},
    {"He or she wants to arrive at the office on time.", "I want to arrive at the office on time."},
    {"He or she wants to write three letters.", "I want to write three letters."},
    {"He or she wants to go down.", "I want to go down."},
    {"He or she doesn't want to have lunch.", "I don't want to have lunch."},
    {"He or she wants to eat a sandwich.", "I want to eat a sandwich."},
    {"He or she wants to drink a cola.", "I want to drink a cola."},
    {"He or she wants to stay in until 5 o'clock.", "I want to stay in until 5 o'clock."},
    {"He or she wants to go home.", "I want to go home."},
    {"He or she doesn't want to stay at home.", "I don't want to stay at home."},
    {"He or she wants to make a phone call.", "I want to make a phone call."},
    {"They want to go to the cinema together.", "We want to go to the cinema together."},
}};

} // namespace

QString storyTranslation(int index, bool firstPerson)
{
    if (index < 0 || index >= sentenceCount)
        return QString();
    const Translation& translation = translations[std::size_t(index)];
    return QString::fromLatin1(firstPerson ? translation.firstPerson : translation.thirdPerson);
}

QString storyTranslationInLine(int index, bool firstPerson)
{
    QString text = storyTranslation(index, firstPerson);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    if (!text.isEmpty() && !text.startsWith(QLatin1String("I ")))
        text[0] = text[0].toLower();
    return text;
}

} // namespace brelo::rewrite
