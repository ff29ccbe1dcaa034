/*
 * Turns typed characters into Hungarian letters through one fixed table and prepares whole answers
 * for comparison. The mapping looks at one character at a time and knows nothing of its
 * neighbours; the preparation trims first and composes afterwards.
 */
#include "input/hungariankey.h"

namespace brelo {

namespace {
struct Substitution {
    char16_t typed;
    char16_t letter;
};

// Each typed character stands in one row, so the order of the rows does not affect the result.
// characterChart spells out the small letters by hand and has to be changed together with this
// table.
constexpr Substitution substitutions[] = {
    {u'\'', u'\u00E1'}, // á
    {u';', u'\u00E9'},  // é
    {u'`', u'\u00ED'},  // í
    {u'=', u'\u00F3'},  // ó
    {u'0', u'\u00F6'},  // ö
    {u'[', u'\u0151'},  // ő
    {u']', u'\u00FA'},  // ú
    {u'-', u'\u00FC'},  // ü
    {u'\\', u'\u0171'}, // ű
    {u'"', u'\u00C1'},  // Á
    {u':', u'\u00C9'},  // É
    {u'~', u'\u00CD'},  // Í
    {u'+', u'\u00D3'},  // Ó
    {u')', u'\u00D6'},  // Ö
    {u'{', u'\u0150'},  // Ő
    {u'}', u'\u00DA'},  // Ú
    {u'_', u'\u00DC'},  // Ü
    {u'|', u'\u0170'},  // Ű
};
} // namespace

QChar hungarianKey(QChar typed)
{
    for (const Substitution& row : substitutions) {
        if (typed.unicode() == row.typed)
            return QChar(row.letter);
    }
    return typed;
}

QString characterChart()
{
    return QStringLiteral("\u00E1  ( ' );  \u00E9 ( ; );  \u00ED ( ` );  \u00F3 ( = );  \u00F6 ( 0 );  "
                          "\u0151 ( [ );  \u00FA ( ] );  \u00FC ( - );  \u0171 ( \\ )");
}

QString trimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // The bound first < last covers a text of blanks only: with three blanks first reaches 3, the
    // second loop does not run and the result is empty.
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

QString answerText(const QString& typed)
{
    return trimBlanks(typed).normalized(QString::NormalizationForm_C);
}

} // namespace brelo
