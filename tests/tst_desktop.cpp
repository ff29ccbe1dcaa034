// How the program meets the desktop, as far as it can be seen without a
// display server: the platform it asks for in each kind of session, and
// where centring puts a window on a monitor that does not start at 0, 0.

#include "kit/desktop.h"
#include "kit/placement.h"

#include <QTest>

using namespace brelo;

// Feeds brelo::platformChoice() and centeredPosition() with tables of inputs and compares what
// comes back with the expected value. Qt Test runs each slot named with _data first and then the
// slot of the same name once for each row, where QFETCH reads the columns by name; names, types
// and the order of the values in a row therefore have to agree between the two. The variables of a
// session are handed over as arguments, and the main function is the one without a GUI, so no
// display is needed.
class TestDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void platformChoice_data();
    void platformChoice();
    void centredOnAScreenAwayFromTheOrigin_data();
    void centredOnAScreenAwayFromTheOrigin();
};

void TestDesktop::platformChoice_data()
{
    QTest::addColumn<QByteArray>("named");
    QTest::addColumn<QByteArray>("waylandDisplay");
    QTest::addColumn<QByteArray>("sessionType");
    QTest::addColumn<QByteArray>("x11Display");
    QTest::addColumn<QByteArray>("chosen"); // empty: Qt's own choice

    QTest::newRow("X11 session") << QByteArray() << QByteArray() << QByteArray("x11") << QByteArray(":0")
                                 << QByteArray();
    QTest::newRow("Wayland session with XWayland")
        << QByteArray() << QByteArray("wayland-0") << QByteArray("wayland") << QByteArray(":0")
        << QByteArray("xcb;wayland");
    QTest::newRow("Wayland session without XWayland")
        << QByteArray() << QByteArray("wayland-0") << QByteArray("wayland") << QByteArray() << QByteArray("wayland");
    QTest::newRow("compositor without a session type")
        << QByteArray() << QByteArray("wayland-1") << QByteArray() << QByteArray() << QByteArray("wayland");
    QTest::newRow("Wayland session type, socket not named")
        << QByteArray() << QByteArray() << QByteArray("wayland") << QByteArray(":1") << QByteArray("xcb;wayland");
    // QByteArray("") is empty but not null, so this row hands over pointers to empty strings where
    // the other rows hand over null pointers.
    QTest::newRow("empty variables count as unset")
        << QByteArray("") << QByteArray("wayland-0") << QByteArray("") << QByteArray("") << QByteArray("wayland");
    QTest::newRow("learner named Wayland") << QByteArray("wayland") << QByteArray("wayland-0")
                                           << QByteArray("wayland") << QByteArray(":0") << QByteArray();
    QTest::newRow("learner named X11 on a Wayland session without XWayland")
        << QByteArray("xcb") << QByteArray("wayland-0") << QByteArray("wayland") << QByteArray() << QByteArray();
    QTest::newRow("no display at all") << QByteArray() << QByteArray() << QByteArray() << QByteArray()
                                       << QByteArray();
}

void TestDesktop::platformChoice()
{
    QFETCH(QByteArray, named);
    QFETCH(QByteArray, waylandDisplay);
    QFETCH(QByteArray, sessionType);
    QFETCH(QByteArray, x11Display);
    QFETCH(QByteArray, chosen);

    // A null QByteArray stands for an unset variable, an empty one for a
    // variable set to nothing.
    const auto variable = [](const QByteArray& value) { return value.isNull() ? nullptr : value.constData(); };
    // The pointers lead into the arrays fetched above, which live until the end of the slot.
    const char* platform =
        brelo::platformChoice(variable(named), variable(waylandDisplay), variable(sessionType), variable(x11Display));
    // A null pointer gives a null QByteArray, which compares equal to an empty one, so "Qt's own
    // choice" may come back as either.
    QCOMPARE(QByteArray(platform), chosen);
}

void TestDesktop::centredOnAScreenAwayFromTheOrigin_data()
{
    QTest::addColumn<QRectF>("screen");
    QTest::addColumn<QSizeF>("window");
    QTest::addColumn<QPointF>("corner");

    // 1280 + (1024 - 400) / 2 = 1592 and 0 + (768 - 300) / 2 = 234.
    QTest::newRow("primary right of another") << QRectF(1280, 0, 1024, 768) << QSizeF(400, 300)
                                              << QPointF(1592, 234);
    // Odd sizes show that halves are kept: -1920 + (1920 - 399) / 2 = -1159.5 and -200 + (1080 -
    // 461) / 2 = 109.5.
    QTest::newRow("primary left of another, above its top") << QRectF(-1920, -200, 1920, 1080)
                                                            << QSizeF(399, 461) << QPointF(-1159.5, 109.5);
    // The free space is negative here: 1280 + (640 - 800) / 2 = 1200 and 100 + (480 - 520) / 2 =
    // 80.
    QTest::newRow("larger: half the overflow on each side, from the screen's corner")
        << QRectF(1280, 100, 640, 480) << QSizeF(800, 520) << QPointF(1200, 80);
}

void TestDesktop::centredOnAScreenAwayFromTheOrigin()
{
    QFETCH(QRectF, screen);
    QFETCH(QSizeF, window);
    QFETCH(QPointF, corner);
    QCOMPARE(centeredPosition(screen, window), corner);
}

QTEST_GUILESS_MAIN(TestDesktop)
#include "tst_desktop.moc"
