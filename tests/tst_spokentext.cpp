// What the voice is handed for a text of the lesson: numbers as Hungarian
// number words, the respelled words and the words handed over as phonemes.

#include "speech/spokentext.h"

#include <QTest>

using namespace brelo::speech;

// Checks the two functions that prepare text for the voice, each through a table of rows and one
// comparing slot. The number table feeds hungarianNumber() directly, with the before-a-noun flag
// given by the row; the text table feeds whole lesson strings to spokenText(), which has to work
// out from the surrounding text which form of a number or word applies. Qt Test runs a slot once
// per row of the _data slot with the same name, so a new case needs only a new row.
class TestSpokenText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void numbers_data()
    {
        QTest::addColumn<qint64>("number");
        QTest::addColumn<bool>("beforeNoun");
        QTest::addColumn<QString>("words");
        // The casts to qint64 are needed: Qt Test stops the run when a value's type differs from
        // its column's, and a plain 0 is an int.
        QTest::newRow("0") << qint64(0) << false << "nulla";
        QTest::newRow("1") << qint64(1) << false << "egy";
        QTest::newRow("2 alone") << qint64(2) << false << "kettő";
        QTest::newRow("2 before a noun") << qint64(2) << true << "két";
        QTest::newRow("5") << qint64(5) << true << "öt";
        QTest::newRow("10") << qint64(10) << false << "tíz";
        QTest::newRow("11") << qint64(11) << false << "tizenegy";
        QTest::newRow("12 alone") << qint64(12) << false << "tizenkettő";
        QTest::newRow("12 before a noun") << qint64(12) << true << "tizenkét";
        QTest::newRow("20") << qint64(20) << false << "húsz";
        QTest::newRow("23") << qint64(23) << false << "huszonhárom";
        QTest::newRow("30") << qint64(30) << false << "harminc";
        QTest::newRow("47") << qint64(47) << false << "negyvenhét";
        QTest::newRow("99") << qint64(99) << false << "kilencvenkilenc";
        QTest::newRow("100") << qint64(100) << false << "száz";
        QTest::newRow("102") << qint64(102) << false << "százkettő";
        // The flag is false, yet 200 begins with "két": a 2 that multiplies száz, ezer or millió
        // takes the short form regardless, and the flag decides only a 2 at the very end.
        QTest::newRow("200") << qint64(200) << false << "kétszáz";
        QTest::newRow("365") << qint64(365) << false << "háromszázhatvanöt";
        QTest::newRow("1000") << qint64(1000) << false << "ezer";
        QTest::newRow("1956") << qint64(1956) << false << "ezerkilencszázötvenhat";
        QTest::newRow("2000") << qint64(2000) << false << "kétezer";
        // Up to 2000 the words are joined without a break, as in 1956; above it a hyphen parts the
        // groups of three digits, but only if something follows, so 12000 has none.
        QTest::newRow("2001, hyphen above 2000") << qint64(2001) << false << "kétezer-egy";
        QTest::newRow("2345") << qint64(2345) << false << "kétezer-háromszáznegyvenöt";
        QTest::newRow("12000") << qint64(12000) << false << "tizenkétezer";
        QTest::newRow("1000000") << qint64(1000000) << false << "egymillió";
        // A single thousand is "ezer" at the start of a number but "egyezer" after the millions.
        QTest::newRow("1001000") << qint64(1001000) << false << "egymillió-egyezer";
        QTest::newRow("2002002 before a noun") << qint64(2002002) << true << "kétmillió-kétezer-két";
        QTest::newRow("999999999") << qint64(999999999) << false
                                   << "kilencszázkilencvenkilencmillió-kilencszázkilencvenkilencezer-"
                                      "kilencszázkilencvenkilenc";
        // 999999999 is the largest number with words; one more, or anything below zero, gives an
        // empty string.
        QTest::newRow("too large") << qint64(1000000000) << false << "";
        QTest::newRow("negative") << qint64(-1) << false << "";
    }
    void numbers()
    {
        QFETCH(qint64, number);
        QFETCH(bool, beforeNoun);
        QFETCH(QString, words);
        QCOMPARE(hungarianNumber(number, beforeNoun), words);
    }

    void texts_data()
    {
        QTest::addColumn<QString>("lesson");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("the story's number") << "5 óráig marad bent" << "öt óráig marad bent";
        QTest::newRow("2 before a noun") << "2 óra" << "két óra";
        // The full stop directly after the digit means no noun follows, so 2 becomes "kettő", not
        // "két".
        QTest::newRow("2 at the end") << "Kérek 2." << "Kérek kettő.";
        QTest::newRow("12 alone") << "12" << "tizenkettő";
        // Beyond the range of the number words the digits stay as they are, so the text isn't
        // lost.
        QTest::newRow("digits too long for words") << "1234567890123" << "1234567890123";
        QTest::newRow("respelled") << "fotelja" << "fotejja";
        QTest::newRow("respelled, capital kept") << "Fotelje van." << "Fotejje van.";
        QTest::newRow("respelled with the word's ending") << "mosdója" << "mozsdója";
        // Neither word has the "j" after "fotel" that "fotelja" and "Fotelje" have, so both stay
        // unchanged.
        QTest::newRow("respelled only where the word begins so") << "fotel fotelom" << "fotel fotelom";
        // Double square brackets mark phoneme input for eSpeak NG; text outside them is read as
        // ordinary spelling.
        QTest::newRow("as phonemes") << "bankja" << "[[b'ANkjA]]";
        QTest::newRow("as phonemes, whatever the case") << "Bank" << "[[b'ANk]]";
        QTest::newRow("as phonemes only as a whole word") << "bankár" << "bankár";
        QTest::newRow("akar after a word, unstressed") << "korán akar felkelni" << "korán [[AkAR2]] felkelni";
        // The ending goes inside the brackets with the stem, and the missing ' before the first
        // vowel is what leaves the word unstressed.
        QTest::newRow("akar after a number, unstressed") << "5 óráig akarok bent maradni"
                                                          << "öt óráig [[AkAR2ok]] bent maradni";
        QTest::newRow("akarunk after a word: [ŋ] and unstressed") << "Együtt akarunk moziba menni."
                                                                   << "Együtt [[AkAR2uNk]] moziba menni.";
        QTest::newRow("akar alone keeps its stress") << "akar" << "[[_!'AkAR2]]";
        // A word does come before, but the comma parts them, so the stressed form is expected as
        // for "akar" alone.
        QTest::newRow("akar after a comma keeps its stress") << "Igen, akar." << "Igen, [[_!'AkAR2]].";
        QTest::newRow("akarni is no form of the present") << "Nem tud akarni." << "Nem tud akarni.";
        QTest::newRow("blanks collapsed") << "  le   akar menni " << "le [[AkAR2]] menni";
        QTest::newRow("accents kept") << "Délelőtt három levelet írok." << "Délelőtt három levelet írok.";
        QTest::newRow("empty") << "" << "";
    }
    void texts()
    {
        QFETCH(QString, lesson);
        QFETCH(QString, spoken);
        QCOMPARE(spokenText(lesson), spoken);
    }
};

// No GUI application is created, so these tests run without a display and the code they call must
// not need one.
QTEST_GUILESS_MAIN(TestSpokenText)
#include "tst_spokentext.moc"
