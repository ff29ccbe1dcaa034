/*
 * Decides which windows exist, opens and closes them, and ties them to the learning record. The
 * chooser and the history lead here through the open methods, which check the request, set
 * shared_.exerciseCode, let showWindow make or reuse the drill window, apply a preset and close
 * the opener last. Each window sits in a guarded pointer that is empty while the window is closed.
 * Troubles with the record arrive by queued signal and are shown as a message box. Once end has
 * set ended_, delayed work does nothing.
 */
#include "app/program.h"

#include "app/alap.h"
#include "app/hatter.h"
#include "app/lessontables.h"
#include "app/sobre.h"
#include "kit/desktop.h"
#include "kit/feedback.h"
#include "kit/fonts.h"
#include "kit/placement.h"
#include "progress/progresshistory.h"
#include "progress/progressmodule.h"
#include "progress/rulepractice.h"
#include "resources/pictures.h"
#include "rewrite/b09d4.h"
#include "speech/modulespeech.h"
#include "wordform/b09d1.h"

#include <QApplication>
#include <QDateTime>
#include <QIcon>
#include <QTimer>

namespace brelo {

namespace {

// The record is opened this long after the chooser is shown, so that the
// chooser never waits for it.
constexpr int recordOpenDelayMs = 100;

// Handed to the record keeper as its way to make a record. Without the module it returns null, and
// why is passed on for the reason.
std::unique_ptr<LearningRecord> recordFromModule(const QString& file, QString* why)
{
    ProgressModule* module = progressModule(why);
    return module ? module->createRecord(file) : nullptr;
}

} // namespace

Program::Program(Feedback& feedback, RandomSource& random, const RecordPlace& place, QObject* parent)
    : QObject(parent)
    , feedback_(feedback)
    , random_(random)
    , records_(place, recordFromModule, lessonTables())
    , speech_(std::make_unique<ModuleSpeech>())
    , speechChoices_(place.settingsFile)
    , quit_([] { QCoreApplication::quit(); })
{
    installFontSubstitutes();
    // Every window of the program shows the same icon.
    QApplication::setWindowIcon(QIcon(pictures::icon()));
    // Told after the step that ran into the trouble, so that no drill is
    // interrupted halfway.
    connect(&records_, &RecordKeeper::problem, this, &Program::tellRecordProblem, Qt::QueuedConnection);
    connect(&speechChoices_, &SpeechChoices::problem, this, &Program::tellRecordProblem, Qt::QueuedConnection);
}

// The windows hold references to this object and to the drill states in it, so they must be
// deleted here, before the members are destroyed. Deleting an empty pointer does nothing.
Program::~Program()
{
    delete history_;
    for (FormWindow* window : std::initializer_list<FormWindow*>{sobre_, alap_, b09d1_, b09d4_, hatter_})
        delete window;
}

void Program::setSpeech(std::unique_ptr<Speech> speech)
{
    speech_ = std::move(speech);
}

Sobre* Program::sobre() const { return sobre_; }
Hatter* Program::hatter() const { return hatter_; }
Alap* Program::alap() const { return alap_; }
B09d1* Program::b09d1() const { return b09d1_; }
B09d4* Program::b09d4() const { return b09d4_; }

// Puts a new window into its slot and empties the slot when the window closes. The slot is
// captured by reference, so it must be a member of this object, not a local variable.
template <class Window>
Window* Program::adopt(QPointer<Window>& slot, Window* window)
{
    slot = window;
    // A closed window is gone at once for the program, even before Qt
    // deletes it.
    connect(window, &FormWindow::closed, this, [&slot, window] {
        // A late signal from an old window must not empty a slot that already holds its successor.
        if (slot == window)
            slot = nullptr;
    });
    return window;
}

void Program::start()
{
    showSobre();
}

// The drill windows also receive their state, which lives in Program and so outlasts the window:
// closing and reopening a drill meets the same state object. The choice is made at compile time
// because the constructors differ.
template <class Window>
Window* Program::createWindow()
{
    if constexpr (std::is_same_v<Window, B09d1>)
        return new B09d1(*this, wordFormState_);
    else if constexpr (std::is_same_v<Window, B09d4>)
        return new B09d4(*this, rewriteState_);
    else
        return new Window(*this);
}

// load runs only for a newly made window, before its first show. A window that is already open is
// just shown and brought to the front, so callers apply their preset afterwards in both cases.
template <class Window>
Window* Program::showWindow(QPointer<Window>& slot)
{
    if (!slot)
        adopt(slot, createWindow<Window>())->load();
    slot->show();
    slot->raise();
    // A Wayland compositor decides itself which window is active; newer
    // versions of Qt answer the request there with a warning.
    if (!isNativeWayland())
        slot->activateWindow();
    return slot;
}

Sobre* Program::showSobre()
{
    return showWindow(sobre_);
}

// Has its own path because the background takes no Program and has no load step here. Each call
// maximises it again, even if the learner had restored it.
Hatter* Program::showHatter()
{
    if (!hatter_)
        adopt(hatter_, new Hatter);
    hatter_->showMaximized();
    return hatter_;
}

Alap* Program::showAlap()
{
    Alap* chooser = showWindow(alap_);
    // Nothing is scheduled while remembering is off or when the record is already open, as on a
    // later return to the chooser.
    if (records_.remembering() && !records_.isOpen()) {
        records_.prepareRuleTable();
        QTimer::singleShot(recordOpenDelayMs, this, [this] {
            // The learner may have ended the program during the delay.
            if (!ended_)
                records_.ensureOpen();
        });
    }
    return chooser;
}

QWidget* Program::history() const
{
    return history_;
}

QString Program::recordTitle()
{
    return QStringLiteral("Brelo! Your progress");
}

void Program::tellRecordProblem(const QString& text)
{
    if (ended_)
        return;
    // Not over a box the learner is answering: after it, over the window in
    // front then.
    feedback_.whenNoBoxIsOpen(this, [this, text] {
        // Asked a second time because the box may have to wait, and the program can end meanwhile.
        // The parent window is likewise picked only now: an open drill comes before the chooser.
        if (ended_)
            return;
        QWidget* asker = b09d1_ ? static_cast<QWidget*>(b09d1_) : b09d4_ ? static_cast<QWidget*>(b09d4_) : alap_;
        feedback_.beep();
        feedback_.message(asker, text, recordTitle(), Feedback::Icon::Exclamation);
    });
}

// Returns before anything changes when the kind is a sentence or nothing is due, so the opener
// then stays open. A drill window that is still open is reused with the new items.
void Program::openPractice(QWidget* opener, ItemKind kind)
{
    if (kind == ItemKind::Sentence)
        return;
    const QList<RecordItem> due = records_.dueItems(kind);
    if (due.isEmpty())
        return;
    shared_.exerciseCode = kind == ItemKind::Noun ? exercise::possessiveAny : exercise::infinitive;
    showWindow(b09d1_)->applyPracticePreset(due);
    if (opener)
        opener->close();
}

// Works like openPractice but takes the items due by schedule and accepts sentences, which go to
// the rewriting window.
void Program::openReview(QWidget* opener, ItemKind kind)
{
    const QList<RecordItem> due = records_.reviewItems(kind);
    if (due.isEmpty())
        return;
    if (kind == ItemKind::Sentence) {
        shared_.exerciseCode = exercise::rewrite;
        showWindow(b09d4_)->applyReviewPreset(due);
    } else {
        shared_.exerciseCode = kind == ItemKind::Noun ? exercise::possessiveAny : exercise::infinitive;
        showWindow(b09d1_)->applyReviewPreset(due);
    }
    if (opener)
        opener->close();
}

// The kind of the rule, not the caller, decides which drill window opens.
void Program::openRulePractice(QWidget* opener, int rule)
{
    const QList<RecordItem> items = records_.rulePracticeItems(rule);
    if (items.isEmpty())
        return;
    const RuleTable& rules = records_.ruleTable();
    const QString name = shownRuleName(rules, rule);
    const ItemKind kind = rules.rule(rule).kind;
    if (kind == ItemKind::Sentence) {
        shared_.exerciseCode = exercise::rewrite;
        showWindow(b09d4_)->applyRulePreset(items, name);
    } else {
        shared_.exerciseCode = kind == ItemKind::Noun ? exercise::possessiveAny : exercise::infinitive;
        showWindow(b09d1_)->applyRulePreset(items, name);
    }
    if (opener)
        opener->close();
}

// Shows a snapshot: the window gets finished data and is made anew on each call. Null means that
// the record or the module could not be had.
QWidget* Program::showHistory()
{
    if (!records_.ensureOpen())
        return nullptr;
    QString why;
    ProgressModule* module = progressModule(&why);
    if (!module) {
        tellRecordProblem(RecordKeeper::cannotSaveText(why, QStringLiteral("Install the program again.")));
        return nullptr;
    }
    ProgressHistory shown = buildHistory(records_.runs(), records_.missedMost(historyMissedItems), lessonTables());
    // The forecast's first day comes from the record's own clock, turned into a local date, so
    // that it agrees with the counts beside it.
    shown.forecast = buildForecast(records_.forecast(forecastDays),
                                   QDateTime::fromMSecsSinceEpoch(records_.now()).date());
    // Without mastery data the history goes without its part on rules.
    if (const RuleMastery* mastery = records_.mastery()) {
        QHash<QString, QList<JournalEntry>> latest;
        for (const LessonRule& rule : lessonTables().rules())
            latest.insert(rule.key, records_.latestMistakes(rule.key, historyRuleMistakes));
        shown.rules = buildRuleHistory(*mastery, records_.now(), latest, lessonTables());
    }
    // The previous window shows older figures, so it is closed before its pointer is overwritten.
    if (history_)
        history_->close();
    history_ = module->createHistoryWindow(shown);
    // Over the chooser, which stays on top; as large as it was made, where
    // the screen has room for that.
    setStaysOnTop(history_, true);
    fitOnScreen(history_, history_->size());
    history_->show();
    history_->raise();
    history_->activateWindow();
    return history_;
}

QString Program::forgetQuestion()
{
    return QStringLiteral("Do you want the program to forget your progress? The record of all your runs and "
                          "mistakes will be deleted. This cannot be undone.");
}

void Program::forgetProgress(QWidget* asker)
{
    if (!feedback_.ask(asker, forgetQuestion(), recordTitle()))
        return;
    // An open history would go on showing runs that are about to be deleted.
    if (history_)
        history_->close();
    records_.forget();
}

// Codes outside the range are ignored and leave the opener open. The heading matters only for the
// rewriting exercise.
void Program::openExercise(QWidget* opener, int code, const QString& rewriteHeading)
{
    if (code < exercise::possessive1 || code > exercise::rewrite)
        return;
    shared_.exerciseCode = code;
    if (code == exercise::rewrite)
        showWindow(b09d4_)->applyPreset(rewriteHeading);
    else
        showWindow(b09d1_)->applyPreset(code);
    if (opener)
        opener->close();
}

void Program::end()
{
    // Set first, so that a pending timer or waiting message finds it whatever happens below.
    ended_ = true;
    if (hatter_)
        hatter_->close();
    if (history_)
        history_->close();
    // Ending the program runs no window's closing steps: the windows just go.
    for (FormWindow* window : std::initializer_list<FormWindow*>{sobre_, alap_, b09d1_, b09d4_}) {
        if (window) {
            window->hide();
            // Deletion is put off because this call can come from a click on a button inside one
            // of these windows, whose handler is still running.
            window->deleteLater();
        }
    }
    // Hiding is not closing, so the slots are emptied by hand instead of through the closed
    // signal.
    sobre_ = nullptr;
    alap_ = nullptr;
    b09d1_ = nullptr;
    b09d4_ = nullptr;
    if (quit_)
        quit_();
}

} // namespace brelo
