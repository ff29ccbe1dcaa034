#pragma once

#include <QString>
#include <QStringList>

namespace brelo {

// The letters of a text with their accents taken off: á → a, ő → o, Ű → U
// and so on; everything else stays.
QString withoutAccents(const QString& text);

// Number of single-character insertions, deletions and substitutions that
// turn one text into the other.
int editDistance(const QString& a, const QString& b);

// The accepted form nearest to an answer (the first of the nearest when
// several are as near); empty when nothing is accepted.
QString closestForm(const QString& answer, const QStringList& accepted);

// Names the kind of a wrong answer against the nearest accepted form,
// without giving the form away: "Only the accents differ", "Only capital and
// small letters differ", "Only the blanks differ", "One letter is missing",
// "One letter too many", "One letter is wrong", else "Check the word again".
QString mistakeKind(const QString& answer, const QStringList& accepted);

} // namespace brelo
