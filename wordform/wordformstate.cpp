/*
 * Fills the drill's word lists, picks the next item and builds the expected answer, all by
 * changing one WordFormState that the functions share. For a noun, itemIndex and person must be
 * set first; csere then derives the stem and suffixes, and alap1 joins them. An empty string in a
 * list or pool marks an entry as used up, so entries keep their positions and indices stay valid.
 */
#include "wordform/wordformstate.h"

#include <algorithm>

namespace brelo::wordform {

void fnlista(WordFormState& state)
{
    state.nounList.resize(nounCount);
    for (int i = 0; i < nounCount; ++i)
        state.nounList[i] = noun(i);
}

void igelista(WordFormState& state)
{
    state.verbList.resize(verbCount);
    for (int i = 0; i < verbCount; ++i)
        state.verbList[i] = verb(i);
}

void inflista(WordFormState& state)
{
    state.infinitiveList.resize(verbCount);
    for (int i = 0; i < verbCount; ++i)
        state.infinitiveList[i] = infinitive(i);
}

void csere(WordFormState& state)
{
    // Resets the stem from the list before tars may replace it; with tars alone, a changed stem
    // from an earlier person could remain.
    state.stem = lengthened(state.nounList.value(state.itemIndex));
    tars(state);
}

void tars(WordFormState& state)
{
    const Suffixes triple = suffixes(state.itemIndex);
    state.suffix1 = triple.person1;
    state.suffix2 = triple.person2;
    state.suffix3 = triple.person3;
    const QString changed = changedStem(state.itemIndex, state.person);
    if (!changed.isEmpty())
        state.stem = changed;
}

void alap1(WordFormState& state)
{
    const Suffixes triple{state.suffix1, state.suffix2, state.suffix3};
    state.chosenSuffix = triple.forPerson(state.person);
    state.expectedAnswer = state.stem + state.chosenSuffix;
}

bool isPracticeItem(const PracticeItem& item, bool nouns)
{
    if (nouns)
        return item.index >= 0 && item.index < nounCount && item.person >= 1 && item.person <= 3;
    return item.index >= 0 && item.index < verbCount && item.person == 0;
}

int drawEntry(const QStringList& pool, int lo, int hi, brelo::RandomSource& random, long long* attempts)
{
    lo = std::max(lo, 0);
    hi = std::min(hi, int(pool.size()) - 1);
    const auto left = [&](int entry) { return !pool.at(entry).isEmpty(); };
    bool any = false;
    for (int entry = lo; entry <= hi && !any; ++entry)
        any = left(entry);
    if (!any)
        return -1;
    // Computed in long long, so a wide range cannot overflow int.
    const long long limit = 64LL * (hi - lo + 1);
    int drawn = lo;
    for (long long n = 0; n < limit; ++n) {
        drawn = random.between(lo, hi);
        ++*attempts;
        if (left(drawn))
            return drawn;
    }
    for (int step = 1;; ++step) {
        // Wraps within lo..hi: with lo 2, hi 5 and drawn 4, the entries tried are 5, 2, 3. The
        // loop ends because the scan above found a non-empty entry.
        const int entry = lo + (drawn - lo + step) % (hi - lo + 1);
        if (left(entry))
            return entry;
    }
}

int fillPracticePool(WordFormState& state, bool nouns)
{
    // Pool entry i must stay the word of practiceItems[i], since takePracticeEntry uses the same
    // index for both.
    state.practicePool.clear();
    for (const PracticeItem& item : state.practiceItems)
        state.practicePool.append(nouns ? noun(item.index) : verb(item.index));
    return int(state.practicePool.size());
}

void takePracticeEntry(WordFormState& state, int entry, bool nouns)
{
    state.practiceEntry = entry;
    // An entry out of range yields a default item, index 0 and person 0.
    const PracticeItem item = state.practiceItems.value(entry);
    state.itemIndex = item.index;
    if (nouns)
        state.person = item.person;
}

int nextPracticeEntry(const WordFormState& state, int entry)
{
    const qsizetype size = state.practicePool.size();
    for (qsizetype step = 1; step <= size; ++step) {
        // The second modulo keeps a negative entry in range: entry -3 with size 5 starts at 3. The
        // last step tests entry itself, so a sole remaining item follows itself.
        const qsizetype candidate = ((entry + step) % size + size) % size;
        if (!state.practicePool.at(candidate).isEmpty())
            return int(candidate);
    }
    return -1;
}

void szem(WordFormState& state, brelo::RandomSource& random, int r, int s)
{
    state.person = random.between(r, s);
}

} // namespace brelo::wordform
