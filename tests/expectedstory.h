#pragma once
// The story lines of a whole run of the rewrite drill, in the third and in
// the first person, as the story box must show them (without line ends).

#include <QStringList>

namespace brelo::test {

using namespace Qt::StringLiterals;

inline const QStringList& expectedStoryLines(bool firstPerson)
{
    static const QStringList third = {
        u"Ma reggel Edit korán akar felkelni."_s,
        u" Pontosan akar az irodába érkezni."_s,
        u"Délelőtt három levelet akar írni."_s,
        u"Délben le akar menni a büfébe."_s,
        u" Nem akar ebédelni,"_s,
        u"csak egy szendvicset akar enni,"_s,
        u"és egy kólát akar inni."_s,
        u"Délután 5 óráig akar bent maradni az irodában."_s,
        u"Azután haza akar menni."_s,
        u"Este nem akar otthon maradni."_s,
        u" Telefonálni akar a barátnőjének."_s,
        u" Együtt akarnak moziba menni."_s,
    };
    static const QStringList first = {
        u"Ma reggel korán akarok felkelni."_s,
        u" Pontosan akarok az irodába érkezni."_s,
        u"Délelőtt három levelet akarok írni."_s,
        u"Délben le akarok menni a büfébe."_s,
        u" Nem akarok ebédelni,"_s,
        u"csak egy szendvicset akarok enni,"_s,
        u"és egy kólát akarok inni."_s,
        u"Délután 5 óráig akarok bent maradni az irodában."_s,
        u"Azután haza akarok menni."_s,
        u"Este nem akarok otthon maradni."_s,
        u" Telefonálni akarok a barátnőmnek."_s,
        u" Együtt akarunk moziba menni."_s,
    };
    return firstPerson ? first : third;
}

} // namespace brelo::test
