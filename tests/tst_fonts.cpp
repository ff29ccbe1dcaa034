// The design faces map to installed faces that draw every Hungarian letter.

#include "kit/fonts.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTest>

using namespace brelo;

// Checks that designFont() gives a usable face and the right pixel size for the faces the design
// names. Qt Test calls initTestCase() once before the other slots, so the substitutes are
// installed before the first font is requested. Each _data slot supplies the rows for the test of
// the same name.
class TestFonts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { installFontSubstitutes(); }
    void hungarianLettersInEveryFace_data();
    void hungarianLettersInEveryFace();
    void sizesFollowPoints_data();
    void sizesFollowPoints();
};

void TestFonts::hungarianLettersInEveryFace_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    for (const char* family : {"MS Sans Serif", "MS Serif", "Times New Roman", "Arial"}) {
        QTest::addRow("%s", family) << QString::fromLatin1(family) << true << false;
        QTest::addRow("%s regular", family) << QString::fromLatin1(family) << false << false;
    }
    QTest::newRow("Times New Roman italic") << QStringLiteral("Times New Roman") << false << true;
}

void TestFonts::hungarianLettersInEveryFace()
{
    QFETCH(QString, family);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    const QFont font = designFont(family, 12, bold, italic);
    const QString face = QFontInfo(font).family();
    // QFontInfo reports the face really used, not the one asked for. A Liberation or DejaVu face
    // passes, and so does the requested face itself where it is installed.
    QVERIFY2(face.startsWith(QStringLiteral("Liberation")) || face.startsWith(QStringLiteral("DejaVu"))
                 || face == family,
             qPrintable(face));
    const QFontMetrics metrics(font);
    for (QChar letter : QStringLiteral("\u00E1\u00E9\u00ED\u00F3\u00F6\u0151\u00FA\u00FC\u0171"
                                       "\u00C1\u00C9\u00CD\u00D3\u00D6\u0150\u00DA\u00DC\u0170")) {
        QVERIFY2(metrics.inFont(letter), qPrintable(face + QStringLiteral(": ") + letter));
    }
}

void TestFonts::sizesFollowPoints_data()
{
    QTest::addColumn<double>("points");
    QTest::addColumn<int>("pixels");
    // The expected pixels are points times 96/72: 8.25 × 4/3 = 11 and 14.25 × 4/3 = 19. The
    // product is a whole number in every row, so rounding plays no part.
    QTest::newRow("8.25") << 8.25 << 11;
    QTest::newRow("9.75") << 9.75 << 13;
    QTest::newRow("12") << 12.0 << 16;
    QTest::newRow("13.5") << 13.5 << 18;
    QTest::newRow("14.25") << 14.25 << 19;
}

void TestFonts::sizesFollowPoints()
{
    QFETCH(double, points);
    QFETCH(int, pixels);
    QCOMPARE(designFont(QStringLiteral("Arial"), points).pixelSize(), pixels);
}

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
