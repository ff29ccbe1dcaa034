#pragma once

#include "input/diagnosis.h"

// Which rule of the lesson a wrong answer to a noun or verb item broke,
// worked out from the tables the form builder uses (suffix classes, stem
// changes, second accepted forms, verbs and infinitives).
//
// Nouns (item: noun n, person p, the accepted forms cut into stem s and
// ending x): Vowel harmony (the linking vowel or the third-person vowel from
// the other front/back group), Rounding (e for ö and ö for e), Linking vowel
// (o for a and a for o, none after a consonant, one after a vowel), Third
// person (-a/-e for -ja/-je and back), Long final vowel (a final a or e not
// lengthened), Stem change (the lengthened dictionary form for a changed
// stem), Person (a form of another person), No ending (n itself).
//
// Verbs (verb v, infinitive f, base b = v without a final "ik"): No ending
// (v itself), -ik verb (v + "ni"), Infinitive ending (where f is b + "ni",
// "ani" or "eni": b + one of the other two), Stem change (where f is b with
// a vowel put back into its last syllable, + "ni": dohányzik, dohányozni;
// b + "ni"), Irregular verb (where f is none of those: b + "ni", and b with
// the linking vowel that its vowels pick, + "ni", as tetszik, tetszeni:
// "fekszeni", "veszeni").
//
// Every text shows its Hungarian words and letters as quoted() makes them
// ("kert", "a"); endings keep their hyphen (-om).
namespace brelo::wordform {

// The near-misses of the noun at index for person 1, 2 or 3; empty outside
// the tables.
QList<NearMiss> nounNearMisses(int index, int person);

// The rule that `answer` (checked as the drill checks it) breaks for the
// noun item, when it is one rule; the hint names the noun and what to look
// at, the explanation gives an example from another noun of the same kind.
std::optional<Diagnosis> diagnoseNoun(int index, int person, const QString& answer);

// The near-misses of the verb at index; empty outside the table.
QList<NearMiss> verbNearMisses(int index);

// The pattern that the irregular infinitive of the verb at index follows:
// one key for eszik, iszik, vesz and visz (enni, inni, venni, vinni), which
// share it, the verb itself for an irregular verb of a pattern of its own
// (megy, van, fekszik); empty for a verb that is not irregular.
QString irregularPattern(int index);

// What an irregular infinitive made regular (a near-miss of the Irregular
// verb rule) added to the stem: "-ni" for "eszni", "-eni" for "eszeni".
QString regularEnding(const QString& madeRegular);

// The rule that `answer` breaks for the verb item, when it is one rule.
std::optional<Diagnosis> diagnoseVerb(int index, const QString& answer);

} // namespace brelo::wordform
