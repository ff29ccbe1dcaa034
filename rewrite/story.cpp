#include "rewrite/story.h"

#include "input/hungariankey.h"

#include <QStringView>

#include <array>
#include <utility>

namespace brelo::rewrite {

namespace {

using Column = std::array<QStringView, sentenceCount>;

// The texts of the story, one column per list; a sentence has the same index
// in every column. The opener and closer columns are the third-person ones.

constexpr Column openers = {
    u"Ma reggel Edit",
    u"",
    u"Délelőtt",
    u"Délben",
    u"",
    u"csak",
    u"és",
    u"Délután",
    u"Azután",
    u"Este",
    u"",
    u"",
};

constexpr Column closers = {
    u".",
    u".",
    u".",
    u"a büfébe.",
    u",",
    u",",
    u".",
    u"az irodában.",
    u".",
    u".",
    u"a barátnőjének.",
    u".",
};

constexpr Column prompts = {
    u"korán kel fel",
    u"pontosan érkezik az irodába",
    u"három levelet ír",
    u"lemegy",
    u"nem ebédel",
    u"egy szendvicset eszik",
    u"egy kólát iszik",
    u"5 óráig marad bent",
    u"hazamegy",
    u"nem marad otthon",
    u"telefonál",
    u"együtt mennek moziba",
};

constexpr Column answers = {
    u"korán akar felkelni",
    u"Pontosan akar az irodába érkezni",
    u"három levelet akar írni",
    u"le akar menni",
    u"Nem akar ebédelni",
    u"egy szendvicset akar enni",
    u"egy kólát akar inni",
    u"5 óráig akar bent maradni",
    u"haza akar menni",
    u"nem akar otthon maradni",
    u"Telefonálni akar",
    u"Együtt akarnak moziba menni",
};

constexpr Column plusPrompts = {
    u"korán kelek fel",
    u"pontosan érkezem az irodába",
    u"három levelet írok",
    u"lemegyek",
    u"nem ebédelek",
    u"egy szendvicset eszem",
    u"egy kólát iszom",
    u"5 óráig maradok bent",
    u"hazamegyek",
    u"nem maradok otthon",
    u"telefonálok",
    u"együtt megyünk moziba",
};

constexpr Column plusAnswers = {
    u"korán akarok felkelni",
    u"Pontosan akarok az irodába érkezni",
    u"három levelet akarok írni",
    u"le akarok menni",
    u"Nem akarok ebédelni",
    u"egy szendvicset akarok enni",
    u"egy kólát akarok inni",
    u"5 óráig akarok bent maradni",
    u"haza akarok menni",
    u"nem akarok otthon maradni",
    u"Telefonálni akarok",
    u"Együtt akarunk moziba menni",
};

// The numbers of the story's answers, written out as the learner may write
// them.
constexpr std::pair<QStringView, QStringView> numberWords[] = {
    {u"5", u"öt"},
};

// Makes the list exactly 12 entries long and writes every entry, index 0
// first, from the column.
void fill(QStringList& list, const Column& column)
{
    list.resize(sentenceCount);
    for (int i = 0; i < sentenceCount; ++i)
        list[i] = column[i].toString();
}

void put(QStringList& list, int index, const QString& text)
{
    if (list.size() < sentenceCount)
        list.resize(sentenceCount);
    list[index] = text;
}

} // namespace

void fillOpenerList(RewriteState& state) { fill(state.openerList, openers); }
void fillCloserList(RewriteState& state) { fill(state.closerList, closers); }
void kulcslista(RewriteState& state) { fill(state.answerList, answers); }
void kerdlista(RewriteState& state) { fill(state.promptList, prompts); }
void kerd2lista(RewriteState& state) { fill(state.plusPromptList, plusPrompts); }
void kulcs2lista(RewriteState& state) { fill(state.plusAnswerList, plusAnswers); }

QString storyPrompt(int index, bool firstPerson)
{
    if (index < 0 || index >= sentenceCount)
        return QString();
    return (firstPerson ? plusPrompts : prompts)[index].toString();
}

QString storyAnswer(int index, bool firstPerson)
{
    if (index < 0 || index >= sentenceCount)
        return QString();
    return (firstPerson ? plusAnswers : answers)[index].toString();
}

QString storyCloser(int index, bool firstPerson)
{
    if (index < 0 || index >= sentenceCount)
        return QString();
    // "to her friend" becomes "to my friend".
    return firstPerson && index == 10 ? QStringLiteral("a barátnőmnek.") : closers[index].toString();
}

QStringList acceptedAnswers(const QString& answer)
{
    QStringList accepted{answer};
    QStringList words = answer.split(QLatin1Char(' '));
    bool written = false;
    for (QString& word : words) {
        for (const auto& [digits, inWords] : numberWords) {
            if (word == digits) {
                word = inWords.toString();
                written = true;
            }
        }
    }
    if (written)
        accepted.append(words.join(QLatin1Char(' ')));
    return accepted;
}

void applyFirstPersonReplacements(RewriteState& state)
{
    // "Ma reggel Edit" loses the name.
    put(state.openerList, 0, QStringLiteral("Ma reggel"));
    put(state.closerList, 10, storyCloser(10, true));
}

bool answerBeginsSentence(int index)
{
    if (index < 0 || index >= sentenceCount)
        return false;
    return openers[index].isEmpty();
}

QString storyLine(const QString& opener, const QString& answer, const QString& closer)
{
    QString line = opener + QLatin1Char(' ') + answer;
    if (closer != QLatin1String(".") && closer != QLatin1String(","))
        line += QLatin1Char(' ');
    line += closer;
    return line;
}

Collapsed sp(const QString& text, const QString& search)
{
    Collapsed result{text, -1};
    // Replacing an empty text or a lone blank by a blank would find it again
    // for ever, and would change nothing anyway.
    if (search.isEmpty() || search == QLatin1String(" "))
        return result;
    // Every pass either shortens the text (a longer search) or removes one
    // occurrence of a character other than the blank, so the loop ends.
    for (qsizetype at = result.text.indexOf(search); at >= 0; at = result.text.indexOf(search)) {
        result.text.replace(at, search.size(), QLatin1Char(' '));
        result.caret = int(at + 1);
    }
    return result;
}

Capitalised upperFirst(const QString& text)
{
    Capitalised result{trimBlanks(text), false};
    if (result.text.isEmpty())
        return result;
    // The first character, kept whole when it lies outside the basic plane.
    const qsizetype length =
        (result.text.size() > 1 && result.text.at(0).isHighSurrogate() && result.text.at(1).isLowSurrogate())
            ? 2
            : 1;
    const QString first = result.text.left(length);
    const QString upper = first.toUpper();
    result.changed = first != upper;
    result.text.replace(0, length, upper);
    return result;
}

} // namespace brelo::rewrite
