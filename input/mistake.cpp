/*
 * Names how a wrong answer differs from what was accepted. The answer is first tied to one form,
 * the one with the smallest edit distance, and is then tested against that form alone, from the
 * special kinds of difference to the general ones. The first test that holds decides the text.
 */
#include "input/mistake.h"

#include <algorithm>
#include <vector>

namespace brelo {

QString withoutAccents(const QString& text)
{
    // Form D splits a letter such as ő into o and a combining mark, which the loop drops; capitals
    // stay capitals.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString bare;
    bare.reserve(decomposed.size());
    for (QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            bare.append(c);
    }
    return bare;
}

int editDistance(const QString& a, const QString& b)
{
    // Two rows of the distance table are enough, since a cell needs only the row above and its
    // left neighbour. The first row holds the cost of inserting j characters.
    std::vector<int> previous(std::size_t(b.size()) + 1);
    std::vector<int> current(previous.size());
    for (std::size_t j = 0; j < previous.size(); ++j)
        previous[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int substitution = previous[std::size_t(j - 1)] + (a.at(i - 1) == b.at(j - 1) ? 0 : 1);
            current[std::size_t(j)] =
                std::min({previous[std::size_t(j)] + 1, current[std::size_t(j - 1)] + 1, substitution});
        }
        // After the swap the finished row is in previous, so the result is read there, also when a
        // is empty and the loop does not run.
        std::swap(previous, current);
    }
    return previous.back();
}

QString closestForm(const QString& answer, const QStringList& accepted)
{
    QString nearest;
    int best = -1;
    for (const QString& form : accepted) {
        const int distance = editDistance(answer, form);
        // The strict comparison keeps the earlier form on a tie; -1 means that nothing has been
        // measured yet.
        if (best < 0 || distance < best) {
            best = distance;
            nearest = form;
        }
    }
    return nearest;
}

QString mistakeKind(const QString& answer, const QStringList& accepted)
{
    const QString form = closestForm(answer, accepted);
    const QString blank = QStringLiteral(" ");
    if (!form.isEmpty() && answer != form) {
        // This has to come before the distance test: "kor" against "kör" is also one substitution
        // away and would be called a wrong letter. Two kinds at once, as in "Szek" against "szék",
        // match none of the tests and end at the general text.
        if (withoutAccents(answer) == withoutAccents(form))
            return QStringLiteral("Only the accents differ");
        if (answer.toLower() == form.toLower())
            return QStringLiteral("Only capital and small letters differ");
        if (QString(answer).remove(blank) == QString(form).remove(blank))
            return QStringLiteral("Only the blanks differ");
        if (editDistance(answer, form) == 1) {
            if (answer.size() < form.size())
                return QStringLiteral("One letter is missing");
            if (answer.size() > form.size())
                return QStringLiteral("One letter too many");
            return QStringLiteral("One letter is wrong");
        }
    }
    return QStringLiteral("Check the word again");
}

} // namespace brelo
