/*
 * Holds each verb of the drill beside its infinitive and hands out either by index. Both getters
 * read the same row, so a verb is always answered with the infinitive written next to it. The
 * index is what identifies a verb: its gloss is paired with it by the same number, so moving a row
 * here means moving the gloss as well.
 */
#include "wordform/verbs.h"

#include <QStringView>

namespace brelo::wordform {

namespace {

// The infinitive is stored whole because no single rule on the letters gives it: lakik loses -ik
// and becomes lakni, tanít takes a vowel in tanítani, and megy, van and fekszik change to menni,
// lenni and feküdni.
struct VerbEntry {
    const char16_t* verb;
    const char16_t* infinitive;
};

// Every verb with its infinitive, in index order. "olvas" stands twice
// (28 and 40), as two separate items.
constexpr VerbEntry verbTable[verbCount] = {
    {u"tanul", u"tanulni"}, // 0
    {u"dolgozik", u"dolgozni"}, // 1
    {u"készít", u"készíteni"}, // 2
    {u"főz", u"főzni"}, // 3
    {u"befejeződik", u"befejeződni"}, // 4
    {u"megy", u"menni"}, // 5
    {u"jön", u"jönni"}, // 6
    {u"dohányzik", u"dohányozni"}, // 7
    {u"van", u"lenni"}, // 8
    {u"tanít", u"tanítani"}, // 9
    {u"ír", u"írni"}, // 10
    {u"eszik", u"enni"}, // 11
    {u"vesz", u"venni"}, // 12
    {u"iszik", u"inni"}, // 13
    {u"segít", u"segíteni"}, // 14
    {u"működik", u"működni"}, // 15
    {u"lakik", u"lakni"}, // 16
    {u"találkozik", u"találkozni"}, // 17
    {u"áll", u"állni"}, // 18
    {u"beszél", u"beszélni"}, // 19
    {u"örül", u"örülni"}, // 20
    {u"pihen", u"pihenni"}, // 21
    {u"sétál", u"sétálni"}, // 22
    {u"siet", u"sietni"}, // 23
    {u"ül", u"ülni"}, // 24
    {u"vár", u"várni"}, // 25
    {u"fizet", u"fizetni"}, // 26
    {u"kér", u"kérni"}, // 27
    {u"olvas", u"olvasni"}, // 28
    {u"parancsol", u"parancsolni"}, // 29
    {u"kerül", u"kerülni"}, // 30
    {u"keres", u"keresni"}, // 31
    {u"bérel", u"bérelni"}, // 32
    {u"beszélget", u"beszélgetni"}, // 33
    {u"csinál", u"csinálni"}, // 34
    {u"gépel", u"gépelni"}, // 35
    {u"hallgat", u"hallgatni"}, // 36
    {u"mos", u"mosni"}, // 37
    {u"mosogat", u"mosogatni"}, // 38
    {u"néz", u"nézni"}, // 39
    {u"olvas", u"olvasni"}, // 40
    {u"táncol", u"táncolni"}, // 41
    {u"ebédel", u"ebédelni"}, // 42
    {u"jár", u"járni"}, // 43
    {u"nyílik", u"nyílni"}, // 44
    {u"reggelizik", u"reggelizni"}, // 45
    {u"tetszik", u"tetszeni"}, // 46
    {u"utazik", u"utazni"}, // 47
    {u"vacsorázik", u"vacsorázni"}, // 48
    {u"érkezik", u"érkezni"}, // 49
    {u"felszáll", u"felszállni"}, // 50
    {u"indul", u"indulni"}, // 51
    {u"lép", u"lépni"}, // 52
    {u"telefonál", u"telefonálni"}, // 53
    {u"kezdődik", u"kezdődni"}, // 54
    {u"küld", u"küldeni"}, // 55
    {u"mutat", u"mutatni"}, // 56
    {u"visz", u"vinni"}, // 57
    {u"akar", u"akarni"}, // 58
    {u"befordul", u"befordulni"}, // 59
    {u"csenget", u"csengetni"}, // 60
    {u"fáj", u"fájni"}, // 61
    {u"fekszik", u"feküdni"}, // 62
    {u"felkel", u"felkelni"}, // 63
    {u"futballozik", u"futballozni"}, // 64
    {u"gitározik", u"gitározni"}, // 65
    {u"kirándul", u"kirándulni"}, // 66
    {u"köhög", u"köhögni"}, // 67
    {u"marad", u"maradni"}, // 68
    {u"nyit", u"nyitni"}, // 69
    {u"szédül", u"szédülni"}, // 70
    {u"szeret", u"szeretni"}, // 71
    {u"tud", u"tudni"}, // 72
    {u"úszik", u"úszni"}, // 73
};

// Both getters ask this before they touch the table, as reading outside a plain array is
// undefined. Negative numbers are refused too, so -1 can stand for no verb and gives an empty
// string.
bool inRange(int index)
{
    return index >= 0 && index < verbCount;
}

} // namespace

QString verb(int index)
{
    return inRange(index) ? QStringView(verbTable[index].verb).toString() : QString();
}

// Takes the index and not the word, as olvas is at both 28 and 40. Every row has an infinitive, so
// an empty result means that the index is outside the table.
QString infinitive(int index)
{
    return inRange(index) ? QStringView(verbTable[index].infinitive).toString() : QString();
}

} // namespace brelo::wordform
