#include "wordform/glosses.h"

#include "wordform/nouns.h"
#include "wordform/verbs.h"

#include <QStringView>

namespace brelo::wordform {

namespace {

struct Gloss {
    const char16_t* word; // the word at the same index of the noun or verb table
    const char* english;
    const char* possessed = nullptr; // a noun's sense with a possessor, where it has another one
};

// Where a word has several everyday senses, the one that goes with the
// lesson's other words is taken, and the comment says why. Words that
// Hungarian-English dictionaries lack, compounds mostly, are glossed from
// their parts.
constexpr Gloss nounGlosses[nounCount] = {
    {u"ablak", "window"}, // 0
    {u"arc", "face"},
    {u"asztal", "table"}, // a desk is íróasztal (68)
    {u"baj", "trouble"},  // as in "Mi a baj?", what is the trouble
    {u"bútor", "furniture"},
    {u"foglalkozás", "occupation"}, // 5: as asked on a form, not a pastime
    {u"garázs", "garage"},
    {u"gyomor", "stomach"}, // the organ; the belly is has (23)
    {u"kulcs", "key"},
    {u"lakás", "flat"},
    {u"orvos", "doctor"}, // 10
    {u"templom", "church"},
    {u"torok", "throat"},
    {u"bank", "bank"},
    {u"fiók", "drawer"},
    {u"fotel", "armchair"}, // 15: the same as karosszék
    {u"kar", "arm"},
    {u"nadrág", "trousers"},
    {u"pad", "bench"},
    {u"program", "programme"}, // plans, or a programme on the radio or television
    {u"telefon", "telephone"}, // 20
    {u"ágy", "bed"},
    {u"étvágy", "appetite"},
    {u"has", "belly"},
    {u"hát", "back"}, // the part of the body
    {u"kanál", "spoon"}, // 25
    {u"láb", "leg"}, // the whole limb; the word covers the foot too
    {u"pohár", "glass"}, // the drinking glass; üveg (42) is the bottle
    {u"toll", "pen"}, // beside ceruza, not the feather
    {u"híd", "bridge"},
    {u"cím", "address"}, // 30: beside levél, boríték and bélyeg, not a title
    {u"erkély", "balcony"},
    {u"fej", "head"},
    {u"fül", "ear"},
    {u"név", "name"},
    {u"ing", "shirt"}, // 35
    {u"kés", "knife"},
    {u"kéz", "hand"},
    {u"könyv", "book"},
    {u"levél", "letter"}, // beside boríték and bélyeg, not a leaf
    {u"szék", "chair"}, // 40
    {u"szem", "eye"},
    {u"üveg", "bottle"}, // the material glass too; the drinking glass is pohár (27)
    {u"vendég", "guest"},
    {u"kert", "garden"},
    {u"evőeszköz", "cutlery"}, // 45
    {u"tükör", "mirror"},
    {u"autó", "car"},
    {u"ajtó", "door"},
    {u"cipő", "shoes"}, // the pair, as síléc (109)
    {u"idő", "time"}, // 50: also the weather
    {u"barátnő", "female friend"}, // Edit's friend in the story, not a sweetheart; a friend is barát (83)
    {u"tanárnő", "female teacher"}, // tanár "teacher" and nő "woman"
    {u"előszoba", "entrance hall"}, // the hall of a flat; a large hall is terem (100)
    {u"óra", "watch"}, // the one a person wears; also clock, hour and lesson
    {u"szoba", "room"}, // 55
    {u"tea", "tea"},
    {u"utca", "street"},
    {u"villa", "fork"}, // beside kés and kanál, not a villa
    {u"tanár", "teacher"},
    {u"lány", "girl", "daughter"}, // 60: with a possessor a daughter
    {u"doboz", "box"},
    {u"blúz", "blouse"},
    {u"villamos", "tram"},
    {u"gondolat", "thought"},
    {u"fogas", "coat rack"}, // 65
    {u"város", "town"},
    {u"fogorvos", "dentist"},
    {u"íróasztal", "desk"},
    {u"szórakozás", "pastime"}, // what one does for fun
    {u"dolog", "thing"}, // 70
    {u"diák", "student"},
    {u"bár", "bar"}, // the place to drink; also the conjunction "although"
    {u"boríték", "envelope"},
    {u"forint", "forint"}, // the Hungarian money, called so in English
    {u"bolt", "shop"}, // 75
    {u"kabát", "coat"},
    {u"kalap", "hat"},
    {u"park", "park"},
    {u"tányér", "plate"},
    {u"újság", "newspaper"}, // 80
    {u"virág", "flower"},
    {u"nap", "day"}, // also the sun
    {u"barát", "friend"},
    {u"ház", "house"},
    {u"könyvtár", "library"}, // 85: könyv "book" and tár "store", as in kölcsönkönyvtár, lending library
    {u"gyár", "factory"},
    {u"vár", "castle"},
    {u"színház", "theatre"},
    {u"út", "way"}, // the road and the journey
    {u"fürdőkád", "bathtub"}, // 90
    {u"szekrény", "cupboard"}, // a wardrobe too
    {u"étterem", "restaurant"},
    {u"egyetem", "university"},
    {u"kép", "picture"},
    {u"bélyeg", "stamp"}, // 95
    {u"kerület", "district"}, // a district of a city
    {u"tej", "milk"},
    {u"szendvics", "sandwich"},
    {u"tér", "square"}, // the place in town, not space
    {u"terem", "hall"}, // 100: a large room, as a concert hall
    {u"pulóver", "sweater"},
    {u"víz", "water"},
    {u"gáztűzhely", "gas cooker"}, // gáz "gas" and tűzhely "cooker, stove"
    {u"mosógép", "washing machine"},
    {u"szőnyeg", "carpet"}, // 105
    {u"lemez", "record"}, // the music record, beside zene
    {u"meglepetés", "surprise"},
    {u"cím", "address"},
    {u"síléc", "skis"}, // like szemüveg "glasses", a pair
    {u"üveg", "bottle"}, // 110
    {u"lift", "lift"},
    {u"föld", "land"}, // with a possessor, a piece of land; also the earth and the ground
    {u"ebéd", "lunch"},
    {u"gyümölcs", "fruit"},
    {u"sofőr", "driver"}, // 115
    {u"bőrönd", "suitcase"},
    {u"folyó", "river"},
    {u"parkoló", "car park"}, // the place to park
    {u"taxi", "taxi"},
    {u"kávé", "coffee"}, // 120
    {u"televízió", "television"}, // the full word; tévé (133) is the everyday short one, "TV"
    {u"kanapé", "sofa"},
    {u"mosdó", "washbasin"}, // the basin of a bathroom, also a washroom; the toilet is vécé (134)
    {u"nappali", "living room"},
    {u"rádió", "radio"}, // 125
    {u"igazgató", "director"}, // of a firm, beside titkárnő and szerkesztő
    {u"hajó", "ship"},
    {u"kiadó", "publisher"}, // beside szerkesztő; in an advertisement also "for rent"
    {u"lépcső", "stairs"},
    {u"étkező", "dining area"}, // 130: the eating place of a flat, from étkezik "to take a meal"; ebédlő (131) is the room
    {u"ebédlő", "dining room"}, // from ebéd "lunch"
    {u"büfé", "snack bar"},
    {u"tévé", "TV"}, // short for televízió (121)
    {u"vécé", "toilet"},
    {u"szerkesztő", "editor"}, // 135
    {u"titkárnő", "secretary"},
    {u"bicikli", "bicycle"},
    {u"szálloda", "hotel"},
    {u"lámpa", "lamp"},
    {u"táska", "bag"}, // 140
    {u"ceruza", "pencil"},
    {u"cigaretta", "cigarette"},
    {u"gyufa", "matches"}, // as one asks for them; a single one is a gyufaszál
    {u"iroda", "office"},
    {u"kóla", "cola"}, // 145
    {u"magyaróra", "Hungarian lesson"}, // magyar "Hungarian" and óra "lesson"
    {u"pogácsa", "savoury scone"}, // a small salted pastry, not a sweet cake
    {u"utca", "street"},
    {u"ruha", "dress"}, // beside blúz and szoknya; also clothes
    {u"szoknya", "skirt"}, // 150
    {u"anya", "mother"},
    {u"lecke", "lesson"}, // of the course book; also homework
    {u"zsemle", "bread roll"},
    {u"zene", "music"},
};

// Several Hungarian verbs share an English one; the glosses keep them apart.
constexpr Gloss verbGlosses[verbCount] = {
    {u"tanul", "to learn"}, // 0
    {u"dolgozik", "to work"},
    {u"készít", "to make"}, // as a meal or coffee; csinál (34) is to do
    {u"főz", "to cook"},
    {u"befejeződik", "to end"},
    {u"megy", "to go"}, // 5
    {u"jön", "to come"},
    {u"dohányzik", "to smoke"},
    {u"van", "to be"},
    {u"tanít", "to teach"},
    {u"ír", "to write"}, // 10
    {u"eszik", "to eat"},
    {u"vesz", "to buy"}, // in a shop; also to take
    {u"iszik", "to drink"},
    {u"segít", "to help"},
    {u"működik", "to work (of a machine)"}, // 15: to function; a person works with dolgozik (1)
    {u"lakik", "to live (somewhere)"}, // to have one's home; to be alive is él
    {u"találkozik", "to meet"},
    {u"áll", "to stand"},
    {u"beszél", "to speak"},
    {u"örül", "to be glad"}, // 20: as in "Örülök", I am glad
    {u"pihen", "to rest"},
    {u"sétál", "to take a walk"},
    {u"siet", "to hurry"},
    {u"ül", "to sit"},
    {u"vár", "to wait"}, // 25
    {u"fizet", "to pay"},
    {u"kér", "to ask for"},
    {u"olvas", "to read"},
    {u"parancsol", "to command"}, // the polite "Mit parancsol?" of a shop asks what one wishes
    {u"kerül", "to avoid"}, // 30: "to cost" only in "Mennyibe kerül?", how much does it cost
    {u"keres", "to look for"},
    {u"bérel", "to rent"},
    {u"beszélget", "to chat"},
    {u"csinál", "to do"},
    {u"gépel", "to type"}, // 35
    {u"hallgat", "to listen to"}, // music or the radio
    {u"mos", "to wash"},
    {u"mosogat", "to wash up"}, // the dishes
    {u"néz", "to look at"},
    {u"olvas", "to read"}, // 40
    {u"táncol", "to dance"},
    {u"ebédel", "to have lunch"},
    {u"jár", "to go regularly"}, // to school or to work; once, it is megy (5)
    {u"nyílik", "to open (of a door, a shop)"}, // a door or a shop opens; a person opens something with nyit (69)
    {u"reggelizik", "to have breakfast"}, // 45
    {u"tetszik", "to please"}, // what one likes pleases one
    {u"utazik", "to travel"},
    {u"vacsorázik", "to have dinner"}, // the evening meal
    {u"érkezik", "to arrive"},
    {u"felszáll", "to get on (a bus, a tram)"}, // 50: also to take off, of a plane
    {u"indul", "to set off"},
    {u"lép", "to step"},
    {u"telefonál", "to phone"},
    {u"kezdődik", "to begin"},
    {u"küld", "to send"}, // 55
    {u"mutat", "to show"},
    {u"visz", "to carry"}, // to take somewhere
    {u"akar", "to want"},
    {u"befordul", "to turn (into a street)"},
    {u"csenget", "to ring the bell"}, // 60
    {u"fáj", "to ache"},
    {u"fekszik", "to lie (in bed)"}, // to be lying; not telling a lie
    {u"felkel", "to get up"},
    {u"futballozik", "to play football"},
    {u"gitározik", "to play the guitar"}, // 65: gitár "guitar" and -zik, as in futballozik
    {u"kirándul", "to go on a trip"},
    {u"köhög", "to cough"},
    {u"marad", "to stay"},
    {u"nyit", "to open (something)"},
    {u"szédül", "to feel dizzy"}, // 70
    {u"szeret", "to love"}, // also to like; tetszik (46) is to please
    {u"tud", "to know"}, // also to be able to
    {u"úszik", "to swim"},
};

// The gloss of entry `index` when it belongs to `word`, the word at that
// index of its table; empty otherwise, so that a gloss can never be shown
// for another word than its own.
QString glossFor(const Gloss& entry, const QString& word)
{
    if (word.isEmpty() || QStringView(entry.word) != word)
        return QString();
    return QString::fromLatin1(entry.english);
}

QString withGloss(const QString& word, const QString& gloss)
{
    if (gloss.isEmpty())
        return QString();
    return word + QStringLiteral(": ") + gloss;
}

} // namespace

QString nounGloss(int index)
{
    return index >= 0 && index < nounCount ? glossFor(nounGlosses[index], noun(index)) : QString();
}

QString possessiveGloss(int index, int person)
{
    const QString gloss = nounGloss(index);
    if (gloss.isEmpty() || person < 1 || person > 3)
        return QString();
    const char* possessed = nounGlosses[index].possessed;
    return possessor(person) + QLatin1Char(' ') + (possessed ? QString::fromLatin1(possessed) : gloss);
}

QString verbGloss(int index)
{
    return index >= 0 && index < verbCount ? glossFor(verbGlosses[index], verb(index)) : QString();
}

QString nounWithGloss(int index)
{
    return withGloss(noun(index), nounGloss(index));
}

QString verbWithGloss(int index)
{
    return withGloss(verb(index), verbGloss(index));
}

} // namespace brelo::wordform
