// The program on a real X server with a window manager, as the window
// manager sees it: titles, stay-on-top state, allowed actions, maximised
// state and where the windows are, on a desktop of two monitors whose
// primary one does not start at 0, 0; and as a screen reader meets its
// windows over the accessibility bus. Run by with_server.sh x11.

#include "support.h"

#include "drill/drillwindow.h"
#include "drill/shared.h"
#include "wordform/glosses.h"
#include "wordform/nouns.h"
#include "kit/desktop.h"
#include "kit/picturebox.h"
#include "kit/picturebutton.h"
#include "kit/placement.h"
#include "progress/rulehistory.h"

#include <QAction>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

using namespace brelo;
using namespace Qt::StringLiterals;
using test::Run;

namespace {

// Generous: the window manager answers between other work on a loaded machine.
constexpr int patienceMs = 30000;

// What another X client sees of the windows, read from the server over a
// connection of its own, as a pager or xprop would.
class WindowManagerView {
public:
    WindowManagerView()
    {
        int screenNumber = 0;
        connection_ = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(connection_))
            return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        for (int i = 0; i < screenNumber && screens.rem; ++i)
            xcb_screen_next(&screens);
        root_ = screens.data->root;
    }
    ~WindowManagerView() { xcb_disconnect(connection_); }
    WindowManagerView(const WindowManagerView&) = delete;
    WindowManagerView& operator=(const WindowManagerView&) = delete;

    bool isConnected() const { return root_ != XCB_NONE; }

    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return atom;
    }

    QString atomName(xcb_atom_t atom)
    {
        xcb_get_atom_name_reply_t* reply =
            xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, atom), nullptr);
        QString name;
        if (reply)
            name = QString::fromLatin1(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
        std::free(reply);
        return name;
    }

    // The bytes of a property, empty when the window lacks it.
    QByteArray property(xcb_window_t window, const char* name)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16),
            nullptr);
        QByteArray value;
        if (reply)
            value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        std::free(reply);
        return value;
    }

    QString text(xcb_window_t window, const char* name) { return QString::fromUtf8(property(window, name)); }

    QList<quint32> numbers(xcb_window_t window, const char* name)
    {
        const QByteArray bytes = property(window, name);
        QList<quint32> values(bytes.size() / 4);
        std::memcpy(values.data(), bytes.constData(), size_t(values.size()) * 4);
        return values;
    }

    QStringList atomNames(xcb_window_t window, const char* name)
    {
        QStringList names;
        for (quint32 value : numbers(window, name))
            names.append(atomName(value));
        return names;
    }

    bool hasWindowManager() { return !property(root_, "_NET_SUPPORTING_WM_CHECK").isEmpty(); }

    // The window manager has taken the window in: it maps it (WM_STATE)
    // and says what the learner may do with it.
    bool manages(xcb_window_t window)
    {
        return !property(window, "WM_STATE").isEmpty() && !property(window, "_NET_WM_ALLOWED_ACTIONS").isEmpty();
    }

    bool hasState(xcb_window_t window, const char* state)
    {
        return atomNames(window, "_NET_WM_STATE").contains(QLatin1String(state));
    }
    bool isMaximised(xcb_window_t window)
    {
        return hasState(window, "_NET_WM_STATE_MAXIMIZED_VERT") && hasState(window, "_NET_WM_STATE_MAXIMIZED_HORZ");
    }
    bool allows(xcb_window_t window, const char* action)
    {
        return atomNames(window, "_NET_WM_ALLOWED_ACTIONS").contains(QLatin1String(action));
    }

    // The client area on the desktop.
    // The area of the desktop that windows may take, without the window
    // manager's panels; empty when it does not say.
    QRect workArea()
    {
        const QList<quint32> area = numbers(root_, "_NET_WORKAREA");
        return area.size() >= 4 ? QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3])) : QRect();
    }

    QRect clientGeometry(xcb_window_t window)
    {
        xcb_get_geometry_reply_t* size =
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        xcb_translate_coordinates_reply_t* corner = xcb_translate_coordinates_reply(
            connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr);
        QRect geometry;
        if (size && corner)
            geometry = QRect(corner->dst_x, corner->dst_y, size->width, size->height);
        std::free(size);
        std::free(corner);
        return geometry;
    }

    // How far the window manager's frame reaches beyond the client area on
    // each side (left, right, top, bottom).
    QMargins frameExtents(xcb_window_t window)
    {
        const QList<quint32> extents = numbers(window, "_NET_FRAME_EXTENTS");
        return extents.size() == 4 ? QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]))
                                   : QMargins();
    }

    // Whether the server stacks `upper` above `lower`: compares the
    // windows' frames among the root window's children, which the server
    // lists from bottom to top.
    bool stacksAbove(xcb_window_t upper, xcb_window_t lower)
    {
        const QList<xcb_window_t> order = children(root_);
        const qsizetype up = order.indexOf(topLevel(upper));
        const qsizetype low = order.indexOf(topLevel(lower));
        return up >= 0 && low >= 0 && up > low;
    }

    // What a taskbar does when the learner picks a window: asks the window
    // manager to activate it (and so to bring it to the front).
    void activate(xcb_window_t window)
    {
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom("_NET_ACTIVE_WINDOW");
        message.data.data32[0] = 2; // from a pager, not from the program
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(connection_);
    }
    bool isActive(xcb_window_t window)
    {
        const QList<quint32> active = numbers(root_, "_NET_ACTIVE_WINDOW");
        return !active.isEmpty() && active.first() == window;
    }

    // The managed windows of a process.
    QList<xcb_window_t> windowsOf(qint64 pid)
    {
        QList<xcb_window_t> found;
        for (quint32 window : numbers(root_, "_NET_CLIENT_LIST")) {
            const QList<quint32> owner = numbers(window, "_NET_WM_PID");
            if (!owner.isEmpty() && owner.first() == pid)
                found.append(window);
        }
        return found;
    }

private:
    QList<xcb_window_t> children(xcb_window_t window)
    {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
        QList<xcb_window_t> found;
        if (tree) {
            const xcb_window_t* first = xcb_query_tree_children(tree);
            found = QList<xcb_window_t>(first, first + xcb_query_tree_children_length(tree));
        }
        std::free(tree);
        return found;
    }
    // The child of the root window that holds `window`: the frame the
    // window manager put around it.
    xcb_window_t topLevel(xcb_window_t window)
    {
        for (;;) {
            xcb_query_tree_reply_t* tree =
                xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
            const xcb_window_t parent = tree ? tree->parent : XCB_NONE;
            std::free(tree);
            if (parent == root_ || parent == XCB_NONE)
                return window;
            window = parent;
        }
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
};

// What a screen reader reads of this program's windows: the accessibility
// tree that Qt publishes over AT-SPI, read over the accessibility bus as a
// screen reader reads it. with_server.sh gives the test a session bus of its
// own, on which the accessibility bus starts when first asked for.
class ScreenReaderView {
public:
    // Connects to the accessibility bus; false when there is none.
    bool connect()
    {
        const QDBusMessage reply = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                           QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
            QDBus::Block, patienceMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return false;
        bus_ = QDBusConnection::connectToBus(reply.arguments().first().toString(), QStringLiteral("screen reader"));
        return bus_.isConnected();
    }

    // Whether this program has made itself known on the bus (Qt does so
    // once it first has something to publish).
    bool seesProgram()
    {
        if (program_.isEmpty()) {
            const QStringList names = bus_.interface()->registeredServiceNames().value();
            for (const QString& name : names) {
                if (name.startsWith(QLatin1Char(':')) && name != bus_.baseService()
                    && bus_.interface()->servicePid(name).value() == uint(QCoreApplication::applicationPid()))
                    program_ = name;
            }
        }
        return !program_.isEmpty();
    }

    // What a screen reader is told of one object: its role as the screen
    // reader names it ("frame", "alert message", "text", "label", ...), its
    // name and its description.
    struct Heard {
        QString role;
        QString name;
        QString description;
    };

    // The roles of the program's windows titled `title`.
    QStringList rolesOf(const QString& title)
    {
        QStringList roles;
        for (const QString& path : windowsTitled(title))
            roles.append(role(path));
        return roles;
    }

    // Every object of the program's window titled `title` whose role is
    // `windowRole`, the window first, as the screen reader walks it.
    QList<Heard> objectsOf(const QString& title, const QString& windowRole)
    {
        QList<Heard> heard;
        for (const QString& path : windowsTitled(title)) {
            if (role(path) == windowRole)
                walk(path, heard);
        }
        return heard;
    }

private:
    // The paths of the program's windows titled `title`.
    QStringList windowsTitled(const QString& title)
    {
        QStringList found;
        if (!seesProgram())
            return found;
        for (const QString& path : children(QStringLiteral("/org/a11y/atspi/accessible/root"))) {
            if (property(path, QStringLiteral("Name")) == title)
                found.append(path);
        }
        return found;
    }

    void walk(const QString& path, QList<Heard>& heard)
    {
        heard.append({role(path), property(path, QStringLiteral("Name")), property(path, QStringLiteral("Description"))});
        for (const QString& child : children(path))
            walk(child, heard);
    }

    QStringList children(const QString& path)
    {
        QStringList paths;
        const QDBusMessage reply = ask(path, QStringLiteral("GetChildren"));
        // An object gone meanwhile (a table's cell made anew) answers with
        // an error.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()
            || !reply.arguments().first().canConvert<QDBusArgument>())
            return paths;
        const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString service;
            QDBusObjectPath child;
            list.beginStructure();
            list >> service >> child;
            list.endStructure();
            paths.append(child.path());
        }
        list.endArray();
        return paths;
    }

    QString property(const QString& path, const QString& name)
    {
        const QDBusMessage reply = ask(path, QStringLiteral("Get"), {QStringLiteral("org.a11y.atspi.Accessible"), name},
                                       QStringLiteral("org.freedesktop.DBus.Properties"));
        return reply.arguments().isEmpty() ? QString()
                                           : reply.arguments().first().value<QDBusVariant>().variant().toString();
    }

    QString role(const QString& path)
    {
        const QDBusMessage reply = ask(path, QStringLiteral("GetRoleName"));
        return reply.arguments().isEmpty() ? QString() : reply.arguments().first().toString();
    }

    // A call to this program's own accessibility service, which answers
    // from this thread's event loop: the loop runs while the answer comes.
    QDBusMessage ask(const QString& path, const QString& method, const QVariantList& arguments = {},
                     const QString& interface = QStringLiteral("org.a11y.atspi.Accessible"))
    {
        QDBusMessage call = QDBusMessage::createMethodCall(program_, path, interface, method);
        call.setArguments(arguments);
        QDBusPendingCallWatcher answer(bus_.asyncCall(call, patienceMs));
        if (!QTest::qWaitFor([&answer] { return answer.isFinished(); }, patienceMs))
            return QDBusMessage();
        return answer.reply();
    }

    QDBusConnection bus_{QString()};
    QString program_;
};

QString describe(const QRect& area)
{
    return QStringLiteral("client area %1 x %2 at %3, %4 on a primary monitor at %5, %6")
        .arg(area.width())
        .arg(area.height())
        .arg(area.x())
        .arg(area.y())
        .arg(QGuiApplication::primaryScreen()->geometry().x())
        .arg(QGuiApplication::primaryScreen()->geometry().y());
}

// The windows that a test brings up, one kind per row of a table.
enum class Shown { Splash, AboutBox, Background, Chooser, Exercise };

template <class Running>
FormWindow* bringUp(Running& run, Shown shown, int code)
{
    Program& program = run.program;
    program.start();
    if (shown == Shown::Splash) {
        // It stays while it is looked at.
        program.sobre()->timer1()->stop();
        return program.sobre();
    }
    program.sobre()->onTimer1();
    Alap* chooser = program.alap();
    switch (shown) {
    case Shown::AboutBox:
        chooser->aboutItem()->trigger();
        return program.sobre();
    case Shown::Background:
        return program.hatter();
    case Shown::Chooser:
        return chooser;
    default:
        QTest::mouseClick(chooser->exerciseButton(code), Qt::LeftButton);
        return code == exercise::rewrite ? static_cast<FormWindow*>(program.b09d4())
                                         : static_cast<FormWindow*>(program.b09d1());
    }
}

// One run of the program whose message boxes are real ones.
template <class Boxes = BoxFeedback>
struct BoxRun {
    BoxRun()
        : program(feedback, random)
    {
        program.setQuitAction([] {});
    }
    ~BoxRun() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    Boxes feedback;
    RandomSource random{1};
    Program program;
};

// Real boxes only at the end of a run; the wrong answers' boxes (and their
// beeps) are taken as read.
class CompletionBoxes : public BoxFeedback {
public:
    void beep() override {}

protected:
    void showMessage(QWidget* parent, const QString& text, const QString& title, Icon icon) override
    {
        if (icon == Icon::Stop)
            BoxFeedback::showMessage(parent, text, title, icon);
    }
    void showInformativeMessage(QWidget* parent, const QString& text, const QString& informativeText,
                                const QString& title, Icon icon) override
    {
        if (icon == Icon::Stop)
            BoxFeedback::showInformativeMessage(parent, text, informativeText, title, icon);
    }
};

// What the window manager showed of a message box, and a screen reader.
struct BoxSeen {
    bool shown = false;
    QString title;
    QString visibleTitle;
    bool onTop = false;
    QString text;
    QString informativeText;
    QStringList roles; // of the windows with its title, as a screen reader names them
    QStringList heard; // the names and descriptions of the alert and all in it
};

// The names and descriptions that a screen reader is told of `objects`.
QStringList namesAndDescriptions(const QList<ScreenReaderView::Heard>& objects)
{
    QStringList texts;
    for (const ScreenReaderView::Heard& object : objects)
        texts << object.name << object.description;
    texts.removeAll(QString());
    return texts;
}

// The object of `objects` named `name`.
ScreenReaderView::Heard named(const QList<ScreenReaderView::Heard>& objects, const QString& name)
{
    for (const ScreenReaderView::Heard& object : objects) {
        if (object.name == name)
            return object;
    }
    return {};
}

const QString dot = QStringLiteral(" \u00B7 ");

} // namespace

Q_DECLARE_METATYPE(Shown)

class TestX11Desktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void eachWindowAsTheWindowManagerSeesIt_data();
    void eachWindowAsTheWindowManagerSeesIt();
    void onTopFollowsTheMenu_data();
    void onTopFollowsTheMenu();
    void messageBoxTitles_data();
    void messageBoxTitles();
    void wrongAnswerBoxHoldsTheRule_data();
    void wrongAnswerBoxHoldsTheRule();
    void resultOfARun_data();
    void resultOfARun();
    void screenReaderHearsTheMeaningAndThePerson();
    void historyWindowAsTheWindowManagerSeesIt();
    void screenReaderHearsTheRules();
    void historyWindowFitsAndTakesTheKeyboard();
    void programStartsWithItsIdentity_data();
    void programStartsWithItsIdentity();

private:
    // Waits until the window manager has taken `window` in.
    bool managed(QWidget* window);
    // Runs `action`, which shows a message box and waits for it, and closes
    // the box once the window manager has taken it in.
    BoxSeen whileBoxIsOpen(const std::function<void()>& action);

    WindowManagerView view_;
    ScreenReaderView reader_;
    QRect primary_;
};

bool TestX11Desktop::managed(QWidget* window)
{
    if (!window)
        return false;
    const xcb_window_t id = window->winId();
    return QTest::qWaitFor([&] { return view_.manages(id); }, patienceMs);
}

void TestX11Desktop::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(!isNativeWayland());
    QVERIFY2(view_.isConnected(), "no X server");
    QTRY_VERIFY_WITH_TIMEOUT(view_.hasWindowManager(), patienceMs);
    const QList<QScreen*> screens = QGuiApplication::screens();
    primary_ = QGuiApplication::primaryScreen()->geometry();
    QVERIFY2(screens.size() >= 2, "the desktop needs two monitors");
    QVERIFY2(primary_.topLeft() != QPoint(0, 0), "the primary monitor must not start at 0, 0");
    QVERIFY2(reader_.connect(), "no accessibility bus: run the test under with_server.sh");
}

void TestX11Desktop::eachWindowAsTheWindowManagerSeesIt_data()
{
    QTest::addColumn<Shown>("shown");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("onTop");
    QTest::addColumn<bool>("closable");
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<QString>("role");

    const QString frame = QStringLiteral("frame");
    QTest::newRow("splash") << Shown::Splash << 0 << "  About Brelo!" << true << false << false << frame;
    QTest::newRow("About box") << Shown::AboutBox << 0 << "  About Brelo!" << true << false << false << frame;
    QTest::newRow("background") << Shown::Background << 0 << "   B R E L O  !" << false << true << true << frame;
    QTest::newRow("chooser") << Shown::Chooser << 0 << "B R E L O !  ---   9. Lecke" << true << true << false
                             << frame;
    QTest::newRow("1a") << Shown::Exercise << 1 << "  Brelo! 9. lecke: 1a." << true << true << false << frame;
    QTest::newRow("1b") << Shown::Exercise << 2 << "  Brelo! 9. lecke: 1b." << true << true << false << frame;
    QTest::newRow("1c") << Shown::Exercise << 3 << "  Brelo! 9. lecke: 1c." << true << true << false << frame;
    QTest::newRow("1a-c") << Shown::Exercise << 4 << "  Brelo! 9. lecke: 1a-c." << true << true << false << frame;
    QTest::newRow("2") << Shown::Exercise << 5 << "  Brelo! 9. lecke: 2." << true << true << false << frame;
    QTest::newRow("4") << Shown::Exercise << 6 << "  Brelo! 9. lecke: 4." << true << true << false << frame;
}

void TestX11Desktop::eachWindowAsTheWindowManagerSeesIt()
{
    QFETCH(Shown, shown);
    QFETCH(int, code);
    QFETCH(QString, title);
    QFETCH(bool, onTop);
    QFETCH(bool, closable);
    QFETCH(bool, maximised);
    QFETCH(QString, role);

    Run run;
    FormWindow* window = bringUp(run, shown, code);
    QVERIFY(managed(window));
    const xcb_window_t id = window->winId();
    // A screen reader announces it as a window by its title.
    QTRY_COMPARE_WITH_TIMEOUT(reader_.rolesOf(title), QStringList{role}, patienceMs);

    // The window's own title and nothing added to it, also where the window
    // manager keeps its own version of it.
    QCOMPARE(view_.text(id, "_NET_WM_NAME"), title);
    const QString visible = view_.text(id, "_NET_WM_VISIBLE_NAME");
    if (!visible.isEmpty())
        QCOMPARE(visible, title);
    // The window class, which the taskbar matches with the desktop entry.
    QCOMPARE(view_.property(id, "WM_CLASS").split('\0').value(1), QByteArray("org.example.brelo"));

    QTRY_COMPARE_WITH_TIMEOUT(view_.hasState(id, "_NET_WM_STATE_ABOVE"), onTop, patienceMs);
    QCOMPARE(view_.allows(id, "_NET_WM_ACTION_CLOSE"), closable);
    QTRY_COMPARE_WITH_TIMEOUT(view_.isMaximised(id), maximised, patienceMs);

    // Maximised: on the primary monitor and across all of it. Otherwise in
    // the middle of the primary monitor, give or take the frame.
    const auto placed = [&] {
        const QRect client = view_.clientGeometry(id);
        const QMargins frame = view_.frameExtents(id);
        if (!primary_.contains(client))
            return false;
        if (maximised)
            return client.width() >= primary_.width() - frame.left() - frame.right();
        const QPoint offCentre = client.center() - primary_.center();
        return qAbs(offCentre.x()) <= frame.left() + frame.right() + 1
            && qAbs(offCentre.y()) <= frame.top() + frame.bottom() + 1;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(placed(), qPrintable(describe(view_.clientGeometry(id))), patienceMs);
}

void TestX11Desktop::onTopFollowsTheMenu_data()
{
    QTest::addColumn<int>("exercise");
    QTest::newRow("word forms") << 1;
    QTest::newRow("story") << 6;
}

void TestX11Desktop::onTopFollowsTheMenu()
{
    QFETCH(int, exercise);
    Run run;
    auto* drill = static_cast<DrillWindow*>(bringUp(run, Shown::Exercise, exercise));
    QVERIFY(managed(drill));
    QVERIFY(managed(run.program.hatter()));
    const xcb_window_t id = drill->winId();
    const xcb_window_t background = run.program.hatter()->winId();
    QTRY_VERIFY_WITH_TIMEOUT(view_.hasState(id, "_NET_WM_STATE_ABOVE"), patienceMs);
    // The drill window asks to be active when it appears; until the window
    // manager has done so, that request could overtake the ones below. Once
    // in a while (one run of the test stage in many) the window manager
    // leaves that first request unheeded; this test is about staying on top,
    // so then the window is activated as the taskbar would.
    if (!QTest::qWaitFor([&] { return view_.isActive(id); }, 5000))
        view_.activate(id);
    QTRY_VERIFY_WITH_TIMEOUT(view_.isActive(id), patienceMs);
    const QRect placed = view_.clientGeometry(id);

    // On top: the background picked from the taskbar stays behind.
    view_.activate(background);
    QTRY_VERIFY_WITH_TIMEOUT(view_.isActive(background), patienceMs);
    QVERIFY(view_.stacksAbove(id, background));

    drill->onTopItem()->trigger();
    QVERIFY(!drill->onTopItem()->isChecked());
    QTRY_VERIFY_WITH_TIMEOUT(!view_.hasState(id, "_NET_WM_STATE_ABOVE"), patienceMs);
    view_.activate(id);
    QTRY_VERIFY_WITH_TIMEOUT(view_.isActive(id), patienceMs);
    view_.activate(background);
    QTRY_VERIFY_WITH_TIMEOUT(view_.stacksAbove(background, id), patienceMs);

    drill->onTopItem()->trigger();
    QVERIFY(drill->onTopItem()->isChecked());
    QTRY_VERIFY_WITH_TIMEOUT(view_.hasState(id, "_NET_WM_STATE_ABOVE"), patienceMs);
    QTRY_VERIFY_WITH_TIMEOUT(view_.stacksAbove(id, background), patienceMs);
    QCOMPARE(view_.clientGeometry(id), placed);
}

BoxSeen TestX11Desktop::whileBoxIsOpen(const std::function<void()>& action)
{
    BoxSeen seen;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        const xcb_window_t id = box->winId();
        if (!view_.manages(id) && waited.elapsed() < patienceMs)
            return;
        seen.shown = true;
        seen.title = view_.text(id, "_NET_WM_NAME");
        seen.visibleTitle = view_.text(id, "_NET_WM_VISIBLE_NAME");
        seen.onTop = view_.hasState(id, "_NET_WM_STATE_ABOVE");
        seen.text = box->text();
        seen.informativeText = box->informativeText();
        // Stopped before the screen reader's view is read, which runs the
        // event loop while it waits for the answers.
        poll.stop();
        [[maybe_unused]] const bool heard = QTest::qWaitFor(
            [&] { return (seen.roles = reader_.rolesOf(seen.title)).contains(QStringLiteral("alert message")); },
            patienceMs);
        seen.heard = namesAndDescriptions(reader_.objectsOf(seen.title, QStringLiteral("alert message")));
        // "OK", or "No" to a question.
        QAbstractButton* answer = box->button(QMessageBox::Ok);
        (answer ? answer : box->button(QMessageBox::No))->click();
    });
    poll.start();
    action();
    return seen;
}

void TestX11Desktop::messageBoxTitles_data()
{
    QTest::addColumn<Shown>("shown");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("title");

    QTest::newRow("About message") << Shown::Splash << 0 << "About Brelo!";
    QTest::newRow("help in 1a") << Shown::Exercise << 1 << "  Brelo! 9. lecke";
    QTest::newRow("help in 4") << Shown::Exercise << 6 << "  Brelo! 9. lecke: 4.";
    QTest::newRow("question of the learning record") << Shown::Chooser << 0 << "Brelo! Your progress";
}

void TestX11Desktop::messageBoxTitles()
{
    QFETCH(Shown, shown);
    QFETCH(int, code);
    QFETCH(QString, title);

    BoxRun<> run;
    FormWindow* window = bringUp(run, shown, code);
    std::function<void()> showBox;
    if (auto* splash = qobject_cast<Sobre*>(window)) {
        showBox = [splash] { QTest::mouseClick(splash->image(2), Qt::LeftButton); };
    } else if (auto* words = qobject_cast<B09d1*>(window)) {
        showBox = [words] { words->helpClicked(); };
    } else if (auto* story = qobject_cast<B09d4*>(window)) {
        showBox = [story] { story->helpClicked(); };
    } else if (auto* chooser = qobject_cast<Alap*>(window)) {
        showBox = [&run, chooser] { run.program.forgetProgress(chooser); };
    }
    QVERIFY(managed(window));

    const BoxSeen seen = whileBoxIsOpen(showBox);
    QVERIFY2(seen.shown, "no message box appeared");
    QCOMPARE(seen.title, title);
    if (!seen.visibleTitle.isEmpty())
        QCOMPARE(seen.visibleTitle, title);
    // Its window stays on top, so the box must too, or it would open behind it.
    QVERIFY(seen.onTop);
    // A screen reader reads it out as an alert (beside the drill window of
    // the same title, where there is one).
    QVERIFY2(seen.roles.contains(QStringLiteral("alert message")), qPrintable(seen.roles.join(u", ")));
}

void TestX11Desktop::wrongAnswerBoxHoldsTheRule_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("headline");

    QTest::newRow("kertom for kert in 1a")
        << 1 << 44 << u"kertom"_s << u"Vowel harmony: \"kert\" takes front-vowel endings"_s;
    QTest::newRow("tanítni for tanít in 2")
        << 5 << 9 << u"tanítni"_s << u"Infinitive ending: \"tanít\" takes a linking vowel"_s;
    QTest::newRow("akarja in sentence 3 of 4")
        << 6 << 2 << u"három levelet akarja írni"_s << u"akar: \"akarja\" is the form for a definite object"_s;
}

// The wrong-answer box keeps its text and has the rule the answer broke
// under it; a screen reader, which reads an alert whole, is told both.
void TestX11Desktop::wrongAnswerBoxHoldsTheRule()
{
    QFETCH(int, code);
    QFETCH(int, index);
    QFETCH(QString, answer);
    QFETCH(QString, headline);

    BoxRun<> run;
    auto* drill = static_cast<DrillWindow*>(bringUp(run, Shown::Exercise, code));
    QVERIFY(managed(drill));
    QVERIFY(test::press(drill, "Command1"));
    auto* box = test::child<QLineEdit>(drill, "Text1");
    if (code == exercise::rewrite) {
        const rewrite::RewriteState& story = run.program.rewriteState();
        while (story.itemIndex < index) {
            box->setText(story.answerList.value(story.itemIndex));
            QTest::keyClick(box, Qt::Key_Return);
        }
    } else {
        // The item under test on screen, as a draw would put it.
        wordform::WordFormState& state = run.program.wordFormState();
        state.itemIndex = index;
        if (code == exercise::infinitive)
            state.expectedAnswer = state.infinitiveList.value(index);
        else
            run.program.b09d1()->buildExpected();
    }
    box->setText(answer);
    const BoxSeen seen = whileBoxIsOpen([box] { QTest::keyClick(box, Qt::Key_Return); });
    QVERIFY2(seen.shown, "no message box appeared");
    QCOMPARE(seen.text, run.program.shared().msgWrong);
    QVERIFY2(seen.informativeText.startsWith(headline + u".\n"_s), qPrintable(seen.informativeText));
    QVERIFY2(seen.heard.contains(seen.text), qPrintable(seen.heard.join(u" | ")));
    QVERIFY2(seen.heard.contains(seen.informativeText), qPrintable(seen.heard.join(u" | ")));
}

void TestX11Desktop::resultOfARun_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("result");

    QTest::newRow("1a, 3 of 59 missed") << 1 << u"56 of 59 nouns right at the first attempt (95 %)"_s;
    QTest::newRow("story, 3 of 12 missed") << 6 << u"9 of 12 sentences right at the first attempt (75 %)"_s;
}

// A run with three items missed: the completion box has its result under
// its text, a screen reader is told it, and the status line then shows all
// of it (the test runs at 100 % and at 200 %).
void TestX11Desktop::resultOfARun()
{
    QFETCH(int, code);
    QFETCH(QString, result);

    BoxRun<CompletionBoxes> run;
    auto* drill = static_cast<DrillWindow*>(bringUp(run, Shown::Exercise, code));
    QVERIFY(managed(drill));
    QVERIFY(test::press(drill, "Command1"));
    auto* box = test::child<QLineEdit>(drill, "Text1");
    auto* start = test::child<QPushButton>(drill, "Command1");
    const rewrite::RewriteState& story = run.program.rewriteState();
    const BoxSeen seen = whileBoxIsOpen([&] {
        for (int answers = 0; !start->isEnabled() && answers < 1000; ++answers) {
            if (answers % 5 == 1 && answers < 15) {
                box->setText(u"rossz"_s);
                QTest::keyClick(box, Qt::Key_Return);
            }
            box->setText(code == exercise::rewrite ? story.answerList.value(story.itemIndex)
                                                   : run.program.wordFormState().expectedAnswer);
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    QVERIFY2(seen.shown, "no completion box appeared");
    QVERIFY2(seen.informativeText.startsWith(result), qPrintable(seen.informativeText));
    QVERIFY2(seen.heard.contains(seen.informativeText), qPrintable(seen.heard.join(u" | ")));

    ElidingLabel* status = drill->statusLine();
    QVERIFY2(status->text().contains(dot + seen.informativeText), qPrintable(status->text()));
    QTRY_VERIFY_WITH_TIMEOUT(status->showsWholeText(), patienceMs);
    QVERIFY(drill->statusBar()->geometry().bottom() < drill->height());
    QCOMPARE(named(reader_.objectsOf(drill->windowTitle(), QStringLiteral("frame")), status->text()).name,
             status->text());
}

// Over the accessibility bus: in 1a-c the answer box's description names
// the noun, its English and the person that only the picture shows, and
// the picture says the person too; after a right answer the description
// begins with what the answer meant. In the story, whose gap keeps the
// focus, the meaning of the sentence just rewritten.
void TestX11Desktop::screenReaderHearsTheMeaningAndThePerson()
{
    Run run;
    auto* words = static_cast<B09d1*>(bringUp(run, Shown::Exercise, exercise::possessiveAny));
    QVERIFY(managed(words));
    QVERIFY(test::press(words, "Command1"));
    const wordform::WordFormState& state = run.program.wordFormState();
    const QString title = words->windowTitle();
    const QString person = u"'%1'"_s.arg(wordform::possessor(state.person));
    const QString asked = wordform::nounWithGloss(state.itemIndex) + u" \u2014 for "_s + person;
    QList<ScreenReaderView::Heard> heard = reader_.objectsOf(title, QStringLiteral("frame"));
    QCOMPARE(named(heard, u"Answer"_s).description, asked);
    QCOMPARE(named(heard, u"The ending for "_s + person).name, u"The ending for "_s + person);

    const QString meaning = wordform::possessiveGloss(state.itemIndex, state.person);
    test::press(words, "Command2"); // nothing typed: wrong
    auto* box = test::child<QLineEdit>(words, "Text1");
    box->setText(state.expectedAnswer);
    QTest::keyClick(box, Qt::Key_Return);
    heard = reader_.objectsOf(title, QStringLiteral("frame"));
    const QString description = named(heard, u"Answer"_s).description;
    QVERIFY2(description.contains(meaning + u". "_s + wordform::nounWithGloss(state.itemIndex)), qPrintable(description));

    QVERIFY(test::press(words, "Command15")); // "&4"
    B09d4* story = run.program.b09d4();
    QVERIFY(managed(story));
    QVERIFY(test::press(story, "Command1"));
    auto* gap = test::child<QLineEdit>(story, "Text1");
    gap->setText(run.program.rewriteState().answerList.value(0));
    QTest::keyClick(gap, Qt::Key_Return);
    QCOMPARE(named(reader_.objectsOf(story->windowTitle(), QStringLiteral("frame")), u"Answer"_s).description,
             u"korán akar felkelni \u2014 she wants to get up early"_s);
}

// The history window of the learning record: its title, over the chooser
// (which stays on top), closable, in the middle of the primary monitor; a
// window to a screen reader, as the program's other windows are.
void TestX11Desktop::historyWindowAsTheWindowManagerSeesIt()
{
    QTemporaryDir home;
    Run run(1, RecordPlace::inFolder(home.path()));
    run.toChooser();
    run.program.alap()->rememberItem()->trigger();
    run.program.alap()->historyItem()->trigger();
    QWidget* history = run.program.history();
    QVERIFY(managed(history));
    const xcb_window_t id = history->winId();
    QCOMPARE(view_.text(id, "_NET_WM_NAME"), QStringLiteral("Brelo! Your progress"));
    QCOMPARE(view_.property(id, "WM_CLASS").split('\0').value(1), QByteArray("org.example.brelo"));
    QTRY_VERIFY_WITH_TIMEOUT(view_.hasState(id, "_NET_WM_STATE_ABOVE"), patienceMs);
    QVERIFY(view_.allows(id, "_NET_WM_ACTION_CLOSE"));
    QTRY_VERIFY_WITH_TIMEOUT(primary_.contains(view_.clientGeometry(id).center()), patienceMs);
    const QStringList window{QStringLiteral("frame")};
    QTRY_COMPARE_WITH_TIMEOUT(reader_.rolesOf(QStringLiteral("Brelo! Your progress")), window, patienceMs);
}

// The Rules part of the history: a screen reader is told each rule, its
// mastery in per cent and its counts, and the latest mistakes with the rule
// selected, what was typed and what was right in words.
void TestX11Desktop::screenReaderHearsTheRules()
{
    QTemporaryDir home;
    Run run(1, RecordPlace::inFolder(home.path()));
    run.toChooser();
    run.program.alap()->rememberItem()->trigger();
    run.program.openExercise(run.program.alap(), exercise::possessive1);
    B09d1* words = run.program.b09d1();
    QVERIFY(test::press(words, "Command1"));
    wordform::WordFormState& state = run.program.wordFormState();
    state.itemIndex = 44; // kert, as a draw would put it
    words->buildExpected();
    auto* box = test::child<QLineEdit>(words, "Text1");
    box->setText(u"kertom"_s);
    QTest::keyClick(box, Qt::Key_Return);
    box->setText(state.expectedAnswer);
    QTest::keyClick(box, Qt::Key_Return);
    words->exitClicked();
    QTRY_VERIFY_WITH_TIMEOUT(run.program.records().masteryKnown(), patienceMs);
    run.program.alap()->historyItem()->trigger();
    QWidget* history = run.program.history();
    QVERIFY(managed(history));
    const auto* rules = test::child<QTableView>(history, "HistoryRules");
    const QString mastery = rules->currentIndex().siblingAtColumn(RuleTableModel::Mastery).data().toString();
    QVERIFY2(QRegularExpression(u"^\\d+ %$"_s).match(mastery).hasMatch(), qPrintable(mastery));
    const QString shown = test::child<QListWidget>(history, "HistoryRuleMistakes")->item(0)->text();
    const QString date = shown.section(u"    "_s, 1);

    QList<ScreenReaderView::Heard> heard;
    const QString title = QStringLiteral("Brelo! Your progress");
    QTRY_VERIFY_WITH_TIMEOUT(
        (heard = reader_.objectsOf(title, QStringLiteral("frame")), !named(heard, u"Rules"_s).role.isEmpty()),
        patienceMs);
    const QStringList texts = namesAndDescriptions(heard);
    for (const QString& said : {u"Vowel harmony"_s, mastery, u"No ending of nouns"_s, u"not practised yet"_s,
                                u"kertom, instead of kertem, "_s + date})
        QVERIFY2(texts.contains(said), qPrintable(said + u" not in: "_s + texts.join(u" | "_s)));
    QCOMPARE(named(heard, u"Rules"_s).role, u"table"_s);
}

// The history window on the primary monitor, whatever its size and scale
// (display_x11_200 runs this on 1920 x 1080 pixels at 200 %): it opens
// within the monitor's work area, title bar and frame included; the arrow
// keys move within the table of runs, and Tab leaves it for the items missed
// most, the rules and "&Close", which closes the window from the keyboard.
void TestX11Desktop::historyWindowFitsAndTakesTheKeyboard()
{
    QTemporaryDir home;
    Run run(1, RecordPlace::inFolder(home.path()));
    run.toChooser();
    run.program.alap()->rememberItem()->trigger();
    RecordKeeper& records = run.program.records();
    for (int verb = 0; verb < 3; ++verb) {
        const qint64 recorded = records.runStarted(QStringLiteral("2"), QStringLiteral("standard"));
        records.answerChecked(recorded, {ItemKind::Verb, verb, 0}, true, false);
        records.runFinished(recorded);
    }
    run.program.alap()->historyItem()->trigger();
    QPointer<QWidget> history = run.program.history();
    QVERIFY(managed(history));
    QCOMPARE(history->devicePixelRatioF(), qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble());
    const xcb_window_t id = history->winId();

    const QStringList primary = qEnvironmentVariable("BRELO_PRIMARY_GEOMETRY").split(QRegularExpression(QStringLiteral("[x+]")));
    QCOMPARE(primary.size(), 4);
    const QRect monitor(primary[2].toInt(), primary[3].toInt(), primary[0].toInt(), primary[1].toInt());
    const QRect work = view_.workArea().isEmpty() ? monitor : view_.workArea().intersected(monitor);
    const auto framed = [&] { return view_.clientGeometry(id).marginsAdded(view_.frameExtents(id)); };
    const auto shown = [&] {
        const QRect frame = framed();
        return QStringLiteral("the window with its frame %1 x %2 at %3, %4; the work area %5 x %6 at %7, %8")
            .arg(frame.width()).arg(frame.height()).arg(frame.x()).arg(frame.y())
            .arg(work.width()).arg(work.height()).arg(work.x()).arg(work.y());
    };
    QTRY_VERIFY2_WITH_TIMEOUT(work.contains(framed()), qPrintable(shown()), patienceMs);
    // In the middle of it, give or take the frame.
    const QPoint offCentre = framed().center() - work.center();
    const QMargins frame = view_.frameExtents(id);
    QVERIFY2(qAbs(offCentre.x()) <= frame.left() + frame.right() + 2
                 && qAbs(offCentre.y()) <= frame.top() + frame.bottom() + 2,
             qPrintable(shown()));

    QTRY_VERIFY_WITH_TIMEOUT(view_.isActive(id), patienceMs);
    auto* table = test::child<QTableView>(history, "HistoryRuns");
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), table, patienceMs);
    QCOMPARE(table->currentIndex().row(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(table->currentIndex().row(), 1);
    QCOMPARE(QApplication::focusWidget(), table);
    // From the runs to the items missed most, the rules, their mistakes
    // and "&Close"; and back.
    const QStringList tabOrder{u"HistoryMissed"_s, u"HistoryRules"_s, u"HistoryRuleMistakes"_s, u"HistoryClose"_s};
    for (const QString& next : tabOrder) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), test::child(history, qPrintable(next)));
    }
    QWidget* close = QApplication::focusWidget();
    for (qsizetype back = 0; back < tabOrder.size(); ++back)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), table);
    QTest::keyClick(close, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(!history, patienceMs);
}

void TestX11Desktop::programStartsWithItsIdentity_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::newRow("X11 session") << QStringList();
    // A Wayland session that also offers X11: the program goes to X11, here
    // the only server there is.
    QTest::newRow("Wayland session with XWayland")
        << QStringList{QStringLiteral("WAYLAND_DISPLAY=brelo-no-such-compositor"),
                       QStringLiteral("XDG_SESSION_TYPE=wayland")};
}

void TestX11Desktop::programStartsWithItsIdentity()
{
    QFETCH(QStringList, environment);
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.remove(QStringLiteral("QT_QPA_PLATFORM"));
    for (const QString& variable : environment)
        variables.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));

    QProcess program;
    program.setProcessEnvironment(variables);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(BRELO_PROGRAM), QStringList());
    QVERIFY(program.waitForStarted(patienceMs));
    const auto stop = qScopeGuard([&program] {
        program.kill();
        program.waitForFinished(patienceMs);
    });

    // The splash window first, then the chooser in its place.
    auto titled = [&](const QString& title) {
        for (xcb_window_t window : view_.windowsOf(program.processId()))
            if (view_.manages(window) && view_.text(window, "_NET_WM_NAME") == title)
                return window;
        return xcb_window_t(XCB_NONE);
    };
    QTRY_VERIFY_WITH_TIMEOUT(titled(QStringLiteral("  About Brelo!")) != XCB_NONE, patienceMs);
    const xcb_window_t splash = titled(QStringLiteral("  About Brelo!"));
    QCOMPARE(view_.property(splash, "WM_CLASS"), QByteArray("brelo\0org.example.brelo\0", 24));
    QTRY_VERIFY_WITH_TIMEOUT(titled(QStringLiteral("B R E L O !  ---   9. Lecke")) != XCB_NONE, patienceMs);
    QCOMPARE(program.state(), QProcess::Running);
}

int main(int argc, char* argv[])
{
    // The program's windows are published to screen readers, as they are
    // on a desktop whose screen reader is on.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    choosePlatform();
    QApplication application(argc, argv);
    setDesktopIdentity();
    TestX11Desktop test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_x11desktop.moc"
