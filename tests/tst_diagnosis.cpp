// Which rule of the lesson a wrong answer broke: for every noun item, verb
// and story sentence the near-misses of each rule are built here from the
// tables, each must name its rule (or none where several rules make it), and
// no text may give an accepted form away or leave a Hungarian word unquoted
// (nor may a story example show a word still to be given, nor a noun example
// be a word learnt with its endings); every Hungarian word of every text
// passes the Hungarian spelling dictionary; then learner mistakes picked by
// hand with their explanations, the answers that name no rule, a list of
// mistakes English-speaking learners make with the rule each breaks and
// right answers as they type them, and the word test the give-away check
// rests on.

#include "input/diagnosis.h"
#include "input/hungariankey.h"
#include "rewrite/diagnosis.h"
#include "rewrite/story.h"
#include "wordform/diagnosis.h"
#include "wordform/nouns.h"
#include "wordform/verbs.h"

#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

using namespace brelo;
using namespace Qt::StringLiterals;

namespace {

// Near-misses by answer: the names of the rules that make each.
using NearMissTable = QMap<QString, QSet<QString>>;

// Notes that breaking the rule gives this answer. An accepted form is left out, so callers may try
// a change without asking whether it happens to be right. An answer made in two ways collects both
// rules: fotelam comes from fotelom by the linking vowel and from fotelem by vowel harmony, so its
// set holds two names and mismatch() then expects no rule for it.
void put(NearMissTable& table, Rule rule, const QString& answer, const QStringList& accepted)
{
    if (!accepted.contains(answer))
        table[answer].insert(ruleName(rule));
}

// The text is taken by value, so the caller's form stays as it is and can be changed again for the
// next rule. The position must lie inside the text.
QString replaced(QString text, qsizetype at, QChar c)
{
    text[at] = c;
    return text;
}

// The near-misses of a noun item, straight from the rules of the lesson:
// each accepted form is cut into the builder's stem and the ending after it
// (a second form that does not begin with that stem, after the lengthened
// noun: ajtó-ja beside ajta-ja), and each rule is broken alone on it.
NearMissTable nounTable(int index, int person)
{
    using namespace wordform;
    const QString word = noun(index);
    const QStringList accepted = acceptedForms(index, person);
    NearMissTable table;
    // A noun with two accepted forms runs through the loop once for each, and both runs write into
    // one table. A change that turns one form into the other is dropped by put().
    for (const QString& form : accepted) {
        const QString stem = form.startsWith(stemFor(index, person)) ? stemFor(index, person) : lengthened(word);
        // kertem is cut into kert and em, autóm into autó and m, ajtaja into ajta and ja, ajtója
        // into ajtó and ja. For the first two persons the length of the ending tells whether a
        // linking vowel stands in it.
        const QString ending = form.mid(stem.size());
        // A linking vowel with -m or -d after it. The test of the person keeps out -ja and -je,
        // which have two letters as well.
        if (person < 3 && ending.size() == 2) {
            const QChar vowel = ending.at(0);
            // Both vowels of the other harmony are tried: kertem gives kertom and kertam, ablakom
            // gives ablakem and ablaköm.
            const QString others = (vowel == u'o' || vowel == u'a') ? u"eö"_s : u"oa"_s;
            for (QChar other : others)
                put(table, Rule::VowelHarmony, stem + other + ending.at(1), accepted);
            // e and ö change places among the front vowels, so harmony stays right and rounding
            // alone is broken: kertem becomes kertöm, tükröd becomes tükred.
            if (vowel == u'e' || vowel == u'ö')
                put(table, Rule::Rounding, stem + (vowel == u'e' ? u'ö' : u'e') + ending.at(1), accepted);
            // The same among the back vowels: ablakom becomes ablakam, házad becomes házod.
            if (vowel == u'o' || vowel == u'a')
                put(table, Rule::LinkingVowel, stem + (vowel == u'o' ? u'a' : u'o') + ending.at(1), accepted);
            // The vowel left out altogether: ablakom becomes ablakm.
            put(table, Rule::LinkingVowel, stem + ending.at(1), accepted);
        }
        // The ending is a bare -m or -d. It has no vowel to read the harmony from, so
        // suffixClass() picks the pair to put in: o and a for class 9, e and ö for the others.
        // autóm gives autóom and autóam, which break the rule of the linking vowel and leave
        // harmony alone.
        if (person < 3 && ending.size() == 1) {
            const QString vowels = suffixClass(index) == 9 ? u"oa"_s : u"eö"_s;
            for (QChar vowel : vowels)
                put(table, Rule::LinkingVowel, stem + vowel + ending, accepted);
        }
        if (person == 3) {
            // In the third person the harmony shows in the last letter, so changing that one is
            // enough: háza becomes háze, bankja becomes bankje.
            put(table, Rule::VowelHarmony, replaced(form, form.size() - 1, ending.endsWith(u'a') ? u'e' : u'a'),
                accepted);
            // Takes away the j that is there or puts one in: bankja becomes banka, háza becomes
            // házja. anyja, cut into any and ja, becomes anya, which is also the noun without an
            // ending; two rules then stand for that answer.
            put(table, Rule::ThirdPerson, ending.startsWith(u'j') ? stem + ending.mid(1) : stem + u'j' + ending,
                accepted);
        }
        // Made only where the form stands on the lengthened noun: szobám gives szobam. anyja does
        // not, since its stem is any, so anyaja is not made here and names no rule.
        if ((word.endsWith(u'a') || word.endsWith(u'e')) && stem == lengthened(word))
            put(table, Rule::LongFinalVowel, word + ending, accepted);
        // An empty changed stem, or one that is just the noun with its final vowel lengthened,
        // gives no near-miss of this rule. Otherwise the ending goes on the noun without its
        // special change: kanalam becomes kanálam, tükröm becomes tüköröm, anyja becomes anyája.
        const QString changed = changedStem(index, person);
        if (!changed.isEmpty() && changed != lengthened(word))
            put(table, Rule::StemChange, lengthened(word) + ending, accepted);
    }
    // What is right for one person is a mistake for another: ablakod belongs in the table of
    // person 1. Both forms are taken where the other person has two.
    for (int other = 1; other <= 3; ++other) {
        if (other != person) {
            for (const QString& form : acceptedForms(index, other))
                put(table, Rule::Person, form, accepted);
        }
    }
    put(table, Rule::NoEnding, word, accepted);
    return table;
}

// regularInfinitive() and verbTable() go through the same list. A verb is regular when one of
// these on its base gives its infinitive, and the others then make its near-misses: tanítani is
// right, tanítni and taníteni are mistakes.
const QStringList infinitiveEndings{u"ni"_s, u"ani"_s, u"eni"_s};

// The verb without a final -ik.
QString baseOf(int index)
{
    // dolgozik gives dolgoz; tanul has no -ik and comes back whole.
    const QString word = wordform::verb(index);
    return word.endsWith(u"ik"_s) ? word.chopped(2) : word;
}

// Whether the infinitive is the base with -ni, -ani or -eni.
bool regularInfinitive(int index)
{
    // The whole word is compared each time. tanul matches with -ni, tanít with -ani and tetsz with
    // -eni; esz gives eszni, eszani and eszeni, none of which is enni.
    for (const QString& ending : infinitiveEndings) {
        if (wordform::infinitive(index) == baseOf(index) + ending)
            return true;
    }
    return false;
}

// dohányz-ik, dohányoz-ni: the stem of the infinitive is the base with a
// vowel put back before its last consonant.
bool vowelPutBack(int index)
{
    // dohányz is taken apart into dohány and z, and each vowel is tried between them until o gives
    // dohányozni. The base must not be empty, since its last letter is read.
    const QString base = baseOf(index);
    for (QChar vowel : u"aáeéiíoóöőuúüű"_s) {
        if (wordform::infinitive(index) == base.chopped(1) + vowel + base.back() + u"ni"_s)
            return true;
    }
    return false;
}

// Irregular is what the two other tests leave over. No verb is listed by name here, so a verb
// added to the lesson is sorted by its infinitive alone.
bool irregular(int index)
{
    return !regularInfinitive(index) && !vowelPutBack(index);
}

// An irregular infinitive made regular as the verb table's rules make it:
// "eszni" for "enni", "megyni" for "menni", and with the linking vowel that
// the stem's vowels pick, as in "tetszeni": "eszeni", "megyeni".
QStringList madeRegular(int index)
{
    const QString base = baseOf(index);
    // One back vowel anywhere in the base picks -ani: van gives vanni and vanani, while esz gives
    // eszni and eszeni. This is why eszani stands in no table and names no rule.
    const bool back = base.contains(QRegularExpression(u"[aáoóuú]"_s));
    return {base + u"ni"_s, base + (back ? u"ani"_s : u"eni"_s)};
}

// The same for the infinitive of a verb of the table; nothing for a regular
// one.
QStringList madeRegular(const QString& infinitive)
{
    // sentenceTable() has the infinitive of its sentence but not the index of the verb, so the
    // verb is looked up by it. menni leads to megy and gives megyni and megyeni. For a regular
    // infinitive, or one that no verb has, the list is empty and the caller's loop adds nothing.
    for (int index = 0; index < wordform::verbCount; ++index) {
        if (wordform::infinitive(index) == infinitive)
            return irregular(index) ? madeRegular(index) : QStringList();
    }
    return {};
}

// Two mistakes do not depend on how the infinitive is made: the verb left as given, and -ik kept.
// The rest falls into one of three branches, tested in the same order as in irregular(), so the
// last branch gets exactly the verbs which that function calls irregular.
NearMissTable verbTable(int index)
{
    using namespace wordform;
    const QString word = verb(index);
    const QString base = baseOf(index);
    const QStringList accepted{infinitive(index)};
    NearMissTable table;
    put(table, Rule::NoEnding, word, accepted);
    // -ni put after the whole word: dolgozikni. Irregular verbs get this one too, such as eszikni.
    if (word.endsWith(u"ik"_s))
        put(table, Rule::IkVerb, word + u"ni"_s, accepted);
    if (regularInfinitive(index)) {
        // The ending that is right rebuilds the infinitive, which put() drops, so segít leaves
        // segítni and segítani.
        for (const QString& ending : infinitiveEndings)
            put(table, Rule::InfinitiveEnding, base + ending, accepted);
    } else if (vowelPutBack(index)) {
        // The stem as it stands before -ik, with no vowel put back: dohányzni.
        put(table, Rule::StemChange, base + u"ni"_s, accepted);
    } else {
        // vesz gives veszni and veszeni, both under the same rule.
        for (const QString& regular : madeRegular(index))
            put(table, Rule::IrregularVerb, regular, accepted);
    }
    return table;
}

// The order is I, you, he or she, we, you, they. definiteAkarForms has to keep the same order,
// because sentenceTable() looks up the position of a form here and takes the form at that position
// there: akar is at 2, and so is akarja.
const QStringList akarForms{u"akarok"_s, u"akarsz"_s, u"akar"_s, u"akarunk"_s, u"akartok"_s, u"akarnak"_s};
// The definite forms, person by person.
const QStringList definiteAkarForms{u"akarom"_s,  u"akarod"_s,    u"akarja"_s,
                                    u"akarjuk"_s, u"akarjátok"_s, u"akarják"_s};

// A story answer with its number written out, as the check also accepts
// it: "öt óráig" for "5 óráig".
QString numberWritten(const QString& answer)
{
    // Only a word that is exactly "5" changes. A text without one comes back as it was, and
    // storyAccepted() goes by that to tell whether there is a second answer.
    QStringList words = answer.split(u' ');
    for (QString& word : words) {
        if (word == u"5"_s)
            word = u"öt"_s;
    }
    return words.join(u' ');
}

// The answers the check accepts for a sentence.
QStringList storyAccepted(int index, bool firstPerson)
{
    // The answer as the story has it comes first and is there in each case; stillToGive() counts
    // on this when it takes the first entry. A sentence without the number has no other entry.
    const QString answer = rewrite::storyAnswer(index, firstPerson);
    QStringList accepted{answer};
    if (numberWritten(answer) != answer)
        accepted.append(numberWritten(answer));
    return accepted;
}

// Cuts the right answer into words and breaks it in one place at a time. Each change starts from a
// fresh copy of the words, so the two positions found below are valid at its start. Within a
// change, the infinitive is replaced, or something put after it, before a word in front of it is
// inserted or removed; the other way round, the position would point at the wrong word.
NearMissTable sentenceTable(int index, bool firstPerson)
{
    using namespace rewrite;
    const QString answer = storyAnswer(index, firstPerson);
    // Built in small letters, capitalised as the check does.
    QString lowered = answer;
    // A word that moves away from the front would otherwise take its capital along. "Telefonálni
    // akar" is worked on as "telefonálni akar", so the swapped order comes out as "Akar
    // telefonálni".
    if (answerBeginsSentence(index))
        lowered[0] = lowered.at(0).toLower();
    const QStringList words = lowered.split(u' ');
    const QStringList prompt = storyPrompt(index, firstPerson).split(u' ');
    // Both have to be found, since the changes below use them as indexes without a test: each
    // story answer needs a form of akar and a word in -ni. In "korán akar felkelni" they are 1 and
    // 2.
    qsizetype akarAt = -1, infinitiveAt = -1;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (akarForms.contains(words[i]))
            akarAt = i;
        else if (words[i].endsWith(u"ni"_s))
            infinitiveAt = i;
    }
    // The words of the prompt that the answer no longer has. Their number tells how the verb stood
    // there: "lemegy" against "le akar menni" leaves one word, "korán kel fel" against "korán akar
    // felkelni" leaves kel and fel, the verb and its prefix apart.
    QStringList lacking;
    for (const QString& word : prompt) {
        if (!words.contains(word, Qt::CaseInsensitive))
            lacking.append(word);
    }
    const QStringList accepted = storyAccepted(index, firstPerson);
    NearMissTable table;
    // Each also with its number written out.
    auto add = [&](Rule rule, const QStringList& changed) {
        QString text = changed.join(u' ');
        // The capital goes on the word that stands first after the change. The accepted answers
        // have theirs as well, so put() still recognises a right answer among the changed texts.
        if (answerBeginsSentence(index))
            text = upperFirst(text).text;
        put(table, rule, text, accepted);
        // For a text without a 5 this is the same entry again, and the set holds the rule once.
        put(table, rule, numberWritten(text), accepted);
    };

    // akar left out: "korán felkelni".
    QStringList changed = words;
    changed.removeAt(akarAt);
    add(Rule::Akar, changed);
    // One of the forms is the right one and rebuilds the accepted answer, which put() leaves out.
    // The others are wrong persons, such as akarok where the story speaks of her.
    for (const QString& form : akarForms) {
        changed = words;
        changed[akarAt] = form;
        add(Rule::Akar, changed);
    }
    changed = words;
    // The person stays and the conjugation changes: akar becomes akarja, akarnak becomes akarják.
    changed[akarAt] = definiteAkarForms.value(akarForms.indexOf(words[akarAt]));
    add(Rule::Akar, changed);

    // Empty where akar is the first word, and then no prefix is taken to stand before it. In "le
    // akar menni" it is le.
    const QString before = akarAt > 0 ? words[akarAt - 1] : QString();
    const QString infinitive = words[infinitiveAt];
    // Runs for irregular verbs alone: "egy szendvicset akar enni" gives eszni and eszeni in the
    // place of enni, and a regular infinitive gives an empty list.
    for (const QString& regular : madeRegular(infinitive)) {
        changed = words;
        changed[infinitiveAt] = regular;
        add(Rule::InfinitiveAfterAkar, changed);
    }
    if (lacking.size() == 1) {
        const QString verb = lacking.first();
        // A prefix that already stands before akar is not repeated.
        const bool prefixBefore = !before.isEmpty() && verb.startsWith(before) && verb != before;
        changed = words;
        // lemegy loses the le that already stands before akar, which makes "le akar megy". ír has
        // no such prefix and goes in whole: "három levelet akar ír".
        changed[infinitiveAt] = prefixBefore ? verb.mid(before.size()) : verb;
        add(Rule::InfinitiveAfterAkar, changed);
        if (prefixBefore) {
            changed = words;
            // le joins menni and the le in front goes, which leaves "akar lemenni". The infinitive
            // is written first, because the removal moves the later words down by one place.
            changed[infinitiveAt] = before + infinitive;
            changed.removeAt(akarAt - 1);
            add(Rule::VerbalPrefix, changed);
            // "akar menni le"
            changed = words;
            // Inserted while the position of the infinitive still counts from the full sentence;
            // le is taken from the front only after that.
            changed.insert(infinitiveAt + 1, before);
            changed.removeAt(akarAt - 1);
            add(Rule::VerbalPrefix, changed);
        }
    } else if (lacking.size() == 2) {
        // The verb and its prefix apart, which the answer joins: "kel fel".
        const int prefix = infinitive.startsWith(lacking[0]) ? 0 : 1;
        // The one of the two that the infinitive does not begin with: felkelni begins with fel, so
        // the verb is kel.
        const QString verb = lacking[1 - prefix];
        // Two ways to leave the verb finite: "korán akar felkel" and "korán akar kel fel". The
        // second puts two words in one place of the list, which does no harm, since the list is
        // only joined afterwards.
        for (const QString& finite : {lacking[prefix] + verb, verb + u' ' + lacking[prefix]}) {
            changed = words;
            changed[infinitiveAt] = finite;
            add(Rule::InfinitiveAfterAkar, changed);
        }
        changed = words;
        // felkelni without its first three letters is kelni. fel then takes the place of akar and
        // pushes it to the right: "korán fel akar kelni".
        changed[infinitiveAt] = infinitive.mid(lacking[prefix].size());
        changed.insert(akarAt, lacking[prefix]);
        add(Rule::VerbalPrefix, changed);
        // "korán akar kelni fel"
        changed = words;
        // The same bare infinitive, but the prefix goes behind it, so the place of akar does not
        // change.
        changed[infinitiveAt] = infinitive.mid(lacking[prefix].size());
        changed.insert(infinitiveAt + 1, lacking[prefix]);
        add(Rule::VerbalPrefix, changed);
    }

    changed = words;
    // akar changes places with the word after it, "korán felkelni akar", or, where it stands last,
    // with the word before it, "akar telefonálni". Other wrong orders, such as "akar korán
    // felkelni", are not built here; the tables picked by hand try them.
    changed.swapItemsAt(akarAt, akarAt + 1 < words.size() ? akarAt + 1 : akarAt - 1);
    add(Rule::WordOrder, changed);
    return table;
}

// The quoted words before each " → " of an explanation and the quoted words
// after it: the examples it shows.
QList<QPair<QString, QString>> examplesIn(const QString& explanation)
{
    QList<QPair<QString, QString>> examples;
    // Both sides of the arrow need their quotes and may be whole phrases: "lemegy" → "le akar
    // menni" gives the pair lemegy and le akar menni, without the quotes. A word quoted elsewhere
    // in the text is no example.
    static const QRegularExpression arrow(u"\"([^\"]+)\" \u2192 \"([^\"]+)\""_s);
    for (const QRegularExpressionMatch& match : arrow.globalMatch(explanation))
        examples.append({match.captured(1), match.captured(2)});
    return examples;
}

// The Hungarian words, letters and phrases of a text: what stands in double
// quotes.
QStringList quotedIn(const QString& text)
{
    QStringList quoted;
    // Quotes are paired from left to right, so a text with one quote too many would have its
    // Hungarian and its English change places from there on.
    static const QRegularExpression quotes(u"\"([^\"]*)\""_s);
    for (const QRegularExpressionMatch& match : quotes.globalMatch(text))
        quoted.append(match.captured(1));
    return quoted;
}

// Every word of the lesson's tables: nouns and their forms, verbs and their
// infinitives, the words of the story.
const QSet<QString>& lessonWords()
{
    // Built at the first call and kept, since unquotedHungarian() asks for the set again and again
    // while it goes through a text.
    static const QSet<QString> words = [] {
        QSet<QString> all;
        for (int index = 0; index < wordform::nounCount; ++index) {
            all.insert(wordform::noun(index));
            for (int person = 1; person <= 3; ++person) {
                for (const QString& form : wordform::acceptedForms(index, person))
                    all.insert(form);
            }
        }
        for (int index = 0; index < wordform::verbCount; ++index) {
            all.insert(wordform::verb(index));
            all.insert(wordform::infinitive(index));
        }
        for (bool firstPerson : {false, true}) {
            for (int index = 0; index < rewrite::sentenceCount; ++index) {
                for (const QString& text : {rewrite::storyPrompt(index, firstPerson),
                                            rewrite::storyAnswer(index, firstPerson)}) {
                    // The story is put into small letters because unquotedHungarian() looks its
                    // words up that way: "Együtt" is kept as együtt.
                    for (const QString& word : text.toLower().split(u' '))
                        all.insert(word);
                }
            }
        }
        return all;
    }();
    return words;
}

// A Hungarian word that a text shows without quotes, where it could be read
// as English, or nothing. What is left of the text without its quoted parts
// and its endings (-om, -ja) is English: it holds no accented letter and no
// word of the lesson, except the English words that the lesson's nouns
// happen to spell ("has").
QString unquotedHungarian(const QString& text)
{
    // The Unicode option makes ö a letter for \w, so -öm is taken out whole; otherwise öm would be
    // left over and reported as an accented word. The second half of "back-vowel" is taken out
    // too, which leaves the English word "back".
    static const QRegularExpression quotedOrEnding(u"\"[^\"]*\"|-\\w+"_s,
                                                   QRegularExpression::UseUnicodePropertiesOption);
    QString english = text;
    // A blank takes the place of each part, so that the words on either side of it do not grow
    // together into one.
    english.replace(quotedOrEnding, u" "_s);
    // Compared with the word as it stands in the text, capital or not: "has" passes, while "Has"
    // would be reported.
    static const QSet<QString> englishWords{u"has"_s};
    static const QRegularExpression word(u"\\w+"_s, QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression accented(u"[áéíóöőúüű]"_s, QRegularExpression::CaseInsensitiveOption);
    for (const QRegularExpressionMatch& match : word.globalMatch(english)) {
        const QString found = match.captured();
        // Either sign is enough. kert has no accent but is a noun of the lesson; a word with an
        // accent is reported even if the lesson does not have it.
        if (found.contains(accented) || (lessonWords().contains(found.toLower()) && !englishWords.contains(found)))
            return found;
    }
    return QString();
}

// Works in both directions and holds for equal words as well. asztal and íróasztal are related, so
// neither may serve as an example for the other: a form of íróasztal ends in the same form of
// asztal.
bool related(const QString& a, const QString& b)
{
    return a.contains(b) || b.contains(a);
}

// The differences between the near-misses the program makes and those made
// here, or nothing.
QString difference(const QList<NearMiss>& made, const NearMissTable& table)
{
    // Brings the program's list into the shape of the table: near-misses with the same answer fold
    // into one entry with all their rules, and the order of the list no longer matters.
    NearMissTable program;
    for (const NearMiss& nearMiss : made)
        program[nearMiss.answer].insert(ruleName(nearMiss.rule));
    QStringList differences;
    for (auto it = program.cbegin(); it != program.cend(); ++it) {
        // For an answer that the table does not have, value() gives an empty set, so this one test
        // finds both answers too many and answers with other rules.
        if (table.value(it.key()) != *it)
            differences.append(
                u"\"%1\" made for %2"_s.arg(it.key(), QStringList(it->cbegin(), it->cend()).join(u", ")));
    }
    // Differing rules were reported above, so only answers that the program does not make are left
    // to find.
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (!program.contains(it.key()))
            differences.append(u"\"%1\" not made"_s.arg(it.key()));
    }
    return differences.join(u"; ");
}

// What is wrong with the diagnoses of one table of near-misses, or nothing:
// the program makes the same near-misses, each answer of one rule names that
// rule, an answer of several rules names none, no text shows an accepted
// form and no example holds one even inside a longer word, every Hungarian
// word stands in quotes, `exampleIsRight` holds for every diagnosis, and no
// accepted form is a mistake.
template <class Diagnose, class ExampleIsRight>
QString mismatch(const NearMissTable& table, const QList<NearMiss>& made, const QStringList& accepted,
                 Diagnose diagnose, ExampleIsRight exampleIsRight)
{
    // Comes first because the loop below goes by the table alone and would not notice an answer
    // that only the program makes.
    if (const QString different = difference(made, table); !different.isEmpty())
        return different;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        const std::optional<Diagnosis> found = diagnose(it.key());
        const QString what = u"\"%1\" (%2)"_s.arg(it.key(), QStringList(it->cbegin(), it->cend()).join(u", "));
        // "no rule" stands in for a missing diagnosis, so the comparison with the name of the
        // expected rule fails for it too. Once past that comparison, a diagnosis is there and its
        // texts can be read.
        const QString named = found ? ruleName(found->rule) : u"no rule"_s;
        // More than one rule leads to this answer, so naming any of them would be a guess. There
        // are no texts to check for it either.
        if (it->size() != 1) {
            if (found)
                return what + u" names "_s + named;
            continue;
        }
        if (named != *it->cbegin())
            return what + u" names "_s + named;
        const QString texts = found->headline() + u' ' + found->explanation;
        // Looks for the accepted forms as whole words in the headline and the explanation
        // together. "előszobám" would pass here although szobám is the answer; the loop over the
        // examples below catches that.
        if (containsAnyWord(texts, accepted))
            return what + u" gives an accepted form away: "_s + texts;
        // Stricter than the test above: neither side of an example may hold an accepted form even
        // as part of a longer word, in capitals or not.
        for (const auto& [word, form] : examplesIn(found->explanation)) {
            for (const QString& answer : accepted) {
                if (word.contains(answer, Qt::CaseInsensitive) || form.contains(answer, Qt::CaseInsensitive))
                    return what + u" shows an example that holds "_s + answer + u": "_s + found->explanation;
            }
        }
        // The full stop is more than style: everySentence() cuts the last character off the
        // explanation to get at the example.
        if (found->hint.isEmpty() || !found->explanation.endsWith(u'.'))
            return what + u" has no hint or explanation: "_s + texts;
        // The headline is left out of this test. It begins with the name of the rule, and a name
        // such as "Infinitive after akar" shows a Hungarian word without quotes.
        if (const QString bare = unquotedHungarian(found->hint + u' ' + found->explanation); !bare.isEmpty())
            return what + u" leaves \""_s + bare + u"\" unquoted: "_s + texts;
        if (!exampleIsRight(it.key(), found->explanation))
            return what + u" shows a wrong example: "_s + found->explanation;
    }
    // Asked of each accepted form apart, since one can be reached from the other by a change:
    // fotelem with the other harmony is fotelom, and both are right.
    for (const QString& form : accepted) {
        if (diagnose(form))
            return u"the accepted form "_s + form + u" names a rule"_s;
    }
    return QString();
}

// Whether every example "noun → form" is a form that `rightForm` accepts,
// of a word other than `word` that neither holds it nor is held by it.
template <class RightForm>
bool examplesOfOthers(const QString& explanation, const QString& word, RightForm rightForm)
{
    const QList<QPair<QString, QString>> examples = examplesIn(explanation);
    for (const auto& [other, form] : examples) {
        // The test of the form is handed in because it differs: nouns compare the forms of one
        // person, verbs their infinitives. One wrong or related example fails the whole
        // explanation.
        if (!rightForm(other, form) || related(other, word))
            return false;
    }
    // An explanation without any example fails. Where none is wanted, the caller has to decide
    // that before it comes here, as everyVerb() does for dohányzik.
    return !examples.isEmpty();
}

// The diagnoses of the near-misses of every item of the tables.
QList<Diagnosis> everyDiagnosis()
{
    QList<Diagnosis> found;
    // Takes the diagnosis as a parameter, since nouns, verbs and sentences each need other
    // arguments. An answer that several rules make has no diagnosis and adds nothing to the list.
    auto collect = [&](const NearMissTable& table, auto diagnose) {
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            if (const std::optional<Diagnosis> diagnosis = diagnose(it.key()))
                found.append(*diagnosis);
        }
    };
    for (int index = 0; index < wordform::nounCount; ++index) {
        for (int person = 1; person <= 3; ++person) {
            collect(nounTable(index, person),
                    [&](const QString& answer) { return wordform::diagnoseNoun(index, person, answer); });
        }
    }
    for (int index = 0; index < wordform::verbCount; ++index)
        collect(verbTable(index), [&](const QString& answer) { return wordform::diagnoseVerb(index, answer); });
    for (bool firstPerson : {false, true}) {
        for (int index = 0; index < rewrite::sentenceCount; ++index) {
            collect(sentenceTable(index, firstPerson),
                    [&](const QString& answer) { return rewrite::diagnoseSentence(index, firstPerson, answer); });
        }
    }
    return found;
}

// What an item of the hand-picked tables is.
enum class Item { Noun, Verb, Story, FirstPersonStory };

// The diagnosis of an answer to one item.
std::optional<Diagnosis> diagnose(Item item, int index, int person, const QString& answer)
{
    // The person counts for nouns alone; the tables pass 0 for verbs and for the story.
    switch (item) {
    case Item::Noun:
        return wordform::diagnoseNoun(index, person, answer);
    case Item::Verb:
        return wordform::diagnoseVerb(index, answer);
    case Item::Story:
    case Item::FirstPersonStory:
        return rewrite::diagnoseSentence(index, item == Item::FirstPersonStory, answer);
    }
    // Each kind above has returned by now, so only a value outside the enum gets here.
    return std::nullopt;
}

} // namespace

// Lets Item be the type of a column in the tables and be read by QFETCH. It has to stand outside
// any namespace, because the macro specialises a template of Qt in the global one.
Q_DECLARE_METATYPE(Item)

class TestDiagnosis : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls the slot named with _data first and then the slot without it once for each
    // row, so a failure is reported under the name of its item.
    void everyNounItem_data();
    void everyNounItem();
    void everyVerb_data();
    void everyVerb();
    void everySentence_data();
    void everySentence();
    // Without a data slot, like everyRuleIsMet() above: both go over the diagnoses of the whole
    // lesson in one run.
    void everyRuleIsMet();
    void everyHungarianWordIsSpelledRight();

    void learnerMistakes_data();
    void learnerMistakes();
    void noRuleNamed_data();
    void noRuleNamed();
    void mistakesOfEnglishSpeakers_data();
    void mistakesOfEnglishSpeakers();
    void wholeWords_data();
    void wholeWords();
};

void TestDiagnosis::everyNounItem_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("person");
    for (int index = 0; index < wordform::nounCount; ++index) {
        for (int person = 1; person <= 3; ++person) {
            // The index in the name leads from a failed row straight to the entry of the noun
            // table, and keeps the names apart should two nouns be spelled alike.
            QTest::addRow("%d %s, person %d", index, qPrintable(wordform::noun(index)), person) << index << person;
        }
    }
}

// Whether the vowels of a noun (of the last part of a compound) do not tell
// the vowels of its endings: the last of its back and rounded vowels, or a
// front vowel where it has none, against the endings it takes. híd (back
// endings) and pulóver (front endings) are such nouns, and fotel, whose
// endings go either way.
bool harmonyException(int index)
{
    const QStringList parts = wordform::compoundParts(index);
    // A compound of two parts goes by its second: fürdőkád is judged as kád, where ü and ő no
    // longer count. Any other noun is judged whole.
    const QString word = parts.size() == 2 ? parts.last() : wordform::noun(index);
    // Stays false for a word with none of the vowels tested below. kert and híd have only e and í,
    // so front endings are predicted for both; for híd this turns out wrong, which makes it an
    // exception.
    bool backPredicted = false;
    for (QChar c : word) {
        // Each back or rounded vowel overwrites the result of the one before, so the last decides:
        // sofőr is true at o and false at ő. e, é, i and í are passed over, so kávé keeps the true
        // of its á.
        if (u"aáoóuúöőüű"_s.contains(c))
            backPredicted = u"aáoóuú"_s.contains(c);
    }
    // The third person is asked because its endings close in a or e, which shows the harmony at
    // once. A form like autóm has no vowel in its ending to go by.
    const QStringList forms = wordform::acceptedForms(index, 3);
    for (const QString& form : forms) {
        // A single form against the prediction is enough. pulóver has ó as its last counted vowel,
        // so a back ending is predicted, yet pulóverje is accepted.
        if (form.endsWith(u'a') != backPredicted)
            return true;
    }
    return false;
}

// Every near-miss names its rule, or none where two rules make it; accepted
// forms are no mistakes; no text shows an accepted form; every example is a
// right form of another noun for the same person, and one whose vowels tell
// its endings, unless it shows a stem change.
void TestDiagnosis::everyNounItem()
{
    QFETCH(int, index);
    QFETCH(int, person);
    // Noun and form have to belong to the same entry and to the person of the item: for person 1,
    // "arc" → "arcom" passes and "arc" → "arca" does not.
    auto rightForm = [&](const QString& other, const QString& form) {
        for (int j = 0; j < wordform::nounCount; ++j) {
            if (wordform::noun(j) == other && wordform::acceptedForms(j, person).contains(form))
                return true;
        }
        return false;
    };
    const QString error = mismatch(
        nounTable(index, person), wordform::nounNearMisses(index, person), wordform::acceptedForms(index, person),
        [&](const QString& answer) { return wordform::diagnoseNoun(index, person, answer); },
        [&](const QString& answer, const QString& explanation) {
            // mismatch() calls this only after the same answer has given a diagnosis, so the
            // result is read without a test. It is asked for again because the rule is not among
            // the arguments.
            if (wordform::diagnoseNoun(index, person, answer)->rule != Rule::StemChange) {
                for (const auto& [other, form] : examplesIn(explanation)) {
                    for (int j = 0; j < wordform::nounCount; ++j) {
                        // An exception as an example would show an ending that its own vowels do
                        // not explain, and so teach the wrong thing beside the rule.
                        if (wordform::noun(j) == other && harmonyException(j))
                            return false;
                    }
                }
            }
            return examplesOfOthers(explanation, wordform::noun(index), rightForm);
        });
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestDiagnosis::everyVerb_data()
{
    QTest::addColumn<int>("index");
    for (int index = 0; index < wordform::verbCount; ++index)
        QTest::addRow("%d %s", index, qPrintable(wordform::verb(index))) << index;
}

// As for the nouns. Verbs said to share the item's pattern do: eszik,
// iszik, vesz, visz (enni, inni, venni, vinni). dohányzik, the only verb
// whose stem puts a vowel back, shows no example: another verb would lead to
// a wrong form; nor does fekszik, where its irregular infinitive is only
// mentioned.
void TestDiagnosis::everyVerb()
{
    QFETCH(int, index);
    // Gives -1 for a word that is no verb of the lesson; rightForm tests for that before it asks
    // for the infinitive.
    auto verbIndex = [](const QString& word) {
        for (int j = 0; j < wordform::verbCount; ++j) {
            if (wordform::verb(j) == word)
                return j;
        }
        return -1;
    };
    auto rightForm = [&](const QString& other, const QString& form) {
        const int j = verbIndex(other);
        return j >= 0 && wordform::infinitive(j) == form;
    };
    auto dropsSz = [](int j) {
        // For eszik the base is esz: without sz it is e, and with nni it is enni. visz gives vinni
        // in the same way. feksz would give feknni, so fekszik does not belong to the pattern
        // although its base ends in sz.
        return baseOf(j).endsWith(u"sz"_s) && wordform::infinitive(j) == baseOf(j).chopped(2) + u"nni"_s;
    };
    auto exampleIsRight = [&](const QString&, const QString& explanation) {
        const QList<QPair<QString, QString>> examples = examplesIn(explanation);
        // fekszik: a verb of another pattern would lead to a wrong form
        // (eszik → enni to fekszik → *fenni).
        if (vowelPutBack(index) || explanation.contains(u"of a pattern of its own"_s))
            return examples.isEmpty();
        // The text claims a shared pattern, so the claim is tested on both sides: the verb of the
        // item has to drop its sz, and so does each verb that is shown with it.
        if (explanation.contains(u"the same pattern"_s)) {
            if (!dropsSz(index))
                return false;
            for (const auto& example : examples) {
                if (!dropsSz(verbIndex(example.first)))
                    return false;
            }
        }
        // Texts that come this far need at least one example, with the right infinitive of an
        // unrelated verb. The test of the pattern above adds to this and does not replace it.
        return examplesOfOthers(explanation, wordform::verb(index), rightForm);
    };
    const QString error = mismatch(
        verbTable(index), wordform::verbNearMisses(index), {wordform::infinitive(index)},
        [&](const QString& answer) { return wordform::diagnoseVerb(index, answer); }, exampleIsRight);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestDiagnosis::everySentence_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("firstPerson");
    for (bool firstPerson : {false, true}) {
        for (int index = 0; index < rewrite::sentenceCount; ++index) {
            // The name counts the sentences from 1 and the column from 0: "sentence 12" is index
            // 11. The rows picked by hand do the same.
            QTest::addRow("sentence %d, %s person", index + 1, firstPerson ? "first" : "third") << index << firstPerson;
        }
    }
}

// The words of a story answer, its first letter small where the check puts
// in the capital.
QStringList storyWords(int index, QString text)
{
    // An empty answer has no first letter to change, so it is passed over and gives an empty list.
    if (rewrite::answerBeginsSentence(index) && !text.isEmpty())
        text[0] = text.at(0).toLower();
    // Blanks typed twice, or at either end, leave empty parts, which are dropped so that they do
    // not count as words.
    return text.split(u' ', Qt::SkipEmptyParts);
}

// The words of the sentence's answer that `answer` has not given, not even
// inside a longer word ("le" and "menni" stand in "lemenni"), other than
// "akar", which the exercise shows beside the gap; and the answer's
// infinitive, which an example would all but give away with its verb.
QStringList stillToGive(int index, bool firstPerson, const QString& answer)
{
    const QStringList given = storyWords(index, answer);
    auto lacking = [&](const QString& accepted) {
        QStringList words;
        for (const QString& word : storyWords(index, accepted)) {
            // Only the bare akar counts as given from the start. akarok or akarnak is part of what
            // the learner has to find, so it stays on the list until the answer has it.
            bool found = word == u"akar"_s;
            // Looks inside longer words: for "akar lemenni" against "le akar menni", the le is
            // found in lemenni and is not listed.
            for (const QString& other : given)
                found = found || other.contains(word, Qt::CaseInsensitive);
            // The infinitive is listed even when it was given. For "akar lemenni" the list is
            // therefore menni, and "haza akar menni" cannot be shown as an example.
            if (!found || word.endsWith(u"ni"_s))
                words.append(word);
        }
        return words;
    };
    // What it lacks whichever accepted answer it is compared with.
    const QStringList accepted = storyAccepted(index, firstPerson);
    // For "öt óráig akar bent marad", the answer with the figure lacks 5 and maradni, the one with
    // the number written out lacks only maradni.
    QStringList missing = lacking(accepted.first());
    for (const QString& other : accepted.mid(1)) {
        const QStringList alsoLacking = lacking(other);
        // Keeps what is lacking in both comparisons. In the case above 5 drops out and maradni
        // stays, so a learner who wrote the number in words is not treated as if the number were
        // still to be given.
        missing.removeIf([&](const QString& word) { return !alsoLacking.contains(word); });
    }
    return missing;
}

// As for the nouns; an example, where there is one, is the prompt and answer
// of another sentence of the same person, and shows none of the words still
// to be given.
void TestDiagnosis::everySentence()
{
    QFETCH(int, index);
    QFETCH(bool, firstPerson);
    auto otherSentence = [&](const QString& answer, const QString& explanation) {
        // No Hungarian of the text is a word still to be given ("akarok" in
        // a list of the forms of akar), and no example holds one, not even
        // inside a longer word.
        const QStringList missing = stillToGive(index, firstPerson, answer);
        // The quoted parts are joined with a slash between blanks, so the end of one and the
        // beginning of the next do not make up a word that the text never shows.
        if (containsAnyWord(quotedIn(explanation).join(u" / "_s), missing))
            return false;
        // Some sentences have no example that would keep the secret; an explanation without
        // "Compare: " is right as it is.
        const qsizetype at = explanation.indexOf(u"Compare: "_s);
        if (at < 0)
            return true;
        // "Compare: " has nine characters, and the last character of the text is the full stop
        // that mismatch() has already asked for. The example therefore has to be the last thing in
        // the explanation.
        const QString example = explanation.mid(at + 9).chopped(1);
        for (const QString& word : missing) {
            if (example.contains(word, Qt::CaseInsensitive))
                return false;
        }
        for (int other = 0; other < rewrite::sentenceCount; ++other) {
            // The example must be the prompt and the answer of one sentence letter for letter,
            // capitals included, taken from the story of the same person. If it matches the
            // sentence of the item itself, it is refused.
            if (example
                == u"\"%1\" \u2192 \"%2\""_s.arg(rewrite::storyPrompt(other, firstPerson),
                                                 rewrite::storyAnswer(other, firstPerson)))
                return other != index;
        }
        // An example that fits no sentence of this person was not taken from the story, and fails.
        return false;
    };
    const QString error = mismatch(
        sentenceTable(index, firstPerson), rewrite::sentenceNearMisses(index, firstPerson),
        storyAccepted(index, firstPerson),
        [&](const QString& typed) { return rewrite::diagnoseSentence(index, firstPerson, typed); }, otherSentence);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// Taken together, the near-misses of the tables meet every rule of the
// lesson.
void TestDiagnosis::everyRuleIsMet()
{
    // The tests of single items compare the program with the tables built here, so a rule that
    // neither side ever produced would go unnoticed by them. Here it would be missing from the
    // set.
    QSet<QString> named;
    for (const Diagnosis& diagnosis : everyDiagnosis())
        named.insert(ruleName(diagnosis.rule));
    // Written out by hand, so a rule added to the enum is asked for only once it stands in this
    // list too.
    for (Rule rule : {Rule::VowelHarmony, Rule::Rounding, Rule::LinkingVowel, Rule::ThirdPerson, Rule::LongFinalVowel,
                      Rule::StemChange, Rule::Person, Rule::NoEnding, Rule::IkVerb, Rule::InfinitiveEnding,
                      Rule::IrregularVerb, Rule::Akar, Rule::InfinitiveAfterAkar, Rule::VerbalPrefix, Rule::WordOrder})
        QVERIFY2(named.contains(ruleName(rule)), qPrintable(ruleName(rule)));
}

// Every Hungarian word that any diagnosis shows, quoted in its hint or its
// explanation, is known to the Hungarian spelling dictionary.
void TestDiagnosis::everyHungarianWordIsSpelledRight()
{
    // Phrases are split into words, since the dictionary judges one word at a time; the set keeps
    // each word once, however many texts show it.
    QSet<QString> words;
    for (const Diagnosis& diagnosis : everyDiagnosis()) {
        for (const QString& quoted : quotedIn(diagnosis.hint + u' ' + diagnosis.explanation)) {
            for (const QString& word : quoted.split(u' ', Qt::SkipEmptyParts))
                words.insert(word);
        }
    }
    // Guards against a test that passes because nothing was collected. mosógép stands for the
    // nouns, with accents and as a compound, and akarja for the story.
    QVERIFY(words.contains(u"mosógép"_s) && words.contains(u"akarja"_s));
    QProcess hunspell;
    // The input's encoding is given: without a UTF-8 locale hunspell would
    // split the words at their accented letters.
    hunspell.start(u"hunspell"_s, {u"-i"_s, u"UTF-8"_s, u"-d"_s, u"hu_HU"_s, u"-l"_s});
    // Fails where the program is not installed, and says what is needed, instead of passing over
    // the check in silence.
    QVERIFY2(hunspell.waitForStarted(), "hunspell with its Hungarian dictionary (hunspell-hu) is needed");
    QStringList list(words.cbegin(), words.cend());
    // A set has no fixed order, so the words are sorted to give the same input, and the same list
    // of failures, in each run.
    list.sort();
    hunspell.write((list.join(u'\n') + u'\n').toUtf8());
    // hunspell reads to the end of its input. With the channel left open it would go on waiting,
    // and so would the next line until its time ran out.
    hunspell.closeWriteChannel();
    QVERIFY(hunspell.waitForFinished());
    // Tells a crash from a normal end; the exit code itself is not looked at.
    QCOMPARE(hunspell.exitStatus(), QProcess::NormalExit);
    // Asked before the output: a run that could not do its work and only complained would leave
    // the output empty, which looks the same as no mistakes at all.
    QCOMPARE(QString::fromUtf8(hunspell.readAllStandardError()), QString());
    // With -l only the misspelled words are printed, so an empty output means that the dictionary
    // knows them all. In a failure the comparison shows the words in question.
    QCOMPARE(QString::fromUtf8(hunspell.readAllStandardOutput()), QString());
}

// --------------------------------------------------------- picked by hand

void TestDiagnosis::learnerMistakes_data()
{
    QTest::addColumn<Item>("item");
    QTest::addColumn<int>("index");
    // 1 for 'my', 2 for 'your' and 3 for 'his or her'. Verbs and sentences have no use for it and
    // give 0.
    QTest::addColumn<int>("person");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("headline");
    QTest::addColumn<QString>("explanation");

    // Nouns.
    QTest::newRow("kertom: front word, back ending")
        << Item::Noun << 44 << 1 << u"kertom"_s << u"Vowel harmony: \"kert\" takes front-vowel endings"_s
        << u"\"kert\" has only front vowels, so it takes a front-vowel ending: -em or -öm. The endings -om or -am go "
           "with back-vowel words. Compare: \"lift\" → \"liftem\"."_s;
    // The stem is the short hid- of the right form, so harmony is the only thing wrong. The rows
    // for hidom and hídad break one other rule each on the same noun.
    QTest::newRow("hidem: híd has back endings without a back vowel")
        << Item::Noun << 29 << 1 << u"hidem"_s << u"Vowel harmony: \"híd\" takes back-vowel endings"_s
        << u"\"híd\" has no back vowel, but it is one of the few such words that take back-vowel endings: -om or "
           "-am. It does not take -em or -öm. Compare: \"ház\" → \"házam\"."_s;
    QTest::newRow("fürdőkádje: the last part of a compound decides")
        << Item::Noun << 90 << 3 << u"fürdőkádje"_s << u"Vowel harmony: \"fürdőkád\" takes back-vowel endings"_s
        << u"\"fürdőkád\" is a compound of \"fürdő\" and \"kád\", and in a compound the last part decides the "
           "endings: \"kád\" has only back vowels, so \"fürdőkád\" takes a back-vowel ending: -a or -ja. The "
           "endings -e or -je go with front-vowel words. Compare: \"bank\" → \"bankja\"."_s;
    QTest::newRow("mosógépod: the last part of a compound decides")
        << Item::Noun << 104 << 2 << u"mosógépod"_s << u"Vowel harmony: \"mosógép\" takes front-vowel endings"_s
        << u"\"mosógép\" is a compound of \"mosó\" and \"gép\", and in a compound the last part decides the endings: "
           "\"gép\" has only front vowels, so \"mosógép\" takes a front-vowel ending: -ed or -öd. The endings -od "
           "or -ad go with back-vowel words. Compare: \"szőnyeg\" → \"szőnyeged\"."_s;
    // Both o and ő stand in the word. The answer follows the o; the last of the two, ő, asks for a
    // front ending.
    QTest::newRow("sofőram: the last of its back and rounded vowels decides")
        << Item::Noun << 115 << 1 << u"sofőram"_s << u"Vowel harmony: \"sofőr\" takes front-vowel endings"_s
        << u"\"sofőr\" has both a back vowel and one of \"ö\", \"ő\", \"ü\" and \"ű\", and in such a word the last "
           "of these usually decides, here \"ő\", so it takes a front-vowel ending: -em or -öm. The endings -om or "
           "-am go with back-vowel words. Compare: \"bőrönd\" → \"bőröndöm\"."_s;
    QTest::newRow("pulóverom: a word learnt with front endings")
        << Item::Noun << 101 << 1 << u"pulóverom"_s << u"Vowel harmony: \"pulóver\" takes front-vowel endings"_s
        << u"\"pulóver\" has a back vowel, but it is one of the few words, most of them loanwords, that take "
           "front-vowel endings all the same: -em or -öm. It does not take -om or -am. Compare: "
           "\"szőnyeg\" → \"szőnyegem\"."_s;
    QTest::newRow("kávéje: é beside a back vowel")
        << Item::Noun << 120 << 3 << u"kávéje"_s << u"Vowel harmony: \"kávé\" takes back-vowel endings"_s
        << u"\"kávé\" has a back vowel, and \"é\" beside a back vowel almost never changes that, so it takes a "
           "back-vowel ending: -a or -ja. The endings -e or -je go with front-vowel words. Compare: \"mosdó\" → "
           "\"mosdója\"."_s;
    // An "e" after the last back vowel may go either way (fotel, pulóver):
    // the text speaks of one before it only.
    QTest::newRow("telefonem: e before a back vowel")
        << Item::Noun << 20 << 1 << u"telefonem"_s << u"Vowel harmony: \"telefon\" takes back-vowel endings"_s
        << u"\"telefon\" has a back vowel, and \"e\" before a back vowel almost never changes that, so it takes a "
           "back-vowel ending: -om or -am. The endings -em or -öm go with front-vowel words. Compare: \"bár\" → "
           "\"bárom\"."_s;
    QTest::newRow("borítékem: í and é beside a back vowel")
        << Item::Noun << 73 << 1 << u"borítékem"_s << u"Vowel harmony: \"boríték\" takes back-vowel endings"_s
        << u"\"boríték\" has a back vowel, and \"í\" and \"é\" beside a back vowel almost never change that, so it "
           "takes a back-vowel ending: -om or -am. The endings -em or -öm go with front-vowel words. Compare: "
           "\"bolt\" → \"boltom\"."_s;
    // Harmony is right, since ö is a front vowel too. What separates this answer from kertem is
    // the rounding alone, so the text speaks of the last vowel and not of front and back.
    QTest::newRow("kertöm: rounding without a rounded vowel")
        << Item::Noun << 44 << 1 << u"kertöm"_s << u"Rounding: the last vowel of \"kert\" is not rounded"_s
        << u"Of the front-vowel endings, -öm mostly goes with words whose last vowel is \"ö\", \"ő\", \"ü\" or "
           "\"ű\", and -em with the others. The last vowel of \"kert\" is \"e\". Compare: \"lift\" → \"liftem\"."_s;
    // The changed stem tükr- is right here. With tükör- kept and the right vowel, the answer would
    // fall under the stem change instead, as tüköröm does below.
    QTest::newRow("tükröd → tükred: the rounded vowel asks for ö")
        << Item::Noun << 46 << 2 << u"tükred"_s << u"Rounding: the last vowel of \"tükör\" is rounded"_s
        << u"Of the front-vowel endings, -öd mostly goes with words whose last vowel is \"ö\", \"ő\", \"ü\" or "
           "\"ű\", and -ed with the others. The last vowel of \"tükör\" is \"ö\". Compare: \"gyümölcs\" → "
           "\"gyümölcsöd\"."_s;
    // The learner has followed the usual rule and is still wrong, so the headline calls fül an
    // exception and does not repeat the rule as if it had been broken.
    QTest::newRow("fülöm: fül is an exception")
        << Item::Noun << 33 << 1 << u"fülöm"_s << u"Rounding: \"fül\" is an exception among words with \"ü\""_s
        << u"Words whose last vowel is \"ö\", \"ő\", \"ü\" or \"ű\" mostly take -öm, but a few, such as \"fül\", "
           "take -em: learn them with their ending. Compare: \"könyv\" → \"könyvem\"."_s;
    QTest::newRow("ablakam: ablak links with o")
        << Item::Noun << 0 << 1 << u"ablakam"_s << u"Linking vowel: \"ablak\" does not link with \"a\""_s
        << u"Most nouns with back-vowel endings link them with \"o\" (-om). A smaller group, such as \"ágy\" and \"has\", "
           "links with \"a\", and \"ablak\" is not one of them. Compare: \"arc\" → \"arcom\"."_s;
    QTest::newRow("házod: ház links with a")
        << Item::Noun << 84 << 2 << u"házod"_s << u"Linking vowel: \"ház\" links with \"a\""_s
        << u"Most nouns with back-vowel endings link them with \"o\", but a smaller group links with \"a\" (-ad). \"ház\" "
           "belongs to it, so learn it with its ending. Compare: \"könyvtár\" → \"könyvtárad\"."_s;
    QTest::newRow("hidom: híd is no back-vowel word, though its endings are")
        << Item::Noun << 29 << 1 << u"hidom"_s << u"Linking vowel: \"híd\" links with \"a\""_s
        << u"Most nouns with back-vowel endings link them with \"o\", but a smaller group links with \"a\" (-am). "
           "\"híd\" belongs to it, so learn it with its ending. Compare: \"fürdőkád\" → \"fürdőkádam\"."_s;
    // The text names four possible linking vowels, because to name the right one would give the
    // answer away.
    QTest::newRow("szendvicsm: the example is no word learnt with its endings")
        << Item::Noun << 98 << 1 << u"szendvicsm"_s
        << u"Linking vowel: \"szendvics\" needs a linking vowel before -m"_s
        << u"\"szendvics\" ends in a consonant, so a linking vowel (\"o\", \"a\", \"e\" or \"ö\") comes before -m. "
           "Only nouns that end in a vowel take -m directly. Compare: \"gáztűzhely\" → \"gáztűzhelyem\"."_s;
    // The same mistake as in the row before, on a noun with back vowels, so the example has to
    // change with the harmony of the item.
    QTest::newRow("ablakm: no linking vowel after a consonant")
        << Item::Noun << 0 << 1 << u"ablakm"_s << u"Linking vowel: \"ablak\" needs a linking vowel before -m"_s
        << u"\"ablak\" ends in a consonant, so a linking vowel (\"o\", \"a\", \"e\" or \"ö\") comes before -m. Only "
           "nouns that end in a vowel take -m directly. Compare: \"arc\" → \"arcom\"."_s;
    QTest::newRow("autóom: a linking vowel after a vowel")
        << Item::Noun << 47 << 1 << u"autóom"_s << u"Linking vowel: \"autó\" ends in a vowel"_s
        << u"\"autó\" ends in a vowel, so the ending follows it directly. A linking vowel comes only after a "
           "consonant. Compare: \"folyó\" → \"folyóm\"."_s;
    QTest::newRow("bankja → banka: bank takes j")
        << Item::Noun << 13 << 3 << u"banka"_s << u"Third person: \"bank\" takes the ending with \"j\""_s
        << u"After most consonants, some nouns take -a or -e for 'his or her' and others -ja or -je, so each noun is "
           "learnt with its ending. \"bank\" takes the one with \"j\". Compare: \"fiók\" → \"fiókja\"."_s;
    // Unlike bank above, whose j has to be learnt, has ends in a sound that settles the question,
    // so the text can give a reason.
    QTest::newRow("hasja: almost never j after s")
        << Item::Noun << 23 << 3 << u"hasja"_s << u"Third person: \"has\" ends in \"s\", so the ending has no \"j\""_s
        << u"After \"s\", \"sz\", \"z\", \"zs\", \"c\", \"cs\", \"j\", \"ly\", \"gy\" or \"ny\" the ending for 'his "
           "or her' almost always has no \"j\": -a or -e (\"anya\" → \"anyja\" is an exception, with \"ny\" "
           "before -ja). \"has\" ends in \"s\". Compare: \"ház\" → \"háza\"."_s;
    QTest::newRow("autóa: j after a vowel")
        << Item::Noun << 47 << 3 << u"autóa"_s << u"Third person: \"autó\" ends in a vowel, so the ending has \"j\""_s
        << u"\"autó\" ends in a vowel, and after a vowel the ending for 'his or her' almost always has \"j\": -ja or "
           "-je. Compare: \"folyó\" → \"folyója\"."_s;
    // The item has two accepted forms, ajtaja and ajtója. Losing its j, the first gives this
    // answer and the second gives ajtóa; both have to lead to the same text.
    QTest::newRow("ajtaa: j after a vowel, from the first form")
        << Item::Noun << 48 << 3 << u"ajtaa"_s << u"Third person: \"ajtó\" ends in a vowel, so the ending has \"j\""_s
        << u"\"ajtó\" ends in a vowel, and after a vowel the ending for 'his or her' almost always has \"j\": -ja or "
           "-je. Compare: \"folyó\" → \"folyója\"."_s;
    // Made from ajtója by changing its last letter. The first form, ajtaja, gives ajtaje in the
    // same way.
    QTest::newRow("ajtóje: vowel harmony, from the second form")
        << Item::Noun << 48 << 3 << u"ajtóje"_s << u"Vowel harmony: \"ajtó\" takes back-vowel endings"_s
        << u"\"ajtó\" has only back vowels, so it takes a back-vowel ending: -a or -ja. The endings -e or -je go "
           "with front-vowel words. Compare: \"folyó\" → \"folyója\"."_s;
    QTest::newRow("szobam: the final a not lengthened")
        << Item::Noun << 55 << 1 << u"szobam"_s << u"Long final vowel: the final \"a\" of \"szoba\" gets long"_s
        << u"A final \"a\" or \"e\" almost always becomes \"á\" or \"é\" when an ending follows; most other final "
           "vowels stay as they are. Compare: \"tea\" → \"teám\"."_s;
    // leckéje is cut into lecké and je, and the ending is put on the noun as it was given.
    // leckéja, with the long vowel and the wrong ending, counts as harmony.
    QTest::newRow("leckeje: the final e not lengthened")
        << Item::Noun << 152 << 3 << u"leckeje"_s << u"Long final vowel: the final \"e\" of \"lecke\" gets long"_s
        << u"A final \"a\" or \"e\" almost always becomes \"á\" or \"é\" when an ending follows; most other final "
           "vowels stay as they are. Compare: \"zsemle\" → \"zsemléje\"."_s;
    // The vowel of the ending is right and the stem is wrong. kanalom, with the stem right and the
    // vowel wrong, belongs to the linking vowel.
    QTest::newRow("kanálam: kanál shortens its á before a vowel")
        << Item::Noun << 25 << 1 << u"kanálam"_s << u"Stem change: \"kanál\" shortens its \"á\""_s
        << u"\"kanál\" shortens its long \"á\" before a possessive ending that begins with a vowel, as some nouns "
           "do; before an ending that begins with a consonant it stays long, as in \"kanálban\". Compare: \"pohár\" "
           "→ \"poharam\"."_s;
    QTest::newRow("levélem: the example is no noun of the lesson")
        << Item::Noun << 39 << 1 << u"levélem"_s << u"Stem change: \"levél\" shortens its \"é\""_s
        << u"\"levél\" shortens its long \"é\" before a possessive ending that begins with a vowel, as some nouns "
           "do; before an ending that begins with a consonant it stays long, as in \"levélben\". Compare: \"víz\" → "
           "\"vizem\"."_s;
    // Built from the whole noun and the ending of tükröm. étterem may serve as the example because
    // it loses a vowel in the same way.
    QTest::newRow("tüköröm: tükör loses a vowel")
        << Item::Noun << 46 << 1 << u"tüköröm"_s << u"Stem change: \"tükör\" loses a vowel"_s
        << u"\"tükör\" loses the vowel of its last syllable when a possessive ending that begins with a vowel "
           "follows, as some nouns do. Compare: \"étterem\" → \"éttermem\"."_s;
    // The headline is about the í before -ad. The text has to mention -ja as well, because there
    // the long í is right and a learner who knows hídja would see a contradiction.
    QTest::newRow("hídad: the long í stays before -ja")
        << Item::Noun << 29 << 2 << u"hídad"_s << u"Stem change: \"híd\" shortens its \"í\""_s
        << u"\"híd\" shortens its long \"í\" before a possessive ending that begins with a vowel, as some nouns do; "
           "before one that begins with a consonant, such as -ja, it stays long. Compare: \"út\" → \"utad\"."_s;
    // Made of the noun as it is and the ending -je. ajtó, which also changes its final vowel, can
    // be shown although its endings have the other harmony.
    QTest::newRow("idője: idő changes its final vowel")
        << Item::Noun << 50 << 3 << u"idője"_s << u"Stem change: \"idő\" changes its final \"ő\""_s
        << u"Before the ending for 'his or her', \"idő\" changes its final vowel, as a few nouns do. Compare: "
           "\"ajtó\" → \"ajtaja\"."_s;
    // Here the usual rule of the long final vowel is what leads to the mistake, so the example
    // shows a noun that does follow it.
    QTest::newRow("anyája: anya drops its final a")
        << Item::Noun << 151 << 3 << u"anyája"_s << u"Stem change: \"anya\" drops its final \"a\""_s
        << u"\"anya\" drops its final \"a\" before the ending for 'his or her', unlike most nouns in \"a\", which "
           "lengthen it. Compare: \"előszoba\" → \"előszobája\"."_s;
    // A right form in itself, only for another person, so the text explains what each ending means
    // and does not call the form wrong.
    QTest::newRow("ablakod in 1a: the ending of another person")
        << Item::Noun << 0 << 1 << u"ablakod"_s << u"Person: that is the ending for 'your', not 'my'"_s
        << u"The ending tells whose thing it is: one in -m means 'my', one in -d 'your', and -a, -ja, -e or -je 'his "
           "or her'. This item asks for 'my'. Compare: \"arc\" → \"arcom\"."_s;
    // The blanks around the answer have to be dropped before it is compared, otherwise it would
    // match no near-miss.
    QTest::newRow("ablak as given, typed with blanks")
        << Item::Noun << 0 << 3 << u"  ablak "_s << u"No ending: \"ablak\" needs the ending for 'his or her'"_s
        << u"You wrote \"ablak\" just as it was given, without an ending. For 'his or her' it takes one of -a, -ja, "
           "-e or -je. Compare: \"arc\" → \"arca\"."_s;

    // Verbs.
    QTest::newRow("dolgozikni: -ik stays")
        << Item::Verb << 1 << 0 << u"dolgozikni"_s << u"-ik verb: \"dolgozik\" drops its -ik"_s
        << u"-ik is the ending of the present tense for 'he or she', not part of the stem, so it comes off before "
           "the infinitive ending. Compare: \"befejeződik\" → \"befejeződni\"."_s;
    // The rule broken is the one about -ik, but dropping -ik alone would lead on to eszni. The
    // text therefore adds that the infinitive is irregular.
    QTest::newRow("eszikni: -ik stays on an irregular verb")
        << Item::Verb << 11 << 0 << u"eszikni"_s << u"-ik verb: \"eszik\" drops its -ik"_s
        << u"-ik is the ending of the present tense for 'he or she', not part of the stem, so it comes off before "
           "the infinitive ending. \"eszik\" also has an irregular infinitive. Compare: \"iszik\" → \"inni\"."_s;
    QTest::newRow("fekszikni: no example of another pattern, which would lead to *fenni")
        << Item::Verb << 62 << 0 << u"fekszikni"_s << u"-ik verb: \"fekszik\" drops its -ik"_s
        << u"-ik is the ending of the present tense for 'he or she', not part of the stem, so it comes off before "
           "the infinitive ending. \"fekszik\" also has an irregular infinitive, of a pattern of its own."_s;
    // Dropping -ik gives tetszni, which is wrong as well, so the text goes on to the linking vowel
    // and its example shows one.
    QTest::newRow("tetszikni: -ik stays, and then a linking vowel")
        << Item::Verb << 46 << 0 << u"tetszikni"_s << u"-ik verb: \"tetszik\" drops its -ik"_s
        << u"-ik is the ending of the present tense for 'he or she', not part of the stem, so it comes off before "
           "the infinitive ending. \"tetszik\" then needs a linking vowel before -ni. Compare: \"küld\" → "
           "\"küldeni\"."_s;
    QTest::newRow("dohányzikni: -ik stays on a stem that puts back a vowel")
        << Item::Verb << 7 << 0 << u"dohányzikni"_s << u"-ik verb: \"dohányzik\" drops its -ik"_s
        << u"-ik is the ending of the present tense for 'he or she', not part of the stem, so it comes off before "
           "the infinitive ending. \"dohányzik\" also has a vowel before the last consonant of its stem that drops "
           "before -ik and stays before -ni."_s;
    // The text gives both vowels with the rule that picks between them and leaves the choice to
    // the learner, since "tanít takes -ani" would be the answer.
    QTest::newRow("tanítni: the linking vowel left out")
        << Item::Verb << 9 << 0 << u"tanítni"_s << u"Infinitive ending: \"tanít\" takes a linking vowel"_s
        << u"After -ít, and after most stems that end in two different consonants, the infinitive puts a linking "
           "vowel before -ni: \"a\" after back vowels, \"e\" after front vowels. Compare: \"segít\" → \"segíteni\"."_s;
    QTest::newRow("tetszni: the linking vowel left out after two consonants")
        << Item::Verb << 46 << 0 << u"tetszni"_s << u"Infinitive ending: \"tetszik\" takes a linking vowel"_s
        << u"After -ít, and after most stems that end in two different consonants, the infinitive puts a linking "
           "vowel before -ni: \"a\" after back vowels, \"e\" after front vowels. Compare: \"küld\" → \"küldeni\"."_s;
    // Counts as an ending and not as irregular: tetsz with -eni is the infinitive, so the verb is
    // a regular one.
    QTest::newRow("segítani: the linking vowel of the other group")
        << Item::Verb << 14 << 0 << u"segítani"_s
        << u"Infinitive ending: the vowels of \"segít\" pick \"a\" or \"e\""_s
        << u"The linking vowel before -ni follows vowel harmony: \"a\" after back vowels (\"a\", \"á\", \"o\", "
           "\"ó\", \"u\", \"ú\"), \"e\" after front vowels. Compare: \"tetszik\" → \"tetszeni\"."_s;
    // tanulni needs no linking vowel. The text shows készít beside főz, one verb with the vowel
    // and one without.
    QTest::newRow("tanulani: a linking vowel too many")
        << Item::Verb << 0 << 0 << u"tanulani"_s << u"Infinitive ending: \"tanul\" takes no linking vowel"_s
        << u"Most verbs add -ni straight to the stem. A linking vowel comes before it mainly after -ít and after "
           "most stems that end in two different consonants, as in \"készít\" → \"készíteni\". Compare: \"főz\" → "
           "\"főzni\"."_s;
    QTest::newRow("dohányzni: the stem puts back its vowel")
        << Item::Verb << 7 << 0 << u"dohányzni"_s
        << u"Stem change: \"dohányzik\" gets back a vowel of its stem before -ni"_s
        << u"The stem of \"dohányzik\" has a vowel before its last consonant that drops before an ending that begins "
           "with a vowel, such as -ik, and stays before one that begins with a consonant, such as -ni."_s;
    // Has no example, for the same reason as dohányzni above: no other verb of the lesson puts a
    // vowel back into its stem.
    QTest::newRow("dohányzik as given")
        << Item::Verb << 7 << 0 << u"dohányzik"_s << u"No ending: \"dohányzik\" needs the infinitive ending"_s
        << u"You wrote \"dohányzik\" just as it was given, without the infinitive ending. The infinitive drops -ik and adds -ni, and \"dohányzik\" "
           "has a vowel before the last consonant of its stem that drops before -ik and stays before -ni."_s;
    // Both verbs shown drop their sz as eszik does, which everyVerb() tests wherever a text speaks
    // of the same pattern.
    QTest::newRow("eszni: irregular, with verbs of its pattern")
        << Item::Verb << 11 << 0 << u"eszni"_s << u"Irregular verb: \"eszik\" has an irregular infinitive"_s
        << u"\"eszik\" does not simply add -ni to its stem: its infinitive is irregular and has to be learnt. Verbs "
           "with the same pattern: \"iszik\" → \"inni\", \"visz\" → \"vinni\"."_s;
    QTest::newRow("iszni: no example holds inni")
        << Item::Verb << 13 << 0 << u"iszni"_s << u"Irregular verb: \"iszik\" has an irregular infinitive"_s
        << u"\"iszik\" does not simply add -ni to its stem: its infinitive is irregular and has to be learnt. Verbs "
           "with the same pattern: \"eszik\" → \"enni\", \"vesz\" → \"venni\"."_s;
    // feksz has no back vowel, so madeRegular() puts -eni on it, and the text speaks of -eni
    // because this is the ending the learner used.
    QTest::newRow("fekszeni: made as tetszeni is")
        << Item::Verb << 62 << 0 << u"fekszeni"_s << u"Irregular verb: \"fekszik\" has an irregular infinitive"_s
        << u"\"fekszik\" does not simply add -eni to its stem: its infinitive is irregular and has to be learnt. "
           "Another irregular infinitive: \"megy\" → \"menni\"."_s;
    QTest::newRow("veszeni: made as tetszeni is")
        << Item::Verb << 12 << 0 << u"veszeni"_s << u"Irregular verb: \"vesz\" has an irregular infinitive"_s
        << u"\"vesz\" does not simply add -eni to its stem: its infinitive is irregular and has to be learnt. Verbs "
           "with the same pattern: \"iszik\" → \"inni\", \"visz\" → \"vinni\"."_s;
    // van has no other verb of its pattern, so the text says "another irregular infinitive" and
    // claims no likeness.
    QTest::newRow("vanni: irregular, of a pattern of its own")
        << Item::Verb << 8 << 0 << u"vanni"_s << u"Irregular verb: \"van\" has an irregular infinitive"_s
        << u"\"van\" does not simply add -ni to its stem: its infinitive is irregular and has to be learnt. Another "
           "irregular infinitive: \"eszik\" → \"enni\"."_s;
    // The text for a verb left as given changes for an irregular one: it does not name -ni as the
    // ending to add, since that would lead to megyni.
    QTest::newRow("megy as given")
        << Item::Verb << 5 << 0 << u" megy"_s << u"No ending: \"megy\" needs the infinitive ending"_s
        << u"You wrote \"megy\" just as it was given, without the infinitive ending. Its infinitive is irregular and has to be learnt. Another "
           "irregular infinitive: \"van\" → \"lenni\"."_s;

    // The story, by sentence index 0..11.
    QTest::newRow("sentence 12: akar for akarnak")
        << Item::Story << 11 << 0 << u"Együtt akar moziba menni"_s << u"akar: make \"akar\" agree with \"mennek\""_s
        << u"\"akar\" takes the person of the verb it replaces: \"mennek\" is the form for 'they', so \"akar\" "
           "needs its 'they' form too. Compare: \"korán kel fel\" → \"korán akar felkelni\"."_s;
    // Expects the same texts as the row above: the small first letter and the extra blanks must
    // not change the diagnosis.
    QTest::newRow("sentence 12 typed small, with double blanks")
        << Item::Story << 11 << 0 << u"együtt  akar moziba   menni "_s
        << u"akar: make \"akar\" agree with \"mennek\""_s
        << u"\"akar\" takes the person of the verb it replaces: \"mennek\" is the form for 'they', so \"akar\" "
           "needs its 'they' form too. Compare: \"korán kel fel\" → \"korán akar felkelni\"."_s;
    // Every other first-person sentence shows "akarok", still to be given,
    // or "menni".
    QTest::newRow("sentence 9: akar left out, no example to give akarok away")
        << Item::FirstPersonStory << 8 << 0 << u"haza menni"_s << u"akar: the sentence still needs \"akar\""_s
        << u"Each phrase of this exercise is rewritten with the modal verb \"akar\" ('want') and the infinitive of "
           "its verb."_s;
    // The last sentence can serve as the example because it has akarunk and not akarok, which this
    // answer still lacks.
    QTest::newRow("sentence 2: akar left out, the example without akarok")
        << Item::FirstPersonStory << 1 << 0 << u"pontosan az irodába érkezni"_s
        << u"akar: the sentence still needs \"akar\""_s
        << u"Each phrase of this exercise is rewritten with the modal verb \"akar\" ('want') and the infinitive of "
           "its verb. Compare: \"együtt megyünk moziba\" → \"Együtt akarunk moziba menni\"."_s;
    QTest::newRow("sentence 3: akarja without a definite object")
        << Item::Story << 2 << 0 << u"három levelet akarja írni"_s
        << u"akar: \"akarja\" is the form for a definite object"_s
        << u"\"akarja\" is a form of \"akar\" for a definite object ('the letter', 'it'): \"akarom\", \"akarod\", "
           "\"akarja\" and so on. With no object, or an indefinite one ('a letter', 'three letters'), \"akar\" "
           "takes its other forms: \"akarok\", \"akarsz\" and so on. This sentence has no definite object. "
           "Compare: \"lemegy\" → \"le akar menni\"."_s;
    // The text adds a paragraph on "az irodába", because a noun with its article can look like the
    // definite object that would make akarja right.
    QTest::newRow("sentence 2: akarja, taking az irodába for an object")
        << Item::Story << 1 << 0 << u"pontosan akarja az irodába érkezni"_s
        << u"akar: \"akarja\" is the form for a definite object"_s
        << u"\"akarja\" is a form of \"akar\" for a definite object ('the letter', 'it'): \"akarom\", \"akarod\", "
           "\"akarja\" and so on. With no object, or an indefinite one ('a letter', 'three letters'), \"akar\" "
           "takes its other forms: \"akarok\", \"akarsz\" and so on. This sentence has no definite object. \"az "
           "irodába\" ('to the office') is not an object, as it says where to. Compare: \"három levelet ír\" → "
           "\"három levelet akar írni\"."_s;
    QTest::newRow("sentence 11: akarja, taking a barátnőjének for an object")
        << Item::Story << 10 << 0 << u"Telefonálni akarja"_s << u"akar: \"akarja\" is the form for a definite object"_s
        << u"\"akarja\" is a form of \"akar\" for a definite object ('the letter', 'it'): \"akarom\", \"akarod\", "
           "\"akarja\" and so on. With no object, or an indefinite one ('a letter', 'three letters'), \"akar\" "
           "takes its other forms: \"akarok\", \"akarsz\" and so on. This sentence has no definite object. \"a "
           "barátnőjének\" ('to her friend') is not an object, as it says to whom. Compare: \"együtt mennek "
           "moziba\" → \"Együtt akarnak moziba menni\"."_s;
    // The list of the other forms begins with akarsz here and leaves out akarok, which is the very
    // word still to be found. In the third-person rows it begins with akarok.
    QTest::newRow("sentence 1: akarom without a definite object")
        << Item::FirstPersonStory << 0 << 0 << u"korán akarom felkelni"_s
        << u"akar: \"akarom\" is the form for a definite object"_s
        << u"\"akarom\" is a form of \"akar\" for a definite object ('the letter', 'it'): \"akarom\", \"akarod\", "
           "\"akarja\" and so on. With no object, or an indefinite one ('a letter', 'three letters'), \"akar\" "
           "takes its other forms: \"akarsz\", \"akar\" and so on. This sentence has no definite object. Compare: "
           "\"együtt megyünk moziba\" → \"Együtt akarunk moziba menni\"."_s;
    QTest::newRow("sentence 11: akarom without any object")
        << Item::FirstPersonStory << 10 << 0 << u"Telefonálni akarom"_s
        << u"akar: \"akarom\" is the form for a definite object"_s
        << u"\"akarom\" is a form of \"akar\" for a definite object ('the letter', 'it'): \"akarom\", \"akarod\", "
           "\"akarja\" and so on. With no object, or an indefinite one ('a letter', 'three letters'), \"akar\" "
           "takes its other forms: \"akarsz\", \"akar\" and so on. This sentence has no definite object. \"a "
           "barátnőmnek\" ('to my friend') is not an object, as it says to whom. Compare: \"együtt megyünk "
           "moziba\" → \"Együtt akarunk moziba menni\"."_s;
    QTest::newRow("sentence 3: the finite verb after akar")
        << Item::Story << 2 << 0 << u"három levelet akar ír"_s
        << u"Infinitive after akar: the other verb takes its -ni form"_s
        << u"With \"akar\" the other verb stands in the infinitive, the form in -ni, and only \"akar\" shows the "
           "person. Compare: \"nem ebédel\" → \"Nem akar ebédelni\"."_s;
    // "nem marad otthon" → "nem akar otthon maradni" would give maradni away.
    QTest::newRow("sentence 8: the finite verb after akar, no example holds maradni")
        << Item::Story << 7 << 0 << u"5 óráig akar bent marad"_s
        << u"Infinitive after akar: the other verb takes its -ni form"_s
        << u"With \"akar\" the other verb stands in the infinitive, the form in -ni, and only \"akar\" shows the "
           "person. Compare: \"együtt mennek moziba\" → \"Együtt akarnak moziba menni\"."_s;
    // The verb in the wrong form is maradok here, the one from the first-person prompt. marad in
    // its place would name no rule.
    QTest::newRow("sentence 8: the same in the first person")
        << Item::FirstPersonStory << 7 << 0 << u"5 óráig akarok bent maradok"_s
        << u"Infinitive after akar: the other verb takes its -ni form"_s
        << u"With \"akar\" the other verb stands in the infinitive, the form in -ni, and only \"akar\" shows the "
           "person. Compare: \"együtt megyünk moziba\" → \"Együtt akarunk moziba menni\"."_s;
    // The number in words must not stand in the way of the diagnosis: text and example are the
    // same as for the answer with the figure.
    QTest::newRow("sentence 8: the same with the number in words")
        << Item::Story << 7 << 0 << u"öt óráig akar bent marad"_s
        << u"Infinitive after akar: the other verb takes its -ni form"_s
        << u"With \"akar\" the other verb stands in the infinitive, the form in -ni, and only \"akar\" shows the "
           "person. Compare: \"együtt mennek moziba\" → \"Együtt akarnak moziba menni\"."_s;
    // The prompt has lemegyek in one word. le already stands in front of akarok, so the near-miss
    // is made with megyek alone.
    QTest::newRow("sentence 4: the prefix kept and the verb finite")
        << Item::FirstPersonStory << 3 << 0 << u"le akarok megyek"_s
        << u"Infinitive after akar: the other verb takes its -ni form"_s
        << u"With \"akar\" the other verb stands in the infinitive, the form in -ni, and only \"akar\" shows the "
           "person. Compare: \"nem ebédelek\" → \"Nem akarok ebédelni\"."_s;
    QTest::newRow("sentence 6: eszik made regular after akar")
        << Item::Story << 5 << 0 << u"egy szendvicset akar eszni"_s
        << u"Infinitive after akar: \"eszik\" has an irregular infinitive"_s
        << u"After \"akar\" the other verb stands in its own infinitive, and an irregular verb keeps its irregular "
           "infinitive there: \"eszik\" does not simply add -ni to its stem. Compare: \"egy kólát iszik\" → \"egy "
           "kólát akar inni\"."_s;
    // The mirror image of the row before: each of the two sentences serves as the example for the
    // other, as neither infinitive is part of the other.
    QTest::newRow("sentence 7: iszik made regular after akar")
        << Item::Story << 6 << 0 << u"egy kólát akar iszni"_s
        << u"Infinitive after akar: \"iszik\" has an irregular infinitive"_s
        << u"After \"akar\" the other verb stands in its own infinitive, and an irregular verb keeps its irregular "
           "infinitive there: \"iszik\" does not simply add -ni to its stem. Compare: \"egy szendvicset eszik\" → "
           "\"egy szendvicset akar enni\"."_s;
    // Differs from eszni in the ending the text names, -eni, so that it speaks of what the learner
    // wrote.
    QTest::newRow("sentence 6: eszik made regular with a linking vowel")
        << Item::Story << 5 << 0 << u"egy szendvicset akar eszeni"_s
        << u"Infinitive after akar: \"eszik\" has an irregular infinitive"_s
        << u"After \"akar\" the other verb stands in its own infinitive, and an irregular verb keeps its irregular "
           "infinitive there: \"eszik\" does not simply add -eni to its stem. Compare: \"egy kólát iszik\" → \"egy "
           "kólát akar inni\"."_s;
    // The example ends in enni. That is the end of menni but does not hold it, so it passes the
    // test for words still to be given.
    QTest::newRow("sentence 4: megy made regular, no example holds menni")
        << Item::Story << 3 << 0 << u"le akar megyni"_s
        << u"Infinitive after akar: \"megy\" has an irregular infinitive"_s
        << u"After \"akar\" the other verb stands in its own infinitive, and an irregular verb keeps its irregular "
           "infinitive there: \"megy\" does not simply add -ni to its stem. Compare: \"egy szendvicset eszik\" → "
           "\"egy szendvicset akar enni\"."_s;
    // "haza akar menni", the only other sentence with the prefix in front,
    // would all but give "le akar menni" away.
    QTest::newRow("sentence 4: the prefix joined to the infinitive")
        << Item::Story << 3 << 0 << u"akar lemenni"_s
        << u"Verbal prefix: the prefix \"le\" stands in front of \"akar\" here"_s
        << u"When no word before the verb is stressed, a prefix such as \"le\" leaves its verb and stands in front "
           "of \"akar\". Joining it to the infinitive is good Hungarian too, but it stresses the word before "
           "\"akar\"; this exercise asks for the prefix in front."_s;
    // Here the learner has kept the order of an English phrasal verb, and the text covers both
    // places where the prefix may stand. No example is shown, as with the row before.
    QTest::newRow("sentence 4: the prefix after the infinitive")
        << Item::Story << 3 << 0 << u"akar menni le"_s
        << u"Verbal prefix: the prefix \"le\" stands in front of \"akar\" here"_s
        << u"With \"akar\" a prefix such as \"le\" stands in front of \"akar\" or joined to the infinitive, not "
           "after the infinitive. When no word before the verb is stressed, as here, it stands in front of "
           "\"akar\"."_s;
    // Good Hungarian with another stress, so the text says so and speaks of what this exercise
    // asks for. The row below, with fel after the infinitive, gets no such allowance.
    QTest::newRow("sentence 1: the prefix before akar")
        << Item::Story << 0 << 0 << u"korán fel akar kelni"_s
        << u"Verbal prefix: the prefix \"fel\" stays on the infinitive here"_s
        << u"Here \"korán\" stands stressed right before \"akar\", so the prefix \"fel\" stays joined to the "
           "infinitive. Putting \"fel\" in front of \"akar\" is good Hungarian too, but then \"korán\" loses that "
           "stress; this exercise keeps the prefix on the infinitive. Compare: \"lemegy\" → \"le akar menni\"."_s;
    QTest::newRow("sentence 1: the prefix after the infinitive, as in the prompt")
        << Item::Story << 0 << 0 << u"korán akar kelni fel"_s
        << u"Verbal prefix: the prefix \"fel\" stays on the infinitive here"_s
        << u"In the prompt \"fel\" follows \"kel\" because \"korán\" stands stressed right before the verb. With "
           "\"akar\" a prefix does not follow the infinitive: here \"korán\" stands stressed right before \"akar\", "
           "and \"fel\" stays joined to the infinitive. Compare: \"lemegy\" → \"le akar menni\"."_s;
    // This is the order that sentenceTable() builds by moving akar one place on, so the text can
    // say which verb's place akar has to take.
    QTest::newRow("sentence 1: akar after the infinitive")
        << Item::Story << 0 << 0 << u"korán felkelni akar"_s << u"Word order: \"akar\" takes the place of \"kel\""_s
        << u"This exercise puts \"akar\" where the verb of the prompt stands, and the infinitive at the end. Other "
           "orders can be good Hungarian too, but they stress a different word. Compare: \"pontosan érkezik az "
           "irodába\" → \"Pontosan akar az irodába érkezni\"."_s;
    // Not one of the near-misses that sentenceTable() builds, so only rows such as this one hold
    // the program to naming the word order for other arrangements of the right words.
    QTest::newRow("sentence 1: the words right, akar first as in English")
        << Item::Story << 0 << 0 << u"akar korán felkelni"_s
        << u"Word order: the words are right; the order is not this exercise's"_s
        << u"All the words are right, but they stand in another order than this exercise asks for. This exercise "
           "puts \"akar\" where the verb of the prompt stands, and the infinitive at the end. Compare: \"pontosan "
           "érkezik az irodába\" → \"Pontosan akar az irodába érkezni\"."_s;
    QTest::newRow("sentence 10: the words right, the infinitive not at the end")
        << Item::Story << 9 << 0 << u"nem akar maradni otthon"_s
        << u"Word order: the words are right; the order is not this exercise's"_s
        << u"All the words are right, but they stand in another order than this exercise asks for. This exercise "
           "puts \"akar\" where the verb of the prompt stands, and the infinitive at the end. Compare: \"együtt "
           "mennek moziba\" → \"Együtt akarnak moziba menni\"."_s;
    // le stands alone here, so the words are those of the right answer and only their order
    // differs. Joined as lemenni, they would be other words, and the answer would fall under the
    // prefix.
    QTest::newRow("sentence 4: the words right, akar before the prefix")
        << Item::Story << 3 << 0 << u"akar le menni"_s
        << u"Word order: the words are right; the order is not this exercise's"_s
        << u"All the words are right, but they stand in another order than this exercise asks for. A prefix that "
           "leaves its verb stands right before \"akar\", and the infinitive comes after it."_s;
    // akarok is the last word of the right answer, so it can only change places with the one
    // before it. The usual text, with the infinitive at the end, would be wrong for this sentence.
    QTest::newRow("sentence 11: akar first")
        << Item::FirstPersonStory << 10 << 0 << u"akarok telefonálni"_s
        << u"Word order: the infinitive comes first here"_s
        << u"When the prompt is the verb alone, this exercise's sentence begins with the infinitive, and \"akarok\" "
           "follows it. Putting \"akarok\" first is good Hungarian too, with a different stress, but this exercise "
           "asks for the infinitive first."_s;
}

void TestDiagnosis::learnerMistakes()
{
    QFETCH(Item, item);
    QFETCH(int, index);
    QFETCH(int, person);
    QFETCH(QString, answer);
    QFETCH(QString, headline);
    QFETCH(QString, explanation);
    const std::optional<Diagnosis> found = diagnose(item, index, person, answer);
    // Has to come before the comparisons: it leaves the slot when there is no diagnosis, and the
    // lines below read from it.
    QVERIFY(found);
    // Both texts are compared in full, so a change of wording in the program has to be made in the
    // table as well.
    QCOMPARE(found->headline(), headline);
    QCOMPARE(found->explanation, explanation);
}

void TestDiagnosis::noRuleNamed_data()
{
    QTest::addColumn<Item>("item");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("person");
    QTest::addColumn<QString>("answer");

    QTest::newRow("fotelem, the second form") << Item::Noun << 15 << 1 << u"fotelem"_s;
    QTest::newRow("virága, the second form") << Item::Noun << 81 << 3 << u"virága"_s;
    QTest::newRow("ajtója, the second form") << Item::Noun << 48 << 3 << u"ajtója"_s;
    QTest::newRow("pulóverje, the second form") << Item::Noun << 101 << 3 << u"pulóverje"_s;
    QTest::newRow("ablakom, the right form") << Item::Noun << 0 << 1 << u"ablakom"_s;
    // fotelom with a for o breaks the linking vowel, fotelem with a for e breaks harmony. The
    // program cannot know which form the learner had in mind.
    QTest::newRow("fotelam: linking vowel or vowel harmony") << Item::Noun << 15 << 1 << u"fotelam"_s;
    // The same for person 2: fotelod gives it by harmony, foteled by rounding.
    QTest::newRow("fotelöd: vowel harmony or rounding") << Item::Noun << 15 << 2 << u"fotelöd"_s;
    // anyja without its j and the noun left as given are the same word.
    QTest::newRow("anya for anyja: no ending or third person") << Item::Noun << 151 << 3 << u"anya"_s;
    QTest::newRow("ablakat: no rule") << Item::Noun << 0 << 1 << u"ablakat"_s;
    // The letters are those of the right form, so no rule of the lesson is broken, and a capital
    // alone gets no explanation.
    QTest::newRow("Ablakom: only the case") << Item::Noun << 0 << 1 << u"Ablakom"_s;
    QTest::newRow("empty noun answer") << Item::Noun << 0 << 1 << QString();
    // An index past the last noun must give no diagnosis. The answer is one that would name a rule
    // at index 0, so the result depends on the index.
    QTest::newRow("noun outside the table") << Item::Noun << 155 << 1 << u"ablak"_s;
    // ablak would be "No ending" for persons 1 to 3, so here the person alone makes the
    // difference.
    QTest::newRow("person outside 1 to 3") << Item::Noun << 0 << 4 << u"ablak"_s;
    QTest::newRow("tanulni, the right form") << Item::Verb << 0 << 0 << u"tanulni"_s;
    QTest::newRow("lennni: no rule") << Item::Verb << 8 << 0 << u"lennni"_s;
    // esz has only front vowels, so madeRegular() makes eszni and eszeni but not this.
    QTest::newRow("eszani: no rule for an irregular verb") << Item::Verb << 11 << 0 << u"eszani"_s;
    QTest::newRow("verb outside the table") << Item::Verb << 74 << 0 << u"tanul"_s;
    QTest::newRow("sentence 1 right") << Item::Story << 0 << 0 << u"korán akar felkelni"_s;
    // The second sentence begins with the answer, and the check puts in the capital, so small
    // letters are right here.
    QTest::newRow("sentence 2 typed small is right") << Item::Story << 1 << 0 << u"pontosan akar az irodába érkezni"_s;
    // The prompt has no akar at all, but it is not the right answer with akar taken out either,
    // since the verb is still finite.
    QTest::newRow("the prompt unchanged") << Item::Story << 2 << 0 << u"három levelet ír"_s;
    QTest::newRow("sentence 8 with the number in words") << Item::Story << 7 << 0 << u"öt óráig akar bent maradni"_s;
    QTest::newRow("sentence 8 with the number in words, first person")
        << Item::FirstPersonStory << 7 << 0 << u"öt óráig akarok bent maradni"_s;
    // The first answer does not begin its sentence, so the capital is not put right. The words are
    // in their right order all the same, and the text about word order would be false.
    QTest::newRow("the right order with a capital is no word order") << Item::Story << 0 << 0
                                                                     << u"Korán akar felkelni"_s;
    // The same words appear, but one of them twice. A comparison that did not count them would
    // take this for the right words in another order.
    QTest::newRow("a word too many is no word order") << Item::Story << 0 << 0 << u"akar korán korán felkelni"_s;
    // The story has the indexes 0 to 11, so this is the first one past its end.
    QTest::newRow("sentence outside the story") << Item::Story << 12 << 0 << u"akar"_s;
}

void TestDiagnosis::noRuleNamed()
{
    QFETCH(Item, item);
    QFETCH(int, index);
    QFETCH(int, person);
    QFETCH(QString, answer);
    const std::optional<Diagnosis> found = diagnose(item, index, person, answer);
    // headline() is asked for only when a diagnosis is there; without one the message is empty and
    // is not shown.
    QVERIFY2(!found, found ? qPrintable(found->headline()) : "");
}

void TestDiagnosis::mistakesOfEnglishSpeakers_data()
{
    QTest::addColumn<Item>("item");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("person");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("rule"); // the rule it names, empty for none, "right" for a right answer

    auto row = [](Item item, int index, int person, const QString& answer, const QString& rule) {
        // Indexed by the value of Item, so the order has to follow the enum: Noun, Verb, Story,
        // FirstPersonStory.
        static const char* const kinds[] = {"noun", "verb", "story", "first-person story"};
        QTest::addRow("%s %d, %s", kinds[int(item)], index, qPrintable(answer))
            << item << index << person << answer << rule;
    };
    // Slips of vowel harmony and of the linking vowels, j after a vowel or a
    // sibilant, the stems that change, the endings of another person; -ik
    // kept, linking vowels before -ni, irregular infinitives made regular;
    // the finite verb after akar, the prefix in the wrong place, the form
    // for a definite object, the order of English; and right answers typed
    // as learners type them.
    row(Item::Noun, 44, 1, u"kertom"_s, u"Vowel harmony"_s);
    row(Item::Noun, 0, 1, u"ablakem"_s, u"Vowel harmony"_s);
    row(Item::Noun, 2, 1, u"asztalam"_s, u"Linking vowel"_s);
    row(Item::Noun, 84, 1, u"házom"_s, u"Linking vowel"_s);
    row(Item::Noun, 40, 1, u"székom"_s, u"Vowel harmony"_s);
    row(Item::Noun, 46, 1, u"tüköröm"_s, u"Stem change"_s);
    // The stem tükr- is right, and ö has become e, so rounding is the one rule broken.
    row(Item::Noun, 46, 1, u"tükrem"_s, u"Rounding"_s);
    row(Item::Noun, 27, 1, u"poharom"_s, u"Linking vowel"_s);
    // Two slips in one word: the á is not shortened and o stands for a. Each rule is broken alone
    // in the tables, so this is no near-miss, unlike poharom above.
    row(Item::Noun, 27, 1, u"pohárom"_s, u""_s);
    row(Item::Noun, 55, 1, u"szobam"_s, u"Long final vowel"_s);
    row(Item::Noun, 47, 3, u"autóa"_s, u"Third person"_s);
    row(Item::Noun, 44, 3, u"kertja"_s, u"Vowel harmony"_s);
    row(Item::Noun, 84, 3, u"házja"_s, u"Third person"_s);
    row(Item::Noun, 13, 3, u"banka"_s, u"Third person"_s);
    row(Item::Noun, 39, 1, u"levélem"_s, u"Stem change"_s);
    row(Item::Noun, 34, 1, u"névem"_s, u"Stem change"_s);
    row(Item::Noun, 37, 1, u"kézem"_s, u"Stem change"_s);
    row(Item::Noun, 102, 1, u"vízem"_s, u"Stem change"_s);
    row(Item::Noun, 89, 1, u"útam"_s, u"Stem change"_s);
    row(Item::Noun, 60, 1, u"lányam"_s, u"Linking vowel"_s);
    row(Item::Noun, 151, 3, u"anyája"_s, u"Stem change"_s);
    // The short a is kept before -ja. anyja is not built on the lengthened noun, so the rule of
    // the long final vowel makes nothing here, and the stem change makes anyája.
    row(Item::Noun, 151, 3, u"anyaja"_s, u""_s);
    row(Item::Noun, 14, 1, u"fiókem"_s, u"Vowel harmony"_s);
    row(Item::Noun, 115, 1, u"sofőrom"_s, u"Vowel harmony"_s);
    row(Item::Noun, 114, 1, u"gyümölcsem"_s, u"Rounding"_s);
    row(Item::Noun, 76, 1, u"kabátam"_s, u"Linking vowel"_s);
    row(Item::Noun, 0, 1, u"ablakod"_s, u"Person"_s);
    row(Item::Noun, 0, 1, u"ablak"_s, u"No ending"_s);
    row(Item::Noun, 120, 3, u"kávéje"_s, u"Vowel harmony"_s);
    row(Item::Noun, 133, 3, u"tévéja"_s, u"Vowel harmony"_s);
    row(Item::Noun, 68, 1, u"íróasztalem"_s, u"Vowel harmony"_s);
    row(Item::Noun, 35, 1, u"ingom"_s, u"Vowel harmony"_s);
    row(Item::Noun, 38, 1, u"könyvöm"_s, u"Rounding"_s);
    row(Item::Noun, 25, 1, u"kanálam"_s, u"Stem change"_s);
    row(Item::Noun, 25, 1, u"kanalom"_s, u"Linking vowel"_s);
    row(Item::Noun, 48, 3, u"ajtója"_s, u"right"_s);
    // Made from the second accepted form, ajtója, by dropping its j; the first gives ajtaa.
    row(Item::Noun, 48, 3, u"ajtóa"_s, u"Third person"_s);
    row(Item::Noun, 15, 1, u"fotelom"_s, u"right"_s);
    row(Item::Noun, 15, 1, u"fotelem"_s, u"right"_s);
    row(Item::Noun, 101, 3, u"pulóverje"_s, u"right"_s);
    row(Item::Noun, 81, 3, u"virága"_s, u"right"_s);
    row(Item::Noun, 152, 3, u"leckéja"_s, u"Vowel harmony"_s);
    row(Item::Noun, 57, 1, u"utcám"_s, u"right"_s);
    row(Item::Noun, 57, 1, u"utcam"_s, u"Long final vowel"_s);
    row(Item::Noun, 50, 3, u"idője"_s, u"Stem change"_s);
    row(Item::Noun, 92, 1, u"étteremem"_s, u"Stem change"_s);
    // órám can go wrong as óram or as óráom. This answer does both at once and so names neither
    // rule.
    row(Item::Noun, 54, 1, u"óraom"_s, u""_s);
    row(Item::Noun, 54, 2, u"órád"_s, u"right"_s);
    row(Item::Noun, 111, 1, u"liftem"_s, u"right"_s);
    row(Item::Noun, 23, 1, u"hasom"_s, u"Linking vowel"_s);
    row(Item::Noun, 21, 1, u"ágyom"_s, u"Linking vowel"_s);
    row(Item::Verb, 0, 0, u"tanulani"_s, u"Infinitive ending"_s);
    row(Item::Verb, 1, 0, u"dolgozikni"_s, u"-ik verb"_s);
    row(Item::Verb, 11, 0, u"eszni"_s, u"Irregular verb"_s);
    row(Item::Verb, 13, 0, u"iszni"_s, u"Irregular verb"_s);
    row(Item::Verb, 5, 0, u"megyni"_s, u"Irregular verb"_s);
    row(Item::Verb, 8, 0, u"vanni"_s, u"Irregular verb"_s);
    row(Item::Verb, 62, 0, u"fekszni"_s, u"Irregular verb"_s);
    row(Item::Verb, 62, 0, u"fekszeni"_s, u"Irregular verb"_s);
    row(Item::Verb, 12, 0, u"veszeni"_s, u"Irregular verb"_s);
    row(Item::Verb, 57, 0, u"viszni"_s, u"Irregular verb"_s);
    row(Item::Verb, 2, 0, u"készítni"_s, u"Infinitive ending"_s);
    row(Item::Verb, 9, 0, u"tanítni"_s, u"Infinitive ending"_s);
    row(Item::Verb, 14, 0, u"segítani"_s, u"Infinitive ending"_s);
    row(Item::Verb, 55, 0, u"küldni"_s, u"Infinitive ending"_s);
    // Stands among the irregular verbs by its look only: tetszeni is tetsz with -eni, so leaving
    // out the vowel is a slip of the ending.
    row(Item::Verb, 46, 0, u"tetszni"_s, u"Infinitive ending"_s);
    row(Item::Verb, 7, 0, u"dohányzni"_s, u"Stem change"_s);
    row(Item::Verb, 73, 0, u"úszikni"_s, u"-ik verb"_s);
    row(Item::Verb, 16, 0, u"lakikni"_s, u"-ik verb"_s);
    row(Item::Verb, 49, 0, u"érkezikni"_s, u"-ik verb"_s);
    row(Item::Verb, 62, 0, u"feküdni"_s, u"right"_s);
    row(Item::Verb, 37, 0, u"mosni"_s, u"right"_s);
    row(Item::Verb, 72, 0, u"tudni"_s, u"right"_s);
    row(Item::Verb, 6, 0, u"jönni"_s, u"right"_s);
    // One n has been lost, a slip of spelling that no rule of the lesson makes. The next two rows
    // are of the same kind.
    row(Item::Verb, 6, 0, u"jöni"_s, u""_s);
    row(Item::Verb, 5, 0, u"meni"_s, u""_s);
    row(Item::Verb, 11, 0, u"eni"_s, u""_s);
    row(Item::Verb, 58, 0, u"akarni"_s, u"right"_s);
    row(Item::Verb, 63, 0, u"felkelni"_s, u"right"_s);
    // The rule of the verbal prefix belongs to the sentences; for a single verb no near-miss puts
    // the prefix behind.
    row(Item::Verb, 63, 0, u"kelni fel"_s, u""_s);
    row(Item::Verb, 21, 0, u"pihenni"_s, u"right"_s);
    row(Item::Verb, 21, 0, u"piheni"_s, u""_s);
    row(Item::Story, 0, 0, u"korán akar felkel"_s, u"Infinitive after akar"_s);
    row(Item::Story, 0, 0, u"korán akar kelni fel"_s, u"Verbal prefix"_s);
    row(Item::Story, 0, 0, u"korán fel akar kelni"_s, u"Verbal prefix"_s);
    row(Item::Story, 0, 0, u"korán felkelni akar"_s, u"Word order"_s);
    row(Item::Story, 0, 0, u"akar korán felkelni"_s, u"Word order"_s);
    row(Item::Story, 0, 0, u"korán akar felkelni"_s, u"right"_s);
    // The prefix is gone altogether. The near-misses move fel about but do not drop it, so no rule
    // is named.
    row(Item::Story, 0, 0, u"korán akar kelni"_s, u""_s);
    row(Item::Story, 1, 0, u"pontosan akar érkezni az irodába"_s, u"Word order"_s);
    row(Item::Story, 1, 0, u"pontosan akar az irodába érkezni"_s, u"right"_s);
    // A wrong case ending on iroda, which is not what this exercise is about.
    row(Item::Story, 1, 0, u"Pontosan akar az irodában érkezni"_s, u""_s);
    row(Item::Story, 2, 0, u"három levelet akarja írni"_s, u"akar"_s);
    row(Item::Story, 2, 0, u"három levelet akarok írni"_s, u"akar"_s);
    row(Item::Story, 2, 0, u"három levél akar írni"_s, u""_s);
    // Two changes at once, the prefix joined and akar moved behind the infinitive, so neither rule
    // is named alone. "hazamenni akar" below is the same.
    row(Item::Story, 3, 0, u"lemenni akar"_s, u""_s);
    row(Item::Story, 3, 0, u"le akar megy"_s, u"Infinitive after akar"_s);
    row(Item::Story, 3, 0, u"le akar megyni"_s, u"Infinitive after akar"_s);
    // With le written apart, the words are those of the right answer, which makes it word order
    // and not the prefix.
    row(Item::Story, 3, 0, u"akar le menni"_s, u"Word order"_s);
    row(Item::Story, 3, 0, u"le akar menni"_s, u"right"_s);
    row(Item::Story, 4, 0, u"nem akar ebédelni"_s, u"right"_s);
    row(Item::Story, 4, 0, u"nem akar ebédel"_s, u"Infinitive after akar"_s);
    row(Item::Story, 4, 0, u"nem ebédelni akar"_s, u"Word order"_s);
    row(Item::Story, 5, 0, u"egy szendvicset akar eszni"_s, u"Infinitive after akar"_s);
    row(Item::Story, 5, 0, u"egy szendvicset akar eszik"_s, u"Infinitive after akar"_s);
    row(Item::Story, 5, 0, u"egy szendvicset akarja enni"_s, u"akar"_s);
    row(Item::Story, 5, 0, u"egy szendvicset akar eszeni"_s, u"Infinitive after akar"_s);
    row(Item::Story, 6, 0, u"egy kólát akar inni"_s, u"right"_s);
    row(Item::Story, 6, 0, u"egy kóla akar inni"_s, u""_s);
    row(Item::Story, 7, 0, u"5 óráig akar bent marad"_s, u"Infinitive after akar"_s);
    row(Item::Story, 7, 0, u"öt óráig akar bent marad"_s, u"Infinitive after akar"_s);
    row(Item::Story, 7, 0, u"5 óráig akar maradni bent"_s, u"Word order"_s);
    row(Item::Story, 7, 0, u"öt óráig akar bent maradni"_s, u"right"_s);
    row(Item::Story, 7, 0, u"5 óráig bent akar maradni"_s, u"Word order"_s);
    row(Item::Story, 8, 0, u"haza akar megyni"_s, u"Infinitive after akar"_s);
    row(Item::Story, 8, 0, u"akar hazamenni"_s, u"Verbal prefix"_s);
    // Compare the row before: with akar in front, only the place of haza is wrong, and the rule of
    // the prefix is named.
    row(Item::Story, 8, 0, u"hazamenni akar"_s, u""_s);
    row(Item::Story, 9, 0, u"nem akar maradni otthon"_s, u"Word order"_s);
    row(Item::Story, 9, 0, u"nem akar otthon marad"_s, u"Infinitive after akar"_s);
    row(Item::Story, 10, 0, u"akar telefonálni"_s, u"Word order"_s);
    row(Item::Story, 10, 0, u"telefonálni akarja"_s, u"akar"_s);
    row(Item::Story, 10, 0, u"telefonálni akar"_s, u"right"_s);
    row(Item::Story, 11, 0, u"együtt akar moziba menni"_s, u"akar"_s);
    row(Item::Story, 11, 0, u"együtt akarnak menni moziba"_s, u"Word order"_s);
    row(Item::Story, 11, 0, u"együtt akarnak moziba megyni"_s, u"Infinitive after akar"_s);
    row(Item::Story, 11, 0, u"együtt akarnak moziba mennek"_s, u"Infinitive after akar"_s);
    // Right in the story told about her, wrong in the one she tells herself: the same words are
    // judged by the person of the item.
    row(Item::FirstPersonStory, 0, 0, u"korán akar felkelni"_s, u"akar"_s);
    row(Item::FirstPersonStory, 0, 0, u"korán akarom felkelni"_s, u"akar"_s);
    row(Item::FirstPersonStory, 0, 0, u"korán akarok felkelni"_s, u"right"_s);
    row(Item::FirstPersonStory, 11, 0, u"együtt akarnak moziba menni"_s, u"akar"_s);
    row(Item::FirstPersonStory, 11, 0, u"együtt akarunk moziba menni"_s, u"right"_s);
    row(Item::FirstPersonStory, 6, 0, u"egy kólát akarok iszni"_s, u"Infinitive after akar"_s);
    row(Item::FirstPersonStory, 10, 0, u"telefonálni akarok"_s, u"right"_s);
    row(Item::FirstPersonStory, 10, 0, u"akarok telefonálni"_s, u"Word order"_s);
    row(Item::FirstPersonStory, 3, 0, u"le akarok menni"_s, u"right"_s);
    row(Item::FirstPersonStory, 3, 0, u"le akarom menni"_s, u"akar"_s);
    row(Item::FirstPersonStory, 7, 0, u"öt óráig akarok bent maradni"_s, u"right"_s);
    // marad is the verb of the third-person prompt. Near-misses are made with the verb of the
    // item's own prompt, here maradok, so this names nothing.
    row(Item::FirstPersonStory, 7, 0, u"5 óráig akarok bent marad"_s, u""_s);
    row(Item::FirstPersonStory, 9, 0, u"nem akarok maradni otthon"_s, u"Word order"_s);
    row(Item::FirstPersonStory, 1, 0, u"pontosan akarok az irodába érkezni"_s, u"right"_s);
    row(Item::FirstPersonStory, 1, 0, u"pontosan akarok érkezni az irodába"_s, u"Word order"_s);
    row(Item::FirstPersonStory, 5, 0, u"egy szendvicset akarok eszem"_s, u"Infinitive after akar"_s);
}

// A list of mistakes that English-speaking learners make on these items:
// none names a rule that it does not break, and no right answer is taken
// for a mistake.
void TestDiagnosis::mistakesOfEnglishSpeakers()
{
    QFETCH(Item, item);
    QFETCH(int, index);
    QFETCH(int, person);
    QFETCH(QString, answer);
    QFETCH(QString, rule);
    bool accepted = false;
    // Whether the answer is right is worked out here without the diagnosis, so that the two can be
    // held against each other.
    switch (item) {
    case Item::Noun:
        accepted = wordform::acceptedForms(index, person).contains(answerText(answer));
        break;
    case Item::Verb:
        accepted = wordform::infinitive(index) == answerText(answer);
        break;
    case Item::Story:
    case Item::FirstPersonStory: {
        const bool firstPerson = item == Item::FirstPersonStory;
        // checkedAnswer() is given the index as well as the answer, because whether a small first
        // letter is put right depends on the sentence.
        accepted = rewrite::acceptedAnswers(rewrite::storyAnswer(index, firstPerson))
                       .contains(rewrite::checkedAnswer(index, answer));
        break;
    }
    }
    // Tested in both directions: a row marked as right has to be accepted, and a mistake, whether
    // it names a rule or not, must not be.
    QCOMPARE(accepted, rule == u"right"_s);
    const std::optional<Diagnosis> found = diagnose(item, index, person, answer);
    const QString named = found ? ruleName(found->rule) : QString();
    // Right answers and mistakes without a rule both have to come back without a diagnosis; the
    // comparison of accepted above keeps the two apart.
    QCOMPARE(named, rule == u"right"_s ? QString() : rule);
}

void TestDiagnosis::wholeWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<bool>("contains");

    QTest::newRow("alone") << u"kertem"_s << u"kertem"_s << true;
    QTest::newRow("before a full stop") << u"Compare: kert → kertem."_s << u"kertem"_s << true;
    QTest::newRow("capital letter") << u"Kertem is it."_s << u"kertem"_s << true;
    // kertem is the beginning of the word and szobám in the next row the end of one, so the
    // letters on both sides of a match have to be looked at.
    QTest::newRow("inside a longer word") << u"kertemben"_s << u"kertem"_s << false;
    QTest::newRow("end of a longer word") << u"előszobám"_s << u"szobám"_s << false;
    // The é after the match has to count as a letter. A test that knew only the letters of ASCII
    // would see the end of the word there.
    QTest::newRow("accented letter after it") << u"terem\u00E9"_s << u"terem"_s << false;
    QTest::newRow("a later occurrence counts") << u"termem, terem"_s << u"terem"_s << true;
    QTest::newRow("a phrase") << u"then: le akar menni."_s << u"le akar menni"_s << true;
    // The phrase begins in the middle of haza, so the test for a whole word applies to the outer
    // ends of a phrase as well.
    QTest::newRow("a phrase inside a longer one") << u"haza akar menni"_s << u"a akar menni"_s << false;
    // An empty phrase stands at each position of any text, so it has to be refused expressly;
    // otherwise an empty entry would make each text look as if it gave the answer away.
    QTest::newRow("empty phrase") << u"text"_s << QString() << false;
}

void TestDiagnosis::wholeWords()
{
    QFETCH(QString, text);
    QFETCH(QString, phrase);
    QFETCH(bool, contains);
    QCOMPARE(containsWord(text, phrase), contains);
}

QTEST_GUILESS_MAIN(TestDiagnosis)
#include "tst_diagnosis.moc"
