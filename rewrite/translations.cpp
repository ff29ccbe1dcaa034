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
// the story is Edit, so "she"; the last sentence is Edit and her friend.
constexpr std::array<Translation, sentenceCount> translations = {{
    {"She wants to get up early.", "I want to get up early."},
    {"She wants to arrive at the office on time.", "I want to arrive at the office on time."},
    {"She wants to write three letters.", "I want to write three letters."},
    {"She wants to go down.", "I want to go down."},
    {"She doesn't want to have lunch.", "I don't want to have lunch."},
    {"She wants to eat a sandwich.", "I want to eat a sandwich."},
    {"She wants to drink a cola.", "I want to drink a cola."},
    {"She wants to stay on at work until 5 o'clock.", "I want to stay on at work until 5 o'clock."},
    {"She wants to go home.", "I want to go home."},
    {"She doesn't want to stay at home.", "I don't want to stay at home."},
    {"She wants to make a phone call.", "I want to make a phone call."},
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
