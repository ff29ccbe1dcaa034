// The learner of the soak: picks what to do in the window that is open,
// mostly at random and now and then diligently, and does it with real
// mouse clicks, key presses and pastes.

#include "soak.h"

#include "app/alap.h"
#include "app/hatter.h"
#include "app/program.h"
#include "app/sobre.h"
#include "app/startup.h"
#include "drill/drillwindow.h"
#include "input/answerbox.h"
#include "input/hungariankey.h"
#include "input/runrecord.h"
#include "kit/picturebox.h"
#include "kit/picturebutton.h"
#include "progress/recordkeeper.h"
#include "rewrite/b09d4.h"
#include "rewrite/story.h"
#include "speech/modulespeech.h"
#include "wordform/b09d1.h"
#include "wordform/nouns.h"
#include "wordform/verbs.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTimeZone>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <sys/stat.h>

#include <cstdio>
#include <optional>

namespace brelo::soak {

// ---------------------------------------------------------------------------
// Event log and feedback

void EventLog::begin(long long number, const std::string& what)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::string line = "#" + std::to_string(number) + " " + what;
    // One event can announce several things, such as trouble with the record and then a click.
    // They join one line, "#12 first / second", so the limit below counts events and not messages.
    if (current_ == number && !lines_.empty())
        lines_.back() += " / " + what;
    else
        lines_.push_back(line);
    current_ = number;
    // Only the last 25 events are kept, so the log does not grow in a soak of any length.
    while (lines_.size() > 25)
        lines_.pop_front();
    // Renders the kept lines, oldest first, into a fixed buffer. snprintf() returns the length it
    // would have needed, so a result that reaches the end of the buffer means the line was cut; it
    // is still terminated, and the loop stops there.
    std::size_t used = 0;
    for (const std::string& kept : lines_) {
        const int n = std::snprintf(snapshot_ + used, sizeof snapshot_ - used, "    %s\n", kept.c_str());
        if (n < 0 || used + std::size_t(n) >= sizeof snapshot_)
            break;
        used += std::size_t(n);
    }
}

std::string EventLog::recent() const
{
    // Takes the same lock as begin(), so the list cannot change while it is being copied.
    std::lock_guard<std::mutex> lock(mutex_);
    std::string all;
    for (const std::string& line : lines_)
        all += "    " + line + "\n";
    return all;
}

long long EventLog::current() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return current_;
}

SharedSpeech::SharedSpeech(Speech& speech)
    : speech_(speech)
{
    // Passes on the signals of the one lasting speech object. Each program run owns a wrapper of
    // this kind, while the object behind it belongs to the driver and has to outlive the wrapper.
    connect(&speech, &Speech::troubleChanged, this, &Speech::troubleChanged);
    connect(&speech, &Speech::soundStarted, this, &Speech::soundStarted);
}

void SoakFeedback::showMessage(QWidget* parent, const QString& text, const QString& title, Icon icon)
{
    // Served once the box is on screen, inside its event loop.
    QTimer::singleShot(0, QCoreApplication::instance(), [this] { serveBoxes(); });
    // Does not return until the box is closed. The timer therefore has to be queued before this
    // call; queued after it, nothing would ever answer the box.
    BoxFeedback::showMessage(parent, text, title, icon);
    afterBox();
}

void SoakFeedback::showInformativeMessage(QWidget* parent, const QString& text, const QString& informativeText,
                                          const QString& title, Icon icon)
{
    QTimer::singleShot(0, QCoreApplication::instance(), [this] { serveBoxes(); });
    BoxFeedback::showInformativeMessage(parent, text, informativeText, title, icon);
    afterBox();
}

bool SoakFeedback::showQuestion(QWidget* parent, const QString& text, const QString& title)
{
    // The same order as for the messages: queue the service first, then block. The learner's
    // choice comes back as the result and is held in a variable while afterBox() looks for a box
    // underneath.
    QTimer::singleShot(0, QCoreApplication::instance(), [this] { serveBoxes(); });
    const bool yes = BoxFeedback::showQuestion(parent, text, title);
    afterBox();
    return yes;
}

void SoakFeedback::afterBox()
{
    // A box may have come up over another one, from an event that the
    // other's loop ran: the one below is served once the one on top has
    // gone.
    if (qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
        QTimer::singleShot(0, QCoreApplication::instance(), [this] { serveBoxes(); });
}

// Plays the learner's side of a message box in two steps: record what it shows, then answer it
// from a second timer, so that events already due run while the box is still open. Anything
// irregular goes into problems, which Driver::step() reports as a fault.
void SoakFeedback::serveBoxes()
{
    QPointer<QMessageBox> box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) {
        problems.append(QStringLiteral("a message box is not the active modal window"));
        return;
    }
    // A box can be offered twice, by its own timer and by afterBox() of the one above it. The
    // first time counts, so it is recorded and answered once.
    if (served_.contains(box.data()))
        return;
    served_.insert(box.data());
    const QMessageBox::Icon shown = box->icon();
    // Translates the Qt icon back into the program's own kinds for the checker. Whatever is not
    // critical, warning or question counts as information.
    const Icon icon = shown == QMessageBox::Critical ? Icon::Stop
        : shown == QMessageBox::Warning              ? Icon::Exclamation
        : shown == QMessageBox::Question             ? Icon::Question
                                                     : Icon::Information;
    // The name of the top-level window over which the box was shown, or an empty string when it
    // has no parent. The checker uses it to tell which drill a message belongs to.
    QWidget* asker = box->parentWidget();
    boxes.append({box->text(), box->windowTitle(), icon, asker ? asker->window()->objectName() : QString()});
    if (whileOpen)
        whileOpen();
    // The learner reads the box; whatever is due meanwhile runs first.
    QTimer::singleShot(0, QCoreApplication::instance(), [this, box] {
        // The box may have been closed and deleted between the two timers, hence the guarded
        // pointer here and again after the answer.
        if (box && answer)
            answer(box);
        // A box that stays open would hold the soak in its event loop for good. The failure is
        // noted first, and then the box is closed by force so that the event can end and report
        // it.
        if (box && box->isVisible()) {
            problems.append(QStringLiteral("a message box did not close when answered"));
            box->done(0);
        }
        served_.remove(box.data());
    });
}

// ---------------------------------------------------------------------------
// What the learner types

namespace {

// The eighteen keys that the answer boxes turn into Hungarian letters.
const QString substitutedKeys = QStringLiteral("';`=0[]-\\\":~+){}_|");
// Capitals are included as often as small letters, so that typing with Shift is tried as well.
const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
// Hungarian letters typed directly, and look-alikes of other languages.
const QString accented = QStringLiteral("\u00E1\u00E9\u00ED\u00F3\u00F6\u0151\u00FA\u00FC\u0171"
                                        "\u00C1\u00C9\u00CD\u00D3\u00D6\u0150\u00DA\u00DC\u0170"
                                        "\u00F5\u00FB\u00E4\u00F4\u00E8\u00C0\u00DF");
const QString digits = QStringLiteral("0123456789");
const QString punctuation = QStringLiteral(".,!?()*&#@/<>^$%");
// Characters that need Shift on a US keyboard.
const QString shifted = QStringLiteral("~!@#$%^&*()_+{}|:\"<>?");
// Access keys of the buttons and menus of all windows.
const QString accessKeys = QStringLiteral("abc124sehonplxu");

// Words of the lesson mixed with others, so that random text sometimes comes near an answer. The
// last two entries are the marks the transcript itself uses for misses and between entries.
const QStringList words = {
    QStringLiteral("ablak"),   QStringLiteral("ablakom"),   QStringLiteral("korán"),   QStringLiteral("akar"),
    QStringLiteral("felkelni"), QStringLiteral("tanulni"),   QStringLiteral("Edit"),    QStringLiteral("moziba"),
    QStringLiteral("kávé"),    QStringLiteral("ő"),         QStringLiteral("űr"),      QStringLiteral("hello"),
    QStringLiteral("akarok"),  QStringLiteral("menni"),     QStringLiteral("*"),       QStringLiteral(";"),
};

// Letter -> the ASCII key that gives it in an answer box.
QChar substituteKeyFor(QChar letter)
{
    // Goes through the keys backwards, from the letter wanted to the key that yields it. The null
    // character says that no key does, and typeText() then types the letter itself.
    for (QChar key : substitutedKeys) {
        if (hungarianKey(key) == letter)
            return key;
    }
    return QChar();
}

bool isTextBox(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget);
}

// The text box that `widget` is or lies in (the viewport of a multi-line box
// counts as the box).
QWidget* textBoxOf(QWidget* widget)
{
    // Climbs from the widget to its parents and stops at the window, so a box in another window is
    // never found. Null means that the widget is not part of a text box.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (isTextBox(w))
            return w;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

std::string describe(const QString& text, int limit = 40)
{
    // Makes any text printable for the log. A line feed shows as \x0a, and a paste of 10000
    // characters as its first 40 followed by "...(10000 chars)".
    QString shown;
    for (QChar c : text.left(limit)) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    if (text.size() > limit)
        shown += QStringLiteral("...(%1 chars)").arg(text.size());
    return "\"" + shown.toStdString() + "\"";
}

std::string nameOf(const QWidget* widget)
{
    if (!widget)
        return "(none)";
    // Widgets without an object name are logged by their class name; a button's label is added,
    // since names such as "Command9" say little.
    std::string name = widget->objectName().toStdString();
    if (name.empty())
        name = widget->metaObject()->className();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        name += " \"" + button->text().toStdString() + "\"";
    return name;
}

// The device and inode of the file at `path` itself (a link is not
// followed), or nothing when there is none.
std::optional<std::pair<dev_t, ino_t>> fileIdentity(const QString& path)
{
    // Device and inode together identify the file itself and not its contents. Writing into the
    // file leaves them as they are; putting another file in its place under the same name changes
    // them, and this is what step() looks for.
    struct stat status {};
    if (lstat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return std::pair{status.st_dev, status.st_ino};
}

// Beginnings of two messages about the record, by which noteRecordBoxes() tells them apart. They
// have to agree with the program's wording and with the texts in the checker.
const QString unreadableStart = QStringLiteral("The file that keeps your progress could not be read");
const QString cannotSaveStart = QStringLiteral("Your progress cannot be saved now");

// The LL makes the whole calculation 64 bits wide. Thirty days come to 2,592,000,000 ms, more than
// a 32-bit int can hold.
constexpr qint64 minuteMs = 60 * 1000LL;
// The interval the splash window's timers are given while the soak fires them.
constexpr int heldTimerMs = 3600 * 1000;
constexpr qint64 dayMs = 24 * 60 * minuteMs;
// Where the record's clock starts: Monday 2 March 2026, 08:00 UTC, the same
// in every run of a seed.
constexpr qint64 soakClockStart = 1772438400000LL;

template <class T>
QList<T*> visibleChildren(QWidget* window)
{
    // Searches all descendants, not just direct children, and keeps Qt's order. A fixed order
    // matters, because pickFrom() chooses by position.
    QList<T*> found;
    const QList<T*> all = window->findChildren<T*>();
    for (T* child : all) {
        if (child->isVisible())
            found.append(child);
    }
    return found;
}

} // namespace

// ---------------------------------------------------------------------------
// Driver

Driver::Driver(std::uint64_t seed, EventLog& log, bool trace, bool soundServer, bool ownMounts)
    : rng_(std::uint32_t(seed ^ (seed >> 32)))
    , log_(log)
    , trace_(trace)
    , soundServer_(soundServer)
    , random_(seed)
    , recordFolder_(recordHome_.filePath(QStringLiteral("record")))
    , clock_(soakClockStart)
{
    // Without a folder of its own the soak could come upon a real learner's record, so it ends at
    // once.
    if (!recordHome_.isValid())
        qFatal("brelo_soak: no temporary folder for the learning record (%s)", qPrintable(recordHome_.errorString()));
    // The text stands for the case that no mount was tried; mountSmallFileSystem() gets its
    // address to say why a try failed. The reason ends up in the tally.
    QString why = QStringLiteral("no mount namespace of its own");
    ownFileSystem_ = ownMounts && mountSmallFileSystem(recordFolder_, 48, &why);
    // The fallback is an ordinary folder. It works the same for the program, but filling it up
    // would fill the machine's own disk, so RecordTrouble is told below whether the file system
    // belongs to the soak.
    if (!ownFileSystem_)
        QDir().mkpath(recordFolder_);
    tally_.fileSystem = ownFileSystem_ ? QStringLiteral("a file system of the soak's own of 48 MiB")
                                       : QStringLiteral("the system's, so never full (%1)").arg(why);
    trouble_ = std::make_unique<RecordTrouble>(RecordPlace::inFolder(recordFolder_).recordFile, ownFileSystem_,
                                               QCoreApplication::applicationDirPath()
                                                   + QStringLiteral("/brelo_soak_locker"));
    // The hooks are set before the first program starts, so that a message box during startup is
    // answered too.
    feedback_.whileOpen = [this] { onBoxOpen(); };
    feedback_.answer = [this](QWidget* box) { answerBox(box); };
    // A single speech object serves all program runs. It is settled before startRun(), since until
    // then it is uncertain whether the speech items are enabled.
    speech_ = std::make_unique<ModuleSpeech>();
    awaitSpeech();
    startRun();
}

Driver::~Driver()
{
    // The order counts. The hooks go first, so that no box calls into a driver being destroyed;
    // the program goes before the speech its wrapper refers to; the file system is unmounted last,
    // when nobody has the record open any more.
    feedback_.whileOpen = nullptr;
    feedback_.answer = nullptr;
    program_.reset();
    speech_.reset();
    trouble_.reset();
    if (ownFileSystem_)
        unmountFileSystem(recordFolder_);
}

// Both ends are included, and lo must not be greater than hi. The learner's choices are drawn from
// rng_, here or in chance(), so one draw more or less changes every choice after it: adding a call
// means that old seeds play different runs.
int Driver::pick(int lo, int hi)
{
    return std::uniform_int_distribution<int>(lo, hi)(rng_);
}

bool Driver::chance(double p)
{
    // True with probability p. The draw takes place even for a p of 0 or 1, but a condition placed
    // before it with && can skip it, so the order of such conditions is part of what a seed
    // replays.
    return std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < p;
}

template <class T>
T* Driver::pickFrom(const QList<T*>& items)
{
    // Gives null for an empty list, without a draw, and callers turn to some other move in that
    // case.
    return items.isEmpty() ? nullptr : items.at(pick(0, int(items.size()) - 1));
}

// Called before the action is carried out, so that the log already names it if the program crashes
// or hangs in it. The flush does the same for the trace output.
void Driver::announce(const std::string& what)
{
    log_.begin(number_, what);
    if (trace_) {
        std::fprintf(stdout, "#%lld %s\n", number_, what.c_str());
        std::fflush(stdout);
    }
}

// Prints the state after the event and draws no random numbers, so a traced run plays the same
// events as an untraced one.
void Driver::traceState()
{
    QString state;
    if (B09d1* window = program_->b09d1()) {
        const wordform::WordFormState& s = program_->wordFormState();
        auto* box = window->findChild<QLineEdit*>(QStringLiteral("Text1"));
        state += QStringLiteral("  [b09d1 code %1 plus %2 item %3 person %4 removed %5/%6 miss %7 box %8]")
                     .arg(program_->shared().exerciseCode)
                     .arg(s.plusMode)
                     .arg(s.itemIndex)
                     .arg(s.person)
                     .arg(s.removedCount)
                     .arg(s.targetCount)
                     .arg(s.missFlag)
                     .arg(QString::fromStdString(describe(box ? box->text() : QString())));
    }
    if (B09d4* window = program_->b09d4()) {
        const rewrite::RewriteState& s = program_->rewriteState();
        auto* gap = window->findChild<QLineEdit*>(QStringLiteral("Text1"));
        state += QStringLiteral("  [b09d4 plus %1 sentence %2 gap %3]")
                     .arg(s.plusMode)
                     .arg(s.itemIndex)
                     .arg(QString::fromStdString(describe(gap ? gap->text() : QString())));
    }
    QWidget* focus = front_ ? front_->focusWidget() : nullptr;
    state += QStringLiteral("  focus %1 in %2")
                 .arg(QString::fromStdString(nameOf(focus)), front_ ? front_->objectName() : QStringLiteral("-"));
    std::fprintf(stdout, "%s\n", qPrintable(state));
    std::fflush(stdout);
}

bool Driver::buttonHeldDown()
{
    const QWidgetList topLevels = QApplication::topLevelWidgets();
    for (QWidget* window : topLevels) {
        const QList<QAbstractButton*> buttons = window->findChildren<QAbstractButton*>();
        for (QAbstractButton* button : buttons) {
            if (button->isDown())
                return true;
        }
    }
    return false;
}

// Brings the program to rest between two events, so that a seed meets the same state on a fast and
// on a slow machine. Waits are bounded by time, and the deletion of closed windows comes last.
void Driver::settle()
{
    // What the event loop does between two events of the learner: posted
    // events, timers that are due, and the deletion of closed windows.
    QCoreApplication::processEvents();
    // The program is null while endRun() lets the deletions finish, so this part is skipped then.
    if (program_) {
        // The splash window's timers are the soak's to fire: on a slow
        // machine, left to run, they would fire by themselves at another
        // event in every run. They stay running, but would fire in an hour.
        if (Sobre* splash = program_->sobre()) {
            for (QTimer* timer : {splash->timer1(), splash->timer2()}) {
                // A stopped timer is left alone, since whether it runs is something the checker
                // looks at. Testing the interval avoids setting it again at each event, which
                // would restart the timer.
                if (timer->isActive() && timer->interval() != heldTimerMs)
                    timer->setInterval(heldTimerMs);
            }
        }
        // A moment after the chooser is shown the program opens the record;
        // the soak does so at once, at the same event in every run.
        if (program_->alap() != chooserSeen_) {
            // The pointer is also taken over when it is null. The close of a chooser is thus
            // noticed, and the next one counts as new and gets its record opened at once.
            chooserSeen_ = program_->alap();
            if (chooserSeen_ && program_->records().remembering() && !program_->records().isOpen())
                program_->records().ensureOpen();
        }
    }
    // An access key presses its button on screen and clicks it 100 ms
    // later; the learner sees that before doing anything else (and the run
    // stays the same from one replay to the next).
    QElapsedTimer waited;
    waited.start();
    // Ends after two seconds in any case, so that a button which stays down cannot stop the soak.
    while (buttonHeldDown() && waited.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    // The check of a record file just opened runs on a thread of its own;
    // its verdict is taken in before the learner goes on, so that it comes
    // at the same event in every run of a seed.
    waited.restart();
    // Waits up to twenty seconds for the verdict. Events are handled meanwhile, because the result
    // reaches the program through the event loop.
    while (program_ && program_->records().checking() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    // How many passes the waits took depends on the machine; what is still
    // pending after them (a window's activation, say) is done now, until
    // nothing is left, so that the learner always meets the same state.
    QAbstractEventDispatcher* dispatcher = QCoreApplication::eventDispatcher();
    // processEvents() returns false once there was nothing to do. The limit of 100 passes keeps a
    // program that posts itself new events again and again from holding the soak here.
    for (int pass = 0; pass < 100 && dispatcher->processEvents(QEventLoop::AllEvents); ++pass) {
    }
    // processEvents() does not carry out deleteLater(), so it is asked for here. Without this the
    // closed windows would stay among the top-level widgets, and checkTornDown() would report
    // them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Starts the next program on the same record folder, so the progress of earlier runs is carried
// over. The clock, the build date and the quit action are set before startProgram(), since the
// program may need them from its first moment.
void Driver::startRun()
{
    // The first run begins at the fixed start of the clock, without a jump.
    if (tally_.programRuns > 0) {
        // The learner comes back minutes, a day or days later.
        const int roll = pick(0, 9);
        // Of ten rolls, 0 to 3 mean 5 to 120 minutes, 4 to 6 one day, 7 and 8 two to five days,
        // and 9 a gap of 7 to 30 days. Roll 8 with a pick of 3, for example, moves the clock on by
        // 259,200,000 ms.
        clock_ += roll < 4 ? pick(5, 120) * minuteMs : roll < 7 ? dayMs : roll < 9 ? pick(2, 5) * dayMs
                                                                              : pick(7, 30) * dayMs;
        ++tally_.clockJumps;
    }
    program_ = std::make_unique<Program>(feedback_, random_, RecordPlace::inFolder(recordFolder_));
    program_->records().setClock([this] { return clock_; });
    // A busy file is tried again at the learner's next step, not on a timer
    // that fires at another event in every run.
    program_->records().setRetrying(false);
    // The soak's clock starts on a fixed day, whatever day this build was
    // made; the program is told it was made the year before, so that it
    // does not take the soak's clock for a wrong one.
    program_->records().setBuiltAt(soakClockStart - 365 * dayMs);
    // Cleared before the quit action is set, so that an early quit of the new program is kept for
    // step() to see.
    ended_ = false;
    program_->setQuitAction([this] { ended_ = true; });
    // Meanwhile something may have happened to the record's file.
    if (program_->records().remembering() && chance(0.15))
        dealTrouble(RecordTrouble::Kind(pick(0, RecordTrouble::kindCount - 1)));
    // The program owns what it is given, so it gets a wrapper; the speech object itself stays with
    // the driver for the next run.
    program_->setSpeech(std::make_unique<SharedSpeech>(*speech_));
    // Comes after any trouble dealt above, so that the program meets the damaged, missing or
    // locked file when it first opens its record.
    startProgram(*program_);
    ++tally_.programRuns;
    settle();
}

void Driver::awaitSpeech()
{
    Speech& speech = *speech_;
    speech.prepare();
    // With a sound server speech can be heard from the start and stays so;
    // without one it finds that out a moment later, at a moment that varies,
    // and until then its items would be enabled: the run waits for it, so
    // that a seed replays event for event.
    if (soundServer_)
        return;
    QElapsedTimer waited;
    waited.start();
    // Gives up after twenty seconds. Events have to be handled during the wait, since the news
    // that speech cannot be heard comes through them.
    while (speech.canSpeak() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// Closes the program and judges what it left behind. The steps depend on each other: the program
// is destroyed and its windows deleted before the check for leftovers, and trouble is lifted
// before the ledger reads the file.
QString Driver::endRun()
{
    settle();
    // A trouble that the program tells of may stay until the program ends;
    // any other is over first.
    if (const std::optional<RecordTrouble::Kind> kind = trouble_->lasting()) {
        // A full disk or a link stays to the end in three cases of ten, so that the program has to
        // close down in that state. The ledger is told, as it judges the file afterwards. A lock
        // is always over before the end.
        if ((*kind == RecordTrouble::Kind::Full || *kind == RecordTrouble::Kind::Link) && chance(0.3)) {
            announce(std::string("record: stays to the end: ") + RecordTrouble::name(*kind));
            ledger_.troubleStays();
        } else {
            announce(std::string("record: over: ") + RecordTrouble::name(*kind));
            trouble_->lift();
        }
    }
    // Lets the program notice that the trouble is over, and save what it still holds, before it is
    // destroyed.
    settle();
    program_.reset();
    settle();
    // Called again without a condition, for the trouble that was left in place above. The ledger
    // needs to reach the file.
    trouble_->lift();
    // Boxes shown during the close-down belong to no learner event. Left in the list, they would
    // be judged against the next program's state.
    feedback_.boxes.clear();
    QString fault = checker_.checkTornDown();
    if (fault.isEmpty())
        fault = ledger_.check(RecordPlace::inFolder(recordFolder_).recordFile);
    ++tally_.recordChecks;
    tally_.answersInFile = ledger_.answersInFile();
    // The learner clears away the files the program kept aside.
    const QFileInfoList kept = QDir(recordFolder_).entryInfoList({QStringLiteral("record.sqlite.unreadable-*")},
                                                                QDir::Files | QDir::Hidden | QDir::System);
    // Set-aside files would otherwise add up from run to run, and the soak's own file system holds
    // no more than 48 MiB.
    for (const QFileInfo& file : kept)
        QFile::remove(file.filePath());
    return fault;
}

// Runs once at the start of each event. At most one lasting trouble is in force; while it is, no
// other is dealt, and in the event that lifts it none follows.
void Driver::troubleTheRecord()
{
    if (const std::optional<RecordTrouble::Kind> kind = trouble_->lasting()) {
        if (number_ >= troubleEnds_) {
            announce(std::string("record: over: ") + RecordTrouble::name(*kind));
            trouble_->lift();
        }
        return;
    }
    // Trouble comes about once in 250 events, and only while the record is on, since otherwise the
    // program has no file in use.
    if (program_->records().remembering() && chance(1.0 / 250))
        dealTrouble(RecordTrouble::Kind(pick(0, RecordTrouble::kindCount - 1)));
}

void Driver::dealTrouble(RecordTrouble::Kind kind)
{
    // Trouble that could not be brought about is not announced, counted or entered in the ledger;
    // the ledger would otherwise excuse losses that had no cause.
    if (!trouble_->deal(kind, rng_))
        return;
    announce(std::string("record: ") + RecordTrouble::name(kind));
    ++tally_.troubles[int(kind)];
    // Tells the ledger what the program may now lose. The first four kinds are done in an instant;
    // the last three last, and get the number of the event at which troubleTheRecord() lifts them.
    // A lock dealt at event 500 with a pick of 7 ends at event 507.
    switch (kind) {
    case RecordTrouble::Kind::Garbage:
    case RecordTrouble::Kind::DamagedCopy:
        ledger_.damaged(true);
        break;
    case RecordTrouble::Kind::DamagedInPlace:
        ledger_.damaged(false);
        break;
    case RecordTrouble::Kind::Removed:
        ledger_.fileGone();
        break;
    case RecordTrouble::Kind::Locked:
    case RecordTrouble::Kind::Full:
    case RecordTrouble::Kind::Link:
        ledger_.troubleBegins();
        // Another program rarely holds the lock for long; ten seconds of it
        // (seven events) are told.
        troubleEnds_ = number_ + (kind == RecordTrouble::Kind::Locked ? pick(3, 12) : pick(3, 40));
        break;
    }
}

const RunRecord* Driver::runRecordOf(const DrillWindow* window)
{
    // The two drill windows keep their run records separately. For any other window the result is
    // null.
    if (auto* words = qobject_cast<const B09d1*>(window))
        return &words->runRecord();
    if (auto* story = qobject_cast<const B09d4*>(window))
        return &story->runRecord();
    return nullptr;
}

// Notes, before an event, which item is on screen and how far the counts of answers and misses
// stand. After the event the item may be another one, so noteAnswers() could not tell later what
// had been answered.
QList<Driver::DrillSnapshot> Driver::drillSnapshots() const
{
    QList<DrillSnapshot> found;
    if (B09d1* words = program_->b09d1()) {
        const wordform::WordFormState& state = program_->wordFormState();
        const int code = program_->shared().exerciseCode;
        // Codes 1 to 4 ask for nouns, where the person is part of the item. A verb has no person
        // and is kept with 0, and a sentence with 1 or 3 according to plusMode.
        const RecordItem item = code >= 1 && code <= 4 ? RecordItem{ItemKind::Noun, state.itemIndex, state.person}
                                                       : RecordItem{ItemKind::Verb, state.itemIndex, 0};
        found.append({words, item, words->runRecord().answers(), words->runRecord().misses()});
    }
    if (B09d4* story = program_->b09d4()) {
        const rewrite::RewriteState& state = program_->rewriteState();
        found.append({story, {ItemKind::Sentence, state.itemIndex, state.plusMode ? 1 : 3},
                      story->runRecord().answers(), story->runRecord().misses()});
    }
    return found;
}

// Tells the ledger what the record should contain, by comparing the counts now with those of the
// snapshots. It works from the program's counts and not from the keys sent, since a key may have
// been refused or have done something else.
void Driver::noteAnswers(const QList<DrillSnapshot>& before, const QList<SoakFeedback::Box>& boxes)
{
    for (const DrillSnapshot& snapshot : before) {
        // Skips a window that is gone, or that was not yet being followed when the event began.
        if (!snapshot.window || snapshot.window != trackedDrill_)
            continue;
        for (const SoakFeedback::Box& box : boxes) {
            if (box.asker == snapshot.window->objectName() && box.text.startsWith(solutionPrefix())
                && drillRecorded_)
                ledger_.solutionShown(snapshot.item);
        }
        const RunRecord* run = runRecordOf(snapshot.window);
        // If answers went from 4 to 6 and misses from 1 to 2, the event brought two answers with
        // one miss among them.
        int answers = run->answers() - snapshot.answers;
        int misses = run->misses() - snapshot.misses;
        // A count lower than before means the record started again at zero, so what it holds now
        // was all given in this event.
        if (run->answers() < snapshot.answers) {
            // A new run began in the event.
            answers = run->answers();
            misses = run->misses();
        }
        for (int k = 0; k < answers; ++k) {
            // The misses are put first: with two answers and one miss, k = 0 counts as wrong and k
            // = 1 as right.
            const bool right = k >= misses;
            if (drillRecorded_) {
                ledger_.answered(snapshot.item, right);
                ++tally_.answersRecorded;
            }
        }
    }
    // The record can be turned on or off only in the chooser, never while
    // a drill window is open: a drill window's runs are kept when the record
    // was on as it opened.
    DrillWindow* open = program_->b09d1() ? static_cast<DrillWindow*>(program_->b09d1()) : program_->b09d4();
    // Done after the counting, so a window opened in this event is followed from the next one on.
    // The flag is set once per window and then stays.
    if (open != trackedDrill_) {
        trackedDrill_ = open;
        drillRecorded_ = open && program_->records().remembering();
    }
}

// Checks the program's complaints against what was really done to the file. A message that the
// record is unreadable, when the ledger knows of no damage, is a fault; the other record messages
// are passed on or just counted.
QString Driver::noteRecordBoxes(const QList<SoakFeedback::Box>& boxes)
{
    for (const SoakFeedback::Box& box : boxes) {
        if (box.text.startsWith(unreadableStart)) {
            ++tally_.unreadableBoxes;
            if (!ledger_.toldUnreadable())
                return QStringLiteral("the program says the record could not be read, but nothing had damaged it");
        } else if (box.text.startsWith(cannotSaveStart)) {
            ++tally_.cannotSaveBoxes;
            ledger_.toldCannotSave();
        } else if (box.title == Program::recordTitle() && box.text != Program::forgetQuestion()) {
            ++tally_.otherRecordBoxes;
        }
    }
    return QString();
}

// For the end of the soak: the last program run gets the same closing checks as those before it.
QString Driver::finish()
{
    return endRun();
}

// Lists the windows the learner can act in. The background window is left out on purpose, as it is
// acted in only when no other is open or when act() rolls for it.
QList<FormWindow*> Driver::openWindows() const
{
    QList<FormWindow*> open;
    if (!program_)
        return open;
    for (FormWindow* window : std::initializer_list<FormWindow*>{program_->sobre(), program_->alap(),
                                                                 program_->b09d1(), program_->b09d4()}) {
        if (window && window->isVisible())
            open.append(window);
    }
    return open;
}

FormWindow* Driver::actingWindow()
{
    QList<FormWindow*> open = openWindows();
    // With no other window open the background is what remains to be closed. Null tells act() that
    // there is nothing at all.
    if (open.isEmpty()) {
        Hatter* background = program_ ? program_->hatter() : nullptr;
        return background && background->isVisible() ? background : nullptr;
    }
    // Mostly the window in front: as the soak follows it, the one acted in
    // last or one the program has opened since (the window system tells
    // which window is active at a moment that varies with the machine).
    FormWindow* window = front_ && open.contains(front_) && chance(0.7) ? front_.data() : pickFrom(open);
    // The change of window is settled before the move itself, so that activation and focus are in
    // place when the keys arrive.
    if (window != front_) {
        // The learner clicks into the window first.
        window->raise();
        window->activateWindow();
        settle();
    }
    front_ = window;
    return window;
}

// Plays one event and returns the first fault, or an empty string. What has to be compared is
// noted first, then the learner acts, the program settles, and the checker and the ledger judge
// the outcome. If the program has ended, the next one is started within the same event.
QString Driver::step(long long number)
{
    number_ = number;
    facts_ = EventFacts();
    facts_.drillOrChooserOpenBefore = Checker::drillOrChooserOpen(*program_);
    facts_.chooserBefore = program_->alap();
    ++tally_.events;
    // A diligent spell starts about once in 500 events and lasts 100 to 800. Random moves alone
    // would hardly ever bring a drill to its end, and the closing messages and the recorded runs
    // would go untested.
    if (diligence_ > 0)
        --diligence_;
    else if (chance(0.002))
        diligence_ = pick(100, 800);
    // A learner's event takes a second or two.
    clock_ += 1500;

    // Comes before the file's identity is taken below. A file that the soak itself swaps or
    // removes here is thus not held against the program.
    troubleTheRecord();
    const QList<DrillSnapshot> drills = drillSnapshots();
    const QString recordFile = RecordPlace::inFolder(recordFolder_).recordFile;
    // Nothing when there is no file yet, and in that case the comparison after the event is
    // skipped: a new file is no fault.
    const auto fileBefore = fileIdentity(recordFile);
    // Windows that are open afterwards but not in this list were opened by the event.
    const QList<FormWindow*> openBefore = openWindows();
    act();
    settle();
    // A window the program has just opened is in front.
    for (FormWindow* window : openWindows()) {
        if (!openBefore.contains(window))
            front_ = window;
    }
    if (trace_)
        traceState();

    if (!feedback_.problems.isEmpty())
        return feedback_.problems.first();
    const QList<SoakFeedback::Box> boxes = feedback_.boxes;
    // Emptied before the checks, so that each box is judged in one event only.
    feedback_.boxes.clear();
    tallyBoxes(boxes);
    QString fault = checker_.check(*program_, boxes, facts_);
    if (fault.isEmpty())
        fault = noteRecordBoxes(boxes);
    if (!fault.isEmpty())
        return fault;
    // Waits until the checks have passed; the ledger need not take in an event that already counts
    // as a fault.
    noteAnswers(drills, boxes);
    // The program replaces or deletes the record's file only when it tells
    // the learner: a file set aside, or the progress forgotten.
    if (fileBefore && fileIdentity(recordFile) != fileBefore) {
        // A vanished file counts like a replaced one, since its identity is then empty. The
        // question about forgetting is enough as an explanation: with a "No" the file stays as it
        // is, and this block is not reached.
        bool told = false;
        for (const SoakFeedback::Box& box : boxes) {
            told = told || box.text.startsWith(unreadableStart);
            if (box.text == Program::forgetQuestion()) {
                told = true;
                ledger_.fileGone();
            }
        }
        if (!told)
            return QStringLiteral("the record's file was replaced or deleted without a word to the learner");
    }

    // A program is over when it asked to quit, says it has ended, or has neither a window to act
    // in nor the background left.
    if (ended_ || program_->hasEnded() || (openWindows().isEmpty() && !program_->hatter())) {
        fault = endRun();
        if (!fault.isEmpty())
            return fault;
        startRun();
        // The new program is checked with fresh facts. Those of this event describe windows of the
        // old program and would give false faults.
        fault = checker_.check(*program_, {}, EventFacts());
    }
    return fault;
}

void Driver::act()
{
    // An open menu takes the mouse and the keys, so it has to be dealt with before any window can
    // be.
    if (QWidget* popup = QApplication::activePopupWidget()) {
        actInPopup(popup);
        return;
    }
    FormWindow* window = actingWindow();
    if (!window) {
        announce("no window left");
        return;
    }
    // The checker needs the name to tie a cut paste to its window and to say where the last window
    // was lost.
    facts_.window = window->objectName();

    // The splash has its own short list of moves. The About box is the same window later on, with
    // splashDone no longer 0, and is treated like the other windows.
    if (window == program_->sobre() && program_->shared().splashDone == 0) {
        actInSplash(window);
        return;
    }
    // While the history window is open it takes about half of the events from here on.
    if (actInHistory())
        return;
    if (window == program_->hatter()) {
        // Only the background is left: the learner closes it.
        if (chance(0.8))
            closeBox(window);
        else
            pressKey(window);
        return;
    }
    if (letTimePass(window))
        return;
    // Lets the date change under a chooser that stays open; the program has counts that depend on
    // the day.
    if (window == program_->alap() && chance(0.01)) {
        // The learner leaves the chooser open overnight.
        announce("alap: a day passes");
        clock_ += dayMs;
        ++tally_.clockJumps;
        return;
    }
    // Even in a diligent spell one event in twenty falls through to the random moves, so that
    // drills are also disturbed halfway.
    if (diligence_ > 0 && chance(0.95)) {
        diligentStep(window);
        return;
    }

    // Weights of the learner's moves.
    enum Move { Button, Picture, TextBox, Type, Key, Paste, Close, Menu, Background, Right };
    const bool about = window == program_->sobre();
    const bool chooser = window == program_->alap();
    // One weight for each value of Move, in the same order; a new move needs its weight at the
    // same place. In a drill window they add up to 91, in the chooser to 103 and in the About box
    // to 104.
    const int weights[] = {22, about ? 15 : 2, 6, 30, 18, 3, 1, chooser ? 14 : 2, 1, 6};
    int total = 0;
    for (int weight : weights)
        total += weight;
    int roll = pick(0, total - 1);
    int move = 0;
    // Takes the weights off one by one until the rest falls within a move. In a drill window a
    // roll of 25 becomes 3 after Button and 1 after Picture, and 1 is below 6, so the move is
    // TextBox.
    while (roll >= weights[move])
        roll -= weights[move++];
    switch (Move(move)) {
    case Button:
        clickButton(window);
        break;
    case Picture:
        clickPicture(window);
        break;
    case TextBox:
        clickTextBox(window);
        break;
    case Type:
        typeCharacter(window);
        break;
    case Key:
        pressKey(window);
        break;
    case Paste:
        paste(window);
        break;
    case Close:
        closeBox(window);
        break;
    case Menu:
        triggerMenuItem(window);
        break;
    case Background:
        // Closing the background while other windows are open is something a learner can do too,
        // so it is tried now and then.
        if (Hatter* background = program_->hatter(); background && chance(0.3))
            closeBox(background);
        else
            clickButton(window);
        break;
    case Right:
        diligentStep(window);
        break;
    }
}

// Only the splash and the About box have timers to play. True means that the event is used up;
// false lets the caller go on to another move.
bool Driver::letTimePass(FormWindow* window)
{
    auto* about = qobject_cast<Sobre*>(window);
    if (!about)
        return false;
    // Ten rolls in a hundred fire the animation's timer and one waits a real second. The wait is
    // kept rare because it costs a second of the soak's time.
    const int roll = pick(0, 99);
    if (roll < 10) {
        // The animation's timer, called rather than waited for.
        announce("sobre: Timer2 fires");
        about->onTimer2();
        return true;
    }
    if (roll < 11) {
        // Now and then the learner just watches for a second: the program's
        // other timers run, and the window's own fire as they would in a
        // second, the animation at 700 ms, the end of the splash at 800.
        announce("sobre: the learner waits a second");
        // The window may close during the second, or in one of the handlers, so it is tested
        // before each use.
        QPointer<Sobre> watched(about);
        QTest::qWait(1000);
        // settle() has set the window's own timers to an hour, so they do not fire in this second.
        // The handlers are called here in the order in which they would have come due.
        if (watched)
            watched->onTimer2();
        // Timer1 runs only during the splash. In the About box it stands still, and firing it
        // would be something that cannot happen to a learner.
        if (watched && watched->timer1()->isActive())
            watched->onTimer1();
        return true;
    }
    return false;
}

void Driver::actInSplash(FormWindow* splash)
{
    if (letTimePass(splash))
        return;
    // What ends the splash has the greatest share, so that a run soon gets to the chooser. Buttons
    // are not tried, since "&OK" is hidden at this stage.
    const int roll = pick(0, 99);
    if (roll < 45) {
        announce("sobre: Timer1 fires");
        static_cast<Sobre*>(splash)->onTimer1();
    } else if (roll < 60) {
        closeBox(splash);
    } else if (roll < 75) {
        clickPicture(splash);
    } else if (roll < 88) {
        typeCharacter(splash);
    } else {
        pressKey(splash);
    }
}

void Driver::actInPopup(QWidget* popup)
{
    // A popup that is no menu leaves the list of actions empty and is closed with Escape, so the
    // soak cannot get stuck in front of it.
    auto* menu = qobject_cast<QMenu*>(popup);
    QList<QAction*> actions;
    if (menu) {
        for (QAction* action : menu->actions()) {
            if (action->isVisible() && action->isEnabled() && !action->isSeparator())
                actions.append(action);
        }
    }
    if (actions.isEmpty() || chance(0.4)) {
        announce("popup " + nameOf(popup) + ": Escape");
        QTest::keyClick(popup, Qt::Key_Escape);
        return;
    }
    QAction* action = pickFrom(actions);
    announce("popup " + nameOf(popup) + ": click " + action->text().toStdString());
    // Clicks in the middle of the entry, as a learner would, instead of triggering the action, so
    // that the menu's own mouse handling and closing are exercised.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

// Many moves fall back on this one when their window has nothing suitable, and this one falls back
// on typing, which always finds a target. The chain runs in one direction and so cannot loop.
void Driver::clickButton(FormWindow* window)
{
    QList<QAbstractButton*> buttons;
    for (QAbstractButton* button : visibleChildren<QAbstractButton>(window)) {
        if (button->isEnabled())
            buttons.append(button);
    }
    QAbstractButton* button = pickFrom(buttons);
    if (!button) {
        typeCharacter(window);
        return;
    }
    announce(window->objectName().toStdString() + ": click " + nameOf(button));
    QTest::mouseClick(button, Qt::LeftButton);
}

void Driver::clickPicture(FormWindow* window)
{
    PictureBox* picture = pickFrom(visibleChildren<PictureBox>(window));
    if (!picture) {
        clickButton(window);
        return;
    }
    announce(window->objectName().toStdString() + ": click picture " + nameOf(picture));
    QTest::mouseClick(picture, Qt::LeftButton);
}

QWidget* Driver::pickTextBox(FormWindow* window)
{
    QList<QWidget*> boxes;
    for (QWidget* widget : visibleChildren<QWidget>(window)) {
        if (isTextBox(widget) && widget->isEnabled())
            boxes.append(widget);
    }
    return pickFrom(boxes);
}

// Where a click into a text box lands: a multi-line box takes it in its viewport.
static QWidget* clickSurface(QWidget* box)
{
    // In a scrolling text box the mouse events belong to the viewport; sent to the box itself they
    // would not place the cursor.
    if (auto* multi = qobject_cast<QTextEdit*>(box))
        return multi->viewport();
    return box;
}

void Driver::clickTextBox(FormWindow* window)
{
    QWidget* box = pickTextBox(window);
    if (!box) {
        clickButton(window);
        return;
    }
    QWidget* target = clickSurface(box);
    // The qMax() keeps the range valid for pick() when a widget has no width or height.
    const QPoint at(pick(0, qMax(0, target->width() - 1)), pick(0, qMax(0, target->height() - 1)));
    announce(window->objectName().toStdString() + ": click into " + nameOf(box));
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
}

QWidget* Driver::keyTarget(FormWindow* window)
{
    // The control that has the focus in the window, whether or not the
    // window system has made the window the active one yet.
    QWidget* focus = window->focusWidget();
    return focus ? focus : window;
}

// Has to be called before the key is sent, because the key may close the window or change what
// Enter does. It marks the story box on any key, even one that changes nothing: a mark too many
// costs a few comparisons, one too few gives a false fault.
void Driver::noteTyping(QWidget* target, bool plainEnter)
{
    B09d4* rewrite = program_->b09d4();
    if (!rewrite || textBoxOf(target) != rewrite->findChild<QTextEdit*>(QStringLiteral("Text4")))
        return;
    // Enter in the story box presses "&Next" while it can be pressed.
    if (plainEnter && rewrite->defaultButton() && rewrite->defaultButton()->isEnabled())
        return;
    Checker::markStoryTouched(rewrite);
}

void Driver::typeOne(QWidget* target, QChar character)
{
    Qt::KeyboardModifiers modifiers;
    Qt::Key key;
    // ASCII characters have a key on the US keyboard, and Shift is added where that keyboard needs
    // it. The character is also sent as the event's text, and that is what a box inserts.
    if (character.unicode() < 128) {
        key = QTest::asciiToKey(char(character.unicode()));
        if (character.isUpper() || shifted.contains(character))
            modifiers |= Qt::ShiftModifier;
    } else {
        // Beyond ASCII the code of the capital letter serves as the key: for U+00E9 it is 0xC9,
        // which is Qt::Key_Eacute.
        key = Qt::Key(character.toUpper().unicode());
        if (character.isUpper())
            modifiers |= Qt::ShiftModifier;
    }
    QTest::sendKeyEvent(QTest::Click, target, key, QString(character), modifiers);
}

void Driver::typeText(QWidget* target, const QString& text, bool useSubstituteKeys)
{
    // A typed character can close the window, through a shortcut for instance, so the target is
    // tested before each key.
    QPointer<QWidget> alive(target);
    for (QChar character : text) {
        if (!alive)
            return;
        // With substitute keys on, about seven letters in ten are tried through the key that
        // yields them, so both ways of entering a letter occur in one answer. Letters without such
        // a key are typed as they are.
        const QChar key = useSubstituteKeys && chance(0.7) ? substituteKeyFor(character) : QChar();
        typeOne(target, key.isNull() ? character : key);
    }
}

void Driver::typeCharacter(FormWindow* window)
{
    QWidget* target = keyTarget(window);
    QChar character;
    // Out of a hundred: 30 substituted keys, 30 letters, 15 accented letters, 10 digits, 10 blanks
    // and 5 punctuation marks.
    const int group = pick(0, 99);
    if (group < 30)
        character = substitutedKeys.at(pick(0, int(substitutedKeys.size()) - 1));
    else if (group < 60)
        character = letters.at(pick(0, int(letters.size()) - 1));
    else if (group < 75)
        character = accented.at(pick(0, int(accented.size()) - 1));
    else if (group < 85)
        character = digits.at(pick(0, int(digits.size()) - 1));
    else if (group < 95)
        character = QLatin1Char(' ');
    else
        character = punctuation.at(pick(0, int(punctuation.size()) - 1));
    announce(window->objectName().toStdString() + ": type " + describe(QString(character)) + " into "
             + nameOf(target));
    noteTyping(target);
    typeOne(target, character);
}

void Driver::pressKey(FormWindow* window)
{
    QWidget* target = keyTarget(window);
    struct Press {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // How often the key is chosen, relative to the others. The weights add up to 104, so Enter
        // comes in 30 of 104 cases.
        int weight;
    };
    static const Press presses[] = {
        {"Enter", Qt::Key_Return, Qt::NoModifier, 30},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, 3},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, 15},
        {"Tab", Qt::Key_Tab, Qt::NoModifier, 10},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, 4},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, 4},
        {"Left", Qt::Key_Left, Qt::NoModifier, 4},
        {"Right", Qt::Key_Right, Qt::NoModifier, 4},
        {"Home", Qt::Key_Home, Qt::NoModifier, 3},
        {"End", Qt::Key_End, Qt::NoModifier, 3},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, 3},
        {"Space", Qt::Key_Space, Qt::NoModifier, 4},
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, 3},
        {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, 2},
        {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, 2},
        {"Alt+", Qt::Key_unknown, Qt::AltModifier, 10},
    };
    int total = 0;
    for (const Press& press : presses)
        total += press.weight;
    int roll = pick(0, total - 1);
    const Press* chosen = presses;
    // Stops before the end of the table, because roll is smaller than the sum of all weights.
    while (roll >= chosen->weight)
        roll -= (chosen++)->weight;

    Qt::Key key = chosen->key;
    std::string name = chosen->name;
    // Key_unknown marks the "Alt+" row, which is completed here with one of the access keys.
    // Letters that the window does not use are tried as well.
    if (key == Qt::Key_unknown) {
        const QChar letter = accessKeys.at(pick(0, int(accessKeys.size()) - 1));
        key = QTest::asciiToKey(char(letter.unicode()));
        name += char(letter.toUpper().unicode());
    }
    announce(window->objectName().toStdString() + ": " + name + " on " + nameOf(target));
    // The keypad bit is masked out, so both Enter keys count as plain. Ctrl+Enter does not, and so
    // marks the story box as touched.
    const bool plainEnter = (key == Qt::Key_Return || key == Qt::Key_Enter)
        && (chosen->modifiers & ~Qt::KeypadModifier) == Qt::NoModifier;
    // Tab and Shift+Tab do not count as typing, so the story goes on being compared after them.
    if (key != Qt::Key_Tab && key != Qt::Key_Backtab)
        noteTyping(target, plainEnter);
    if (key == Qt::Key_Space)
        QTest::sendKeyEvent(QTest::Click, target, key, QStringLiteral(" "), chosen->modifiers);
    else
        QTest::keyClick(target, key, chosen->modifiers);
}

// Makes one of eight kinds of text, each as likely as the others, most of them awkward for an
// answer box. The kinds built on the right answer use random text when no run is going on.
QString Driver::pasteText(FormWindow* window)
{
    // Words are added whole and can overshoot, so the result is cut to the length asked for. The
    // six blanks in the alphabet make blanks more frequent than any single letter.
    auto randomText = [this](int length) {
        const QString alphabet = letters + accented + digits + QStringLiteral("      ") + punctuation + substitutedKeys;
        QString text;
        text.reserve(length);
        while (text.size() < length) {
            if (chance(0.2))
                text += words.at(pick(0, int(words.size()) - 1)) + QLatin1Char(' ');
            else
                text += alphabet.at(pick(0, int(alphabet.size()) - 1));
        }
        return text.left(length);
    };
    QString right = window == program_->b09d1() ? rightWordFormAnswer(program_->b09d1())
        : window == program_->b09d4()           ? rightRewriteAnswer()
                                                : QString();
    switch (pick(0, 7)) {
    case 0: // long text
        return randomText(pick(200, 3000));
    case 1: { // control characters among letters
        QString text;
        const int length = pick(5, 60);
        // About half of the characters are control characters from 0 to 31, a tenth are 0x7f, and
        // the rest are letters.
        for (int i = 0; i < length; ++i) {
            if (chance(0.5))
                text += QChar(char16_t(pick(0, 31)));
            else if (chance(0.2))
                text += QChar(char16_t(0x7f));
            else
                text += letters.at(pick(0, int(letters.size()) - 1));
        }
        return text;
    }
    case 2: { // decomposed letters, often the right answer
        QString text = right.isEmpty() || chance(0.3) ? randomText(pick(1, 30)) : right;
        // Takes accented letters apart: U+0151 becomes "o" followed by U+030B. Both look alike on
        // screen but are different strings, as happens with text copied from other programs.
        text = text.normalized(QString::NormalizationForm_D);
        // Sometimes a stray acute accent goes in at any place, the very beginning and the end
        // included.
        if (chance(0.3))
            text.insert(pick(0, int(text.size())), QChar(char16_t(0x0301)));
        return text;
    }
    case 3: // ten thousand characters
        return randomText(10000);
    case 4: // the right answer with blanks around and inside
        if (!right.isEmpty()) {
            QString text = right;
            // Widens the blanks between the words to two to five. The words stay the same, so the
            // answer is still the right one apart from its spacing.
            if (chance(0.5))
                text.replace(QLatin1Char(' '), QString(pick(2, 5), QLatin1Char(' ')));
            return QString(pick(0, 3), QLatin1Char(' ')) + text + QString(pick(0, 3), QLatin1Char(' '));
        }
        return randomText(pick(1, 20));
    case 5: { // characters outside the basic plane, lone surrogates, marks
        // Lone surrogates cannot be written as escapes in a string literal, so they are built from
        // their numbers, and so is the null character, which might otherwise be taken for the end
        // of the text.
        const QString odd[] = {
            QStringLiteral("\U0001F600"), QString(QChar(char16_t(0xD800))), QString(QChar(char16_t(0xDC00))),
            QStringLiteral("\u202E"),     QStringLiteral("\u200D"),         QStringLiteral("\uFEFF"),
            QStringLiteral("\u00A0"),     QString(QChar(char16_t(0))),      QStringLiteral("\u2028"),
            QStringLiteral("\u0085"),     QStringLiteral("\U00010151"),     QStringLiteral("\u0151\u030B"),
        };
        QString text;
        const int parts = pick(1, 12);
        for (int i = 0; i < parts; ++i)
            text += chance(0.6) ? odd[pick(0, int(std::size(odd)) - 1)] : randomText(pick(1, 5));
        return text;
    }
    case 6: { // long runs of blanks
        QString text;
        // Up to 2000 pieces of at most seven characters, thus 14000 at the longest.
        const int parts = pick(1, 2000);
        for (int i = 0; i < parts; ++i)
            text += QString(pick(1, 6), QLatin1Char(' ')) + (chance(0.5) ? QStringLiteral("a") : QString());
        return text;
    }
    default: // several lines
        // The text contains all three kinds of line break, CR LF, LF and a single CR at its end,
        // for boxes that hold one line and for those that hold many.
        return randomText(pick(1, 20)) + QStringLiteral("\r\n") + randomText(pick(1, 20)) + QStringLiteral("\n")
            + randomText(pick(0, 20)) + QStringLiteral("\r");
    }
}

// Goes through the clipboard and Ctrl+V, so that the box's own handling of a paste is what runs,
// not a plain setText().
void Driver::pasteInto(QWidget* target, const QString& text)
{
    QApplication::clipboard()->setText(text);
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
}

void Driver::paste(FormWindow* window)
{
    QWidget* target = keyTarget(window);
    // With the focus on a button a paste would do nothing, so a text box is clicked first. The
    // target is then read again, because the click has moved the focus.
    if (!textBoxOf(target)) {
        QWidget* box = pickTextBox(window);
        if (!box) {
            pressKey(window);
            return;
        }
        QTest::mouseClick(clickSurface(box), Qt::LeftButton);
        target = keyTarget(window);
    }
    const QString text = pasteText(window);
    announce(window->objectName().toStdString() + ": paste " + describe(text) + " into " + nameOf(target));
    ++tally_.pastes;
    noteTyping(target);
    if (auto* box = qobject_cast<AnswerBox*>(textBoxOf(target))) {
        // A paste replaces the selection, so the selected characters count as free room. With 10
        // places left and 5 characters selected, 15 fit and 16 are cut.
        const qsizetype room = AnswerBox::maximumLength - box->text().size() + box->selectedText().size();
        // Has to be worked out before the paste, which changes both sizes. The checker then
        // expects the note in the status line. The story box is no AnswerBox and is not concerned.
        facts_.pasteCut = text.size() > room;
        tally_.cutPastes += facts_.pasteCut ? 1 : 0;
    }
    pasteInto(target, text);
}

void Driver::closeBox(FormWindow* window)
{
    announce(window->objectName().toStdString() + ": close box");
    // Tells the checker that this event may leave neither a chooser nor a drill window open.
    facts_.kind = EventFacts::Kind::CloseBox;
    ++tally_.closeBoxes;
    QWindow* handle = window->windowHandle();
    if (!handle)
        return;
    // What the window manager sends when the learner clicks the close box.
    QCloseEvent event;
    // Sent to the native window rather than calling close() on the widget, so that the event takes
    // the route of a real click on the close box.
    QCoreApplication::sendEvent(handle, &event);
}

// Triggers an item of the window's menu without opening the menu. Windows other than the drills
// and the chooser have no items to offer here, and a button is clicked instead.
void Driver::triggerMenuItem(FormWindow* window)
{
    QAction* item = nullptr;
    if (auto* drill = qobject_cast<DrillWindow*>(window)) {
        // "On&Top" or one of the speech items; the speech is the program's
        // own, which finds no sound server where the soak runs.
        QList<QAction*> items;
        for (QAction* each : {drill->onTopItem(), drill->listenItem(), drill->listenToAnswerItem(),
                              drill->speakAnswersItem(), drill->slowSpeechItem()}) {
            if (each->isEnabled())
                items.append(each);
        }
        item = pickFrom(items);
        tally_.speechItems += item && item != drill->onTopItem() ? 1 : 0;
    } else if (auto* chooser = qobject_cast<Alap*>(window)) {
        // The learner opens the "&Progress" menu, which makes its counts
        // anew, and chooses "&About..." or one of its items that can be
        // chosen; turning the record off and forgetting it are rarer.
        Q_EMIT chooser->progressMenu()->aboutToShow();
        const bool remembering = program_->records().remembering();
        // Both are always offered; whether the history can be opened at the moment is left to its
        // enabled state, which is tested further down.
        QList<QAction*> items{chooser->aboutItem(), chooser->historyItem()};
        // With the record off, turning it on is always offered; with it on, turning it off is
        // offered only one time in five. The record thus stays on long enough to gather something.
        if (!remembering || chance(0.2))
            items.append(chooser->rememberItem());
        if (chance(0.1))
            items.append(chooser->forgetItem());
        for (const auto& [menu, kinds] :
             {std::pair{chooser->practiseMenu(), QList<ItemKind>{ItemKind::Noun, ItemKind::Verb}},
              std::pair{chooser->reviewMenu(), QList<ItemKind>{ItemKind::Noun, ItemKind::Verb, ItemKind::Sentence}}}) {
            // When a submenu is disabled as a whole, the learner cannot reach its items, whatever
            // their own state.
            if (!menu->menuAction()->isEnabled())
                continue;
            for (ItemKind kind : kinds)
                items.append(menu == chooser->practiseMenu() ? chooser->practiseItem(kind) : chooser->reviewItem(kind));
        }
        if (chooser->targetMenu()->menuAction()->isEnabled())
            items.append(chooser->targetItem(RecordKeeper::targetRecallChoices[pick(0, 3)]));
        // A disabled item would not react to trigger(), so only those that can be chosen take part
        // in the draw.
        QList<QAction*> enabled;
        for (QAction* each : items) {
            if (each->isEnabled())
                enabled.append(each);
        }
        item = pickFrom(enabled);
        if (item && item != chooser->aboutItem()) {
            ++tally_.progressItems;
            // Practice and target items are told by the submenu that is their parent, and review
            // items by comparing them with the three possible ones.
            if (item == chooser->historyItem())
                ++tally_.historyWindows;
            else if (item->parent() == chooser->practiseMenu())
                ++tally_.practiceRuns;
            else if (item->parent() == chooser->targetMenu())
                ++tally_.targetRecalls;
            for (int kind = 0; kind < 3; ++kind)
                tally_.reviewRuns[kind] += item == chooser->reviewItem(ItemKind(kind)) ? 1 : 0;
        }
    }
    if (!item || !item->isEnabled()) {
        clickButton(window);
        return;
    }
    announce(window->objectName().toStdString() + ": menu item " + item->text().toStdString());
    item->trigger();
}

// Returns false when the history is not open, or in half of the cases when it is, so that the
// other windows get their turn as well. True means the event is used up.
bool Driver::actInHistory()
{
    QWidget* history = program_->history();
    if (!history || !history->isVisible() || !chance(0.5))
        return false;
    if (chance(0.15)) {
        closeHistory();
        return true;
    }
    history->raise();
    history->activateWindow();
    settle();
    auto* table = history->findChild<QTableView*>(QStringLiteral("HistoryRuns"));
    QWidget* focus = history->focusWidget() ? history->focusWidget() : history;
    // Of ten rolls six press a key, two turn the wheel and two click.
    const int roll = pick(0, 9);
    if (roll < 6) {
        struct Press {
            const char* name;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
        };
        static const Press presses[] = {
            {"Tab", Qt::Key_Tab, Qt::NoModifier},          {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier},
            {"Down", Qt::Key_Down, Qt::NoModifier},        {"Up", Qt::Key_Up, Qt::NoModifier},
            {"Page Down", Qt::Key_PageDown, Qt::NoModifier}, {"Page Up", Qt::Key_PageUp, Qt::NoModifier},
            {"Home", Qt::Key_Home, Qt::NoModifier},        {"End", Qt::Key_End, Qt::NoModifier},
            {"Right", Qt::Key_Right, Qt::NoModifier},      {"Left", Qt::Key_Left, Qt::NoModifier},
            {"Ctrl+End", Qt::Key_End, Qt::ControlModifier}, {"Alt+R", Qt::Key_R, Qt::AltModifier},
            {"Alt+M", Qt::Key_M, Qt::AltModifier},
        };
        const Press& press = presses[pick(0, int(std::size(presses)) - 1)];
        announce(std::string("history: ") + press.name + " on " + nameOf(focus));
        ++tally_.historyKeys;
        // Only a plain Tab from the table is noted; checkHistory() then expects the focus to have
        // moved on. Other keys may well leave it there.
        if (press.key == Qt::Key_Tab && focus == table) {
            facts_.tabbedFrom = table;
            ++tally_.historyTabsFromTable;
        }
        QTest::keyClick(focus, press.key, press.modifiers);
    } else if (roll < 8) {
        const int notches = pick(-6, 6);
        announce("history: wheel " + std::to_string(notches) + " on the runs");
        ++tally_.historyWheels;
        QWidget* viewport = table->viewport();
        const QPointF at(pick(0, qMax(0, viewport->width() - 1)), pick(0, qMax(0, viewport->height() - 1)));
        // One notch of a wheel is 120 units, so the range goes from -720 to 720. A notch count of
        // 0 sends an event without any movement.
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
    } else {
        // Clicks go to the viewports, where scrolling views take the mouse: seven in ten to the
        // table of runs, the rest to the list of missed items. The log names the view, which is
        // the viewport's parent.
        QWidget* target = chance(0.7) ? table->viewport()
                                      : history->findChild<QListWidget*>(QStringLiteral("HistoryMissed"))->viewport();
        announce("history: click into " + nameOf(target->parentWidget()));
        ++tally_.historyClicks;
        QTest::mouseClick(target, Qt::LeftButton, {},
                          QPoint(pick(0, qMax(0, target->width() - 1)), pick(0, qMax(0, target->height() - 1))));
    }
    return true;
}

void Driver::closeHistory()
{
    QWidget* history = program_->history();
    // Escape, the button and the close box are equally likely, since each takes its own way
    // through the program's code.
    switch (pick(0, 2)) {
    case 0:
        announce("history: Escape");
        QTest::keyClick(history, Qt::Key_Escape);
        break;
    case 1:
        announce("history: click &Close");
        QTest::mouseClick(history->findChild<QPushButton*>(QStringLiteral("HistoryClose")), Qt::LeftButton);
        break;
    default:
        announce("history: close box");
        if (QWindow* handle = history->windowHandle()) {
            QCloseEvent event;
            QCoreApplication::sendEvent(handle, &event);
        }
        break;
    }
}

// The move of a learner who wants to get on: a right answer in a drill, an exercise in the
// chooser, "&OK" in the About box. Used in diligent spells and for the random move Right.
void Driver::diligentStep(FormWindow* window)
{
    if (window == program_->b09d1()) {
        answerWordForm(program_->b09d1());
    } else if (window == program_->b09d4()) {
        answerRewrite(program_->b09d4());
    } else if (window == program_->alap()) {
        // Choose an exercise.
        PictureButton* button = static_cast<Alap*>(window)->exerciseButton(pick(1, 6));
        announce("alap: choose exercise " + nameOf(button));
        QTest::mouseClick(button, Qt::LeftButton);
    } else if (auto* about = qobject_cast<Sobre*>(window)) {
        if (about->okButton()->isVisible() && about->okButton()->isEnabled()) {
            announce("sobre: click " + nameOf(about->okButton()));
            QTest::mouseClick(about->okButton(), Qt::LeftButton);
        } else {
            clickPicture(window);
        }
    } else {
        clickButton(window);
    }
}

QString Driver::rightWordFormAnswer(B09d1* window)
{
    auto* start = window->findChild<QPushButton*>(QStringLiteral("Command1"));
    // "&Start" can be pressed only while no run is going on, and then there is no current item to
    // answer. pasteText() takes the empty string as a sign to use random text.
    if (!start || start->isEnabled())
        return QString();
    const wordform::WordFormState& state = program_->wordFormState();
    // Mostly the answer the program shows as the solution, otherwise any of the accepted forms, so
    // that the less usual ones are tried too.
    if (chance(0.7))
        return state.expectedAnswer;
    const int code = program_->shared().exerciseCode;
    const QStringList forms = code == 5 ? QStringList{wordform::infinitive(state.itemIndex)}
                                        : wordform::acceptedForms(state.itemIndex, state.person);
    return forms.isEmpty() ? state.expectedAnswer : forms.at(pick(0, int(forms.size()) - 1));
}

QString Driver::rightRewriteAnswer()
{
    const rewrite::RewriteState& state = program_->rewriteState();
    // plusMode chooses the person. value() gives an empty string for an index outside the list.
    return (state.plusMode ? state.plusAnswerList : state.answerList).value(state.itemIndex);
}

void Driver::answerWordForm(B09d1* window)
{
    auto* start = window->findChild<QPushButton*>(QStringLiteral("Command1"));
    auto* plus = window->findChild<QPushButton*>(QStringLiteral("Command9"));
    auto* box = window->findChild<QLineEdit*>(QStringLiteral("Text1"));
    // Without a run the step is to start one. Three times in ten the extended variant is chosen,
    // if its button is shown.
    if (start->isEnabled()) {
        QAbstractButton* button = plus->isVisible() && chance(0.3) ? plus : start;
        announce("b09d1: diligently click " + nameOf(button));
        QTest::mouseClick(button, Qt::LeftButton);
        return;
    }
    const QString answer = rightWordFormAnswer(window);
    const bool substitute = chance(0.5);
    // Four ways of getting the answer into the box: select all and type, go on from what is there,
    // select with Home and Shift+End and type, or paste.
    const int style = pick(0, 3);
    announce("b09d1: right answer " + describe(answer) + " (style " + std::to_string(style) + ")");
    ++tally_.rightAnswersTyped;
    // An answer may end in the window being closed, so the box is tested again before further keys
    // go to it.
    QPointer<QLineEdit> alive(box);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(pick(0, box->width() - 1), box->height() / 2));
    const QString shown = trimBlanks(box->text());
    switch (style) {
    case 0:
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        typeText(box, answer, substitute);
        break;
    case 1:
        QTest::keyClick(box, Qt::Key_End);
        // Goes on from what is already right: with "abl" in the box and "ablakom" as the answer,
        // the remaining "akom" is typed. A blank at the end would end up inside the word, so in
        // that case the box is emptied instead.
        if (!shown.isEmpty() && answer.startsWith(shown) && !box->text().endsWith(QLatin1Char(' '))) {
            typeText(box, answer.mid(shown.size()), substitute);
        } else {
            // What is there goes, key by key: the box holds no more than a
            // few hundred characters, however much was pasted into it.
            for (qsizetype i = box->text().size(); i > 0 && alive; --i)
                QTest::keyClick(box, Qt::Key_Backspace);
            typeText(box, answer, substitute);
        }
        break;
    case 2:
        QTest::keyClick(box, Qt::Key_Home);
        QTest::keyClick(box, Qt::Key_End, Qt::ShiftModifier);
        // Up to two blanks on either side, as a careless learner may type them.
        typeText(box, QString(pick(0, 2), QLatin1Char(' ')) + answer + QString(pick(0, 2), QLatin1Char(' ')),
                 substitute);
        break;
    default:
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        // Three pastes in ten bring the letters taken apart into base letter and accent.
        pasteInto(box, chance(0.3) ? answer.normalized(QString::NormalizationForm_D) : answer);
        break;
    }
    // One time in ten the answer is left standing without Enter, so that a later event finds a
    // full box.
    if (alive && chance(0.9))
        QTest::keyClick(box, chance(0.9) ? Qt::Key_Return : Qt::Key_Enter,
                        chance(0.9) ? Qt::NoModifier : Qt::KeypadModifier);
}

// The counterpart of answerWordForm() for the sentences. Besides the right answer it tries
// spellings that differ from it in the first capital or in the blanks.
void Driver::answerRewrite(B09d4* window)
{
    auto* start = window->findChild<QPushButton*>(QStringLiteral("Command1"));
    auto* plus = window->findChild<QPushButton*>(QStringLiteral("Plus"));
    auto* gap = window->findChild<QLineEdit*>(QStringLiteral("Text1"));
    if (start->isEnabled()) {
        QAbstractButton* button = plus->isVisible() && chance(0.3) ? plus : start;
        announce("b09d4: diligently click " + nameOf(button));
        QTest::mouseClick(button, Qt::LeftButton);
        return;
    }
    const int sentence = program_->rewriteState().itemIndex;
    QString answer = rightRewriteAnswer();
    // A small letter at the beginning of a sentence is the mistake the message about capital
    // letters speaks of. It is tried only where the gap opens the sentence, and an empty answer is
    // left out because it has no first letter.
    if (rewrite::answerBeginsSentence(sentence) && chance(0.3) && !answer.isEmpty())
        answer[0] = answer.at(0).toLower();
    // First the blanks between the words are widened, then some are put around the whole. In the
    // other order the outer ones would be multiplied as well.
    if (chance(0.2))
        answer.replace(QLatin1Char(' '), QString(pick(2, 4), QLatin1Char(' ')));
    if (chance(0.15))
        answer = QString(pick(1, 3), QLatin1Char(' ')) + answer + QString(pick(0, 3), QLatin1Char(' '));
    const bool substitute = chance(0.5);
    const bool byPaste = chance(0.2);
    announce("b09d4: right answer " + describe(answer) + (byPaste ? " (pasted)" : " (typed)"));
    ++tally_.rightAnswersTyped;
    QPointer<QLineEdit> alive(gap);
    QTest::mouseClick(gap, Qt::LeftButton, {}, QPoint(pick(0, gap->width() - 1), gap->height() / 2));
    // Selects whatever is in the gap, so that the new answer replaces it and leftovers of earlier
    // moves do not spoil it.
    QTest::keyClick(gap, Qt::Key_A, Qt::ControlModifier);
    if (byPaste)
        pasteInto(gap, chance(0.3) ? answer.normalized(QString::NormalizationForm_D) : answer);
    else
        typeText(gap, answer, substitute);
    if (alive && chance(0.9))
        QTest::keyClick(gap, Qt::Key_Return);
}

void Driver::onBoxOpen()
{
    // What a modal box's own event loop runs while it is open: timers that
    // come due, the splash window's closing timer among them.
    Sobre* splash = program_ ? program_->sobre() : nullptr;
    // Timer1 is active only during the splash, so this tries the case that the splash ends
    // underneath an open box. serveBoxes() calls it after recording the box and before answering
    // it.
    if (splash && splash->timer1()->isActive() && chance(0.5)) {
        announce("sobre: Timer1 fires while a message box is open");
        splash->onTimer1();
        ++tally_.timerInsideBox;
    }
}

// Closes the box in one of several ways: Escape, Return, Space and the close box one time in ten
// each, otherwise a click. If it is still open afterwards, serveBoxes() notes a problem.
void Driver::answerBox(QWidget* box)
{
    auto* messageBox = qobject_cast<QMessageBox*>(box);
    // Null for a question, which has Yes and No in place of OK.
    QAbstractButton* ok = messageBox ? messageBox->button(QMessageBox::Ok) : nullptr;
    // A question: Yes or No, as often the one as the other.
    if (!ok && messageBox)
        ok = messageBox->button(chance(0.5) ? QMessageBox::Yes : QMessageBox::No);
    // A box without a focused button gets the keys itself.
    QWidget* focus = box->focusWidget() ? box->focusWidget() : box;
    switch (pick(0, 9)) {
    case 0:
        QTest::keyClick(focus, Qt::Key_Escape);
        break;
    case 1:
        QTest::keyClick(focus, Qt::Key_Return);
        break;
    case 2:
        QTest::sendKeyEvent(QTest::Click, focus, Qt::Key_Space, QStringLiteral(" "), Qt::NoModifier);
        break;
    case 3:
        if (QWindow* handle = box->windowHandle()) {
            QCloseEvent event;
            QCoreApplication::sendEvent(handle, &event);
        }
        break;
    default:
        if (ok)
            QTest::mouseClick(ok, Qt::LeftButton);
        break;
    }
}

// Counts the messages by how their text begins, for the report only; whether a box was right is
// decided by the checker. It runs before the checker, so the boxes of a faulty event are counted
// too.
void Driver::tallyBoxes(const QList<SoakFeedback::Box>& boxes)
{
    for (const SoakFeedback::Box& box : boxes) {
        ++tally_.boxes;
        if (box.text.startsWith(QStringLiteral("The exercise has been accomplished"))) {
            // Both drills close with the same opening words, so the asker tells them apart.
            if (box.asker == QLatin1String("b09d1")) {
                const int code = program_->shared().exerciseCode;
                // The code serves as the index, with place 0 unused, so it is held to 1 to 5 here;
                // the checker has not yet looked at it.
                if (code >= 1 && code <= 5)
                    ++tally_.wordFormCompletions[code];
                if (program_->wordFormState().plusMode)
                    ++tally_.wordFormPlusCompletions;
            } else {
                // Place 1 counts the runs in the first person, place 0 those in the third.
                ++tally_.rewriteCompletions[program_->rewriteState().plusMode ? 1 : 0];
            }
        } else if (box.text.startsWith(QStringLiteral("Sorry"))) {
            ++tally_.wrongBoxes;
        } else if (box.text.startsWith(QStringLiteral("Attention"))) {
            ++tally_.capitalBoxes;
        } else if (box.text.startsWith(QStringLiteral("The correct solution"))) {
            ++tally_.solutionBoxes;
        } else if (box.text.startsWith(QStringLiteral("Click the"))) {
            ++tally_.helpBoxes;
        } else if (box.title == Program::recordTitle()) {
            // Comes after the drill messages and takes in everything under the record's title,
            // questions included. What is left over is counted as the About message.
            ++tally_.recordBoxes;
        } else {
            ++tally_.aboutBoxes;
        }
    }
}

} // namespace brelo::soak
