/*
 * Builds Hungarian possessive forms from constant tables keyed by a noun's index. The index
 * selects a class, the class a triple of suffixes, and the person one of the three; the stem comes
 * from the table of changes or, failing that, from lengthening the final vowel. buildPossessive
 * joins stem and suffix, and acceptedForms adds a second form for a few nouns. The tables are tied
 * together by the index alone, so a noun inserted in the middle shifts the numbers of all later
 * nouns in the other tables too.
 */
#include "wordform/nouns.h"

#include <QStringView>

namespace brelo::wordform {

namespace {

// The nouns in index order. Three stand twice, as items of their own:
// "cím" (30, 108), "üveg" (42, 110) and "utca" (57, 148).
constexpr const char16_t* nounTable[nounCount] = {
    u"ablak", u"arc", u"asztal", u"baj", u"bútor", // 0
    u"foglalkozás", u"garázs", u"gyomor", u"kulcs", u"lakás", // 5
    u"orvos", u"templom", u"torok", u"bank", u"fiók", // 10
    u"fotel", u"kar", u"nadrág", u"pad", u"program", // 15
    u"telefon", u"ágy", u"étvágy", u"has", u"hát", // 20
    u"kanál", u"láb", u"pohár", u"toll", u"híd", // 25
    u"cím", u"erkély", u"fej", u"fül", u"név", // 30
    u"ing", u"kés", u"kéz", u"könyv", u"levél", // 35
    u"szék", u"szem", u"üveg", u"vendég", u"kert", // 40
    u"evőeszköz", u"tükör", u"autó", u"ajtó", u"cipő", // 45
    u"idő", u"barátnő", u"tanárnő", u"előszoba", u"óra", // 50
    u"szoba", u"tea", u"utca", u"villa", u"tanár", // 55
    u"lány", u"doboz", u"blúz", u"villamos", u"gondolat", // 60
    u"fogas", u"város", u"fogorvos", u"íróasztal", u"szórakozás", // 65
    u"dolog", u"diák", u"bár", u"boríték", u"forint", // 70
    u"bolt", u"kabát", u"kalap", u"park", u"tányér", // 75
    u"újság", u"virág", u"nap", u"barát", u"ház", // 80
    u"könyvtár", u"gyár", u"vár", u"színház", u"út", // 85
    u"fürdőkád", u"szekrény", u"étterem", u"egyetem", u"kép", // 90
    u"bélyeg", u"kerület", u"tej", u"szendvics", u"tér", // 95
    u"terem", u"pulóver", u"víz", u"gáztűzhely", u"mosógép", // 100
    u"szőnyeg", u"lemez", u"meglepetés", u"cím", u"síléc", // 105
    u"üveg", u"lift", u"föld", u"ebéd", u"gyümölcs", // 110
    u"sofőr", u"bőrönd", u"folyó", u"parkoló", u"taxi", // 115
    u"kávé", u"televízió", u"kanapé", u"mosdó", u"nappali", // 120
    u"rádió", u"igazgató", u"hajó", u"kiadó", u"lépcső", // 125
    u"étkező", u"ebédlő", u"büfé", u"tévé", u"vécé", // 130
    u"szerkesztő", u"titkárnő", u"bicikli", u"szálloda", u"lámpa", // 135
    u"táska", u"ceruza", u"cigaretta", u"gyufa", u"iroda", // 140
    u"kóla", u"magyaróra", u"pogácsa", u"utca", u"ruha", // 145
    u"szoknya", u"anya", u"lecke", u"zsemle", u"zene", // 150
};

// Classes 1 to 8 form pairs that differ only in the j of person 3, as a and ja in 1 and 2. Classes
// 9 and 10 have no linking vowel in persons 1 and 2, as their nouns end in a vowel.
struct SuffixTriple {
    const char16_t* person1;
    const char16_t* person2;
    const char16_t* person3;
};

// The suffixes of classes 1 to 10.
constexpr SuffixTriple classTable[10] = {
    {u"om", u"od", u"a"},  // 1
    {u"om", u"od", u"ja"}, // 2
    {u"am", u"ad", u"a"},  // 3
    {u"am", u"ad", u"ja"}, // 4
    {u"em", u"ed", u"e"},  // 5
    {u"em", u"ed", u"je"}, // 6
    {u"öm", u"öd", u"e"},  // 7
    {u"öm", u"öd", u"je"}, // 8
    {u"m", u"d", u"ja"},   // 9
    {u"m", u"d", u"je"},   // 10
};

struct ClassRange {
    int first, last, suffixClass;
};

// Which indices belong to which class; together the ranges cover 0 to 154
// once each.
constexpr ClassRange classRanges[] = {
    {0, 12, 1},    {59, 70, 1},
    {13, 20, 2},   {71, 83, 2},
    {21, 28, 3},   {84, 88, 3},
    {29, 29, 4},   {89, 90, 4},
    {30, 43, 5},   {91, 110, 5},
    {44, 44, 6},   {111, 113, 6},
    {45, 46, 7},   {114, 114, 7},
    {115, 116, 8},
    {47, 48, 9},   {53, 58, 9},   {117, 128, 9}, {138, 151, 9},
    {49, 52, 10},  {129, 137, 10}, {152, 154, 10},
};

// These stems are final: the vowel lengthening is not applied to them, so a long vowel must be
// written out. That is why anya needs anyá for anyám and anyád, beside any for anyja, and why ajta
// stays short in ajtaja.
struct StemChange {
    int index;
    const char16_t* persons12;
    const char16_t* person3;
};

// Nouns whose stem is not the lengthened dictionary form. No index stands
// twice.
constexpr StemChange stemChanges[] = {
    {7, u"gyomr", u"gyomr"},     // gyomor
    {12, u"tork", u"tork"},      // torok
    {25, u"kanal", u"kanal"},    // kanál
    {27, u"pohar", u"pohar"},    // pohár
    {29, u"hid", u"híd"},        // híd
    {34, u"nev", u"nev"},        // név
    {37, u"kez", u"kez"},        // kéz
    {39, u"level", u"level"},    // levél
    {46, u"tükr", u"tükr"},      // tükör
    {48, u"ajtó", u"ajta"},      // ajtó
    {50, u"idő", u"ide"},        // idő
    {70, u"dolg", u"dolg"},      // dolog
    {89, u"ut", u"út"},          // út
    {92, u"étterm", u"étterm"},  // étterem
    {99, u"ter", u"ter"},        // tér
    {100, u"term", u"term"},     // terem
    {102, u"viz", u"viz"},       // víz
    {151, u"anyá", u"any"},      // anya
};

struct Alternative {
    int index, person;
    const char16_t* first;  // the form the builder makes
    const char16_t* second; // also accepted
};

// The first form is returned as it stands, without a call to the builder, so it has to be kept
// equal to the built one when a class or stem changes: fotel is in class 2, which gives fotelom,
// fotelod and fotelja.
constexpr Alternative alternatives[] = {
    {15, 1, u"fotelom", u"fotelem"},
    {15, 2, u"fotelod", u"foteled"},
    {15, 3, u"fotelja", u"fotelje"},
    {48, 3, u"ajtaja", u"ajtója"}, // both forms are standard Hungarian
    {81, 3, u"virágja", u"virága"},
    {101, 3, u"pulóvere", u"pulóverje"},
};

// The nouns that are compounds of two words, cut into them. In a compound
// the last part decides the vowels of the endings (mosó + gép → mosógépem),
// whatever the vowels of the first part. "étvágy" and "étterem" are left
// out: their first part is no longer a word of its own.
struct Compound {
    int index;
    const char16_t* first;
    const char16_t* last;
};

constexpr Compound compounds[] = {
    {45, u"evő", u"eszköz"},    // evőeszköz
    {51, u"barát", u"nő"},      // barátnő
    {52, u"tanár", u"nő"},      // tanárnő
    {53, u"elő", u"szoba"},     // előszoba
    {67, u"fog", u"orvos"},     // fogorvos
    {68, u"író", u"asztal"},    // íróasztal
    {85, u"könyv", u"tár"},     // könyvtár
    {88, u"szín", u"ház"},      // színház
    {90, u"fürdő", u"kád"},     // fürdőkád
    {103, u"gáz", u"tűzhely"},  // gáztűzhely
    {104, u"mosó", u"gép"},     // mosógép
    {109, u"sí", u"léc"},       // síléc
    {136, u"titkár", u"nő"},    // titkárnő
    {146, u"magyar", u"óra"},   // magyaróra
};

bool inRange(int index)
{
    return index >= 0 && index < nounCount;
}

QString text(const char16_t* chars)
{
    return QStringView(chars).toString();
}

} // namespace

QString noun(int index)
{
    return inRange(index) ? text(nounTable[index]) : QString();
}

QString possessor(int person)
{
    switch (person) {
    case 1:
        return QStringLiteral("my");
    case 2:
        return QStringLiteral("your");
    // Every number but 1 and 2 ends here, so this text does not show that person was valid, unlike
    // forPerson, which answers an unknown person with an empty string.
    default:
        return QStringLiteral("his or her");
    }
}

int suffixClass(int index)
{
    for (const ClassRange& range : classRanges) {
        if (index >= range.first && index <= range.last)
            return range.suffixClass;
    }
    return 0;
}

QString Suffixes::forPerson(int person) const
{
    switch (person) {
    case 1:
        return person1;
    case 2:
        return person2;
    case 3:
        return person3;
    default:
        return QString();
    }
}

Suffixes suffixes(int index)
{
    const int number = suffixClass(index);
    // Class 0 has to leave here, since the subtraction below would turn it into index -1. For
    // tükör (46) the class is 7, so row 6 gives öm, öd and e.
    if (number == 0)
        return {};
    const SuffixTriple& triple = classTable[number - 1];
    return {text(triple.person1), text(triple.person2), text(triple.person3)};
}

// Looks at the last letter alone: táska becomes táská, ready for táskám, while kávé already ends
// in a long vowel and stays. An empty string passes through unchanged.
QString lengthened(const QString& noun)
{
    if (noun.endsWith(u'a'))
        return noun.chopped(1) + u'á';
    if (noun.endsWith(u'e'))
        return noun.chopped(1) + u'é';
    return noun;
}

QString changedStem(int index, int person)
{
    if (person < 1 || person > 3)
        return QString();
    for (const StemChange& change : stemChanges) {
        if (change.index == index)
            return text(person == 3 ? change.person3 : change.persons12);
    }
    return QString();
}

QString stemFor(int index, int person)
{
    // An empty string means that the table has no entry, so a stem in it may not be empty. dolog
    // (70) yields dolg, while zene (154) has no entry and becomes zené.
    const QString changed = changedStem(index, person);
    return changed.isEmpty() ? lengthened(noun(index)) : changed;
}

Possessive buildPossessive(int index, int person)
{
    const Suffixes triple = suffixes(index);
    Possessive form;
    form.stem = stemFor(index, person);
    form.suffix1 = triple.person1;
    form.suffix2 = triple.person2;
    form.suffix3 = triple.person3;
    form.chosenSuffix = triple.forPerson(person);
    // For dolog and person 1 this is dolg + om, dolgom. person has to be 1 to 3: another number
    // leaves chosenSuffix empty, and the answer is then the bare stem. An index outside the table
    // leaves all the strings empty.
    form.expectedAnswer = form.stem + form.chosenSuffix;
    return form;
}

// The form builder does not read these parts, as the class already settles the ending: mosógép
// (104) is in class 5, which gives mosógépem.
QStringList compoundParts(int index)
{
    for (const Compound& compound : compounds) {
        if (compound.index == index)
            return {text(compound.first), text(compound.last)};
    }
    return {};
}

QStringList acceptedForms(int index, int person)
{
    for (const Alternative& alternative : alternatives) {
        if (alternative.index == index && alternative.person == person)
            return {text(alternative.first), text(alternative.second)};
    }
    // With an index outside the table this is a list of one empty string, not an empty list, so
    // its size does not tell whether the noun exists.
    return {buildPossessive(index, person).expectedAnswer};
}

} // namespace brelo::wordform
