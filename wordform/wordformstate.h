#pragma once

#include <QString>
#include <QStringList>

#include "kit/randomsource.h"
#include "wordform/nouns.h"
#include "wordform/verbs.h"

namespace brelo::wordform {

// One item of a practice run: a noun with its own person, or a verb
// (person 0).
struct PracticeItem {
    int index = 0;
    int person = 0;
};

// Variables of the word-form drill window. The window holds a reference to
// one instance that outlives each opening, so the values stay while the
// window is closed.
struct WordFormState {
    int itemIndex = 0, removedCount = 0, targetCount = 0, plusMode = 0, person = 1, missFlag = 0;
    QString expectedAnswer, givenAnswer;
    QStringList nounList = QStringList(nounCount); // empty strings until the first fill
    QStringList verbList = QStringList(verbCount), infinitiveList = QStringList(verbCount);
    QString stem, suffix1, suffix2, suffix3, chosenSuffix; // builder state of the current noun

    // A practice run draws from its own pool: one entry per practice item,
    // the item's word, emptied when the item leaves the pool. Empty items:
    // no practice run.
    QList<PracticeItem> practiceItems;
    QStringList practicePool;
    int practiceEntry = 0; // the pool entry of the current item
    // A review run is a practice run that plays its pool in order, most
    // overdue item first, instead of at random.
    bool reviewing = false;
    // A practice run of the items that exercise one rule of the lesson: the
    // rule's name; empty for any other run.
    QString practisedRule;
};

// Whether a practice item is one the drill has: a noun of the table with a
// person from 1 to 3, or a verb of the list. A learning record may name
// others (written by a later version, or damaged); they are never drawn.
bool isPracticeItem(const PracticeItem& item, bool nouns);

// Writes the word of every practice item into practicePool (nouns or verbs),
// restoring entries a previous run emptied; returns the pool's size.
int fillPracticePool(WordFormState& state, bool nouns);

// The draw of the next item: an entry of `pool` from lo to hi at random,
// drawn again while it hits an emptied entry; `attempts` counts the draws.
// -1 when every entry from lo to hi is empty. The draw always ends: after
// 64 draws per entry in a row that all hit emptied entries (with any entry
// left, a chance below one in 10^27), the first entry left after the last
// one drawn is taken.
int drawEntry(const QStringList& pool, int lo, int hi, brelo::RandomSource& random, long long* attempts);

// The practice item of pool entry `entry` becomes the current item: its
// index goes to itemIndex and, for a noun, its person to person.
void takePracticeEntry(WordFormState& state, int entry, bool nouns);

// The first entry after `entry` still in the practice pool, going round to
// the beginning (so that an item missed comes back after the others); -1
// when the pool is empty.
int nextPracticeEntry(const WordFormState& state, int entry);

// Writes all 155 nouns into nounList, restoring entries the drill emptied.
void fnlista(WordFormState& state);

// Writes all 74 verbs into verbList.
void igelista(WordFormState& state);

// Writes all 74 infinitives into infinitiveList.
void inflista(WordFormState& state);

// stem := nounList[itemIndex] with its final vowel lengthened; then tars.
void csere(WordFormState& state);

// The suffixes of itemIndex's class, and the stem change of itemIndex for
// person where the noun has one.
void tars(WordFormState& state);

// chosenSuffix := the suffix of person; expectedAnswer := stem + chosenSuffix.
// Showing the person's picture is left to the window.
void alap1(WordFormState& state);

// person := a random integer from r to s.
void szem(WordFormState& state, brelo::RandomSource& random, int r, int s);

} // namespace brelo::wordform
