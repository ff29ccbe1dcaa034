#include "drill/drillwindow.h"

#include "drill/shared.h"
#include "input/answerbox.h"
#include "kit/desktop.h"
#include "kit/elidinglabel.h"
#include "kit/feedback.h"
#include "kit/fonts.h"
#include "kit/placement.h"
#include "speech/speech.h"
#include "speech/speechchoices.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace brelo {

namespace {

// Speech is made ready this long after a drill window has been loaded, when
// it will be needed soon, so that the window never waits for it.
constexpr int speechPrepareDelayMs = 100;

} // namespace

DrillWindow::DrillWindow(DrillHost& program, const QString& name, int width, int height)
    : FormWindow(name)
    , program_(program)
{
    // The caption until the load sets it.
    setWindowTitle(QStringLiteral(" "));
    setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25));
    menuBar()->setFont(desktopFont());
    QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
    options->setObjectName(QStringLiteral("mnuOptions"));
    mnuOntop_ = options->addAction(QStringLiteral("On&Top"));
    mnuOntop_->setObjectName(QStringLiteral("mnuOntop"));
    mnuOntop_->setCheckable(true);
    connect(mnuOntop_, &QAction::triggered, this, [this] {
        // The menu has already moved the check mark; the toggle reads the
        // mark as it stood before the click.
        mnuOntop_->setChecked(!mnuOntop_->isChecked());
        toggleOnTop(this, mnuOntop_);
    });
    if (isNativeWayland()) {
        // The compositor alone decides what stays on top: the item would
        // show a check mark that does nothing.
        mnuOntop_->setEnabled(false);
        mnuOntop_->setToolTip(QStringLiteral("Wayland does not let a program keep its windows on top of others."));
    }
    // Tooltips of disabled items say why they are disabled.
    options->setToolTipsVisible(true);
    buildSpeechItems(options);

    // Made before the client area is sized, so that the window grows by the
    // status line and the client area keeps its size.
    QStatusBar* bar = statusBar();
    bar->setSizeGripEnabled(false);
    bar->setFont(desktopFont());
    // A long line is cut with "…"; its tooltip holds the whole of it.
    statusLine_ = new ElidingLabel(bar);
    statusLine_->setObjectName(QStringLiteral("StatusLine"));
    statusLine_->setTextFormat(Qt::PlainText);
    statusProgress_ = new QProgressBar(bar);
    statusProgress_->setObjectName(QStringLiteral("StatusProgress"));
    statusProgress_->setAccessibleName(QStringLiteral("Progress"));
    statusProgress_->setFixedWidth(120);
    statusProgress_->setTextVisible(false);
    statusProgress_->hide();
    listenButton_ = new QToolButton(bar);
    listenButton_->setObjectName(QStringLiteral("ListenButton"));
    listenButton_->setAccessibleName(QStringLiteral("Listen"));
    // The desktop theme's speaker, else the toolkit's own, small enough to
    // leave the status line its room; the word only where neither is there.
    const QIcon speaker =
        QIcon::fromTheme(QStringLiteral("audio-volume-high"), style()->standardIcon(QStyle::SP_MediaVolume));
    if (speaker.isNull())
        listenButton_->setText(QStringLiteral("Listen"));
    else
        listenButton_->setIcon(speaker);
    listenButton_->setAutoRaise(true);
    // The focus stays in the answer box.
    listenButton_->setFocusPolicy(Qt::NoFocus);
    connect(listenButton_, &QToolButton::clicked, this, &DrillWindow::listen);
    bar->addWidget(statusLine_, 1);
    bar->addPermanentWidget(statusProgress_);
    bar->addPermanentWidget(listenButton_);
    showSpeechState();

    setClientSize(width, height);
    setClientColor(QColor(0, 128, 128));
}

qint64 DrillWindow::now()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

void DrillWindow::setStatus(const QString& text, const QString& full)
{
    showStatus(text, full, false);
}

void DrillWindow::showStatus(const QString& text, const QString& full, bool wrap)
{
    const QString description = full.isEmpty() ? text : full;
    const bool changed = statusLine_->text() != text || statusLine_->accessibleDescription() != description;
    statusLine_->setText(text);
    statusLine_->setToolTip(description);
    statusLine_->setAccessibleDescription(description);
    if (wrap || statusLine_->wrapping()) {
        statusLine_->setWrapping(wrap);
        fitStatusLine();
    }
    if (changed && !text.isEmpty()) {
        // The label reports its new name itself; the description change
        // makes screen readers read the verdict out.
        QAccessibleEvent event(statusLine_, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void DrillWindow::fitStatusLine()
{
    QStatusBar* bar = statusBar();
    if (statusLine_->wrapping()) {
        // The label first takes the room the progress bar has given up.
        if (QLayout* line = bar->layout())
            line->activate();
        statusLine_->setFixedHeight(statusLine_->neededHeight(statusLine_->width()));
    } else {
        statusLine_->setMinimumHeight(0);
        statusLine_->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    // The status bar takes the label's height at once, then the window.
    QEvent relayout(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(bar, &relayout);
    fitToContents();
}

void DrillWindow::setResultStatus(const QString& meaning, const QString& result, const QString& fullResult)
{
    setProgress(0, 0);
    const QString before = meaning.isEmpty() ? QString() : meaning + QStringLiteral(" \u00B7 ");
    showStatus(before + result, before + fullResult, true);
}

QString DrillWindow::takeSolutionNote()
{
    if (!solutionNoteDue_)
        return QString();
    solutionNoteDue_ = false;
    return QStringLiteral(" \u00B7 ") + solutionShownNote();
}

void DrillWindow::warnWrongAnswer(const QString& details)
{
    program().feedback().beep();
    program().feedback().informativeMessage(this, program().shared().msgWrong, details,
                                            program().shared().windowTitle, Feedback::Icon::Exclamation);
}

void DrillWindow::describeAnswerBox(QWidget* box, const QString& description, bool tell)
{
    if (box->accessibleDescription() == description)
        return;
    box->setAccessibleDescription(description);
    if (tell && !description.isEmpty()) {
        QAccessibleEvent event(box, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void DrillWindow::setMistakeStatus(const std::optional<Diagnosis>& diagnosis, const QString& kind,
                                   const QString& progress)
{
    const QString dot = QStringLiteral(" \u00B7 ");
    if (diagnosis)
        setStatus(diagnosis->headline() + dot + progress, diagnosis->explanation);
    else
        setStatus(kind + dot + progress);
}

void DrillWindow::setAnsweredStatus(const QString& meaning, const QString& text, const QString& full)
{
    if (meaning.isEmpty()) {
        setStatus(text, full);
        return;
    }
    const QString before = meaning + QStringLiteral(" \u00B7 ");
    setStatus(before + text, full.isEmpty() ? QString() : before + full);
}

void DrillWindow::setProgress(int value, int maximum)
{
    statusProgress_->setVisible(maximum > 0);
    if (maximum > 0) {
        statusProgress_->setRange(0, maximum);
        statusProgress_->setValue(value);
    }
}

void DrillWindow::buildSpeechItems(QMenu* options)
{
    options->addSeparator();
    mnuListen_ = options->addAction(QStringLiteral("&Listen"));
    mnuListen_->setObjectName(QStringLiteral("mnuListen"));
    mnuListen_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    connect(mnuListen_, &QAction::triggered, this, &DrillWindow::listen);

    mnuListenAnswer_ = options->addAction(QStringLiteral("Listen to the &answer"));
    mnuListenAnswer_->setObjectName(QStringLiteral("mnuListenAnswer"));
    mnuListenAnswer_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    connect(mnuListenAnswer_, &QAction::triggered, this, &DrillWindow::listenToAnswer);

    SpeechChoices& choices = program().speechChoices();
    mnuSpeakAnswers_ = options->addAction(QStringLiteral("&Speak answers"));
    mnuSpeakAnswers_->setObjectName(QStringLiteral("mnuSpeakAnswers"));
    mnuSpeakAnswers_->setCheckable(true);
    connect(mnuSpeakAnswers_, &QAction::toggled, &choices, &SpeechChoices::setSpeakAnswers);

    mnuSlowSpeech_ = options->addAction(QStringLiteral("Slo&w speech"));
    mnuSlowSpeech_->setObjectName(QStringLiteral("mnuSlowSpeech"));
    mnuSlowSpeech_->setCheckable(true);
    connect(mnuSlowSpeech_, &QAction::toggled, &choices, &SpeechChoices::setSlow);

    connect(&choices, &SpeechChoices::changed, this, &DrillWindow::showSpeechState);
    connect(&program().speech(), &Speech::troubleChanged, this, &DrillWindow::showSpeechState);
}

void DrillWindow::showSpeechState()
{
    if (!listenButton_)
        return;
    const Speech& speech = program().speech();
    const bool on = speech.canSpeak();
    const QString why = Speech::troubleText(speech.trouble());
    for (QAction* item : {mnuListen_, mnuListenAnswer_, mnuSpeakAnswers_, mnuSlowSpeech_}) {
        item->setEnabled(on && (item != mnuListenAnswer_ || !lastAnswer_.isEmpty()));
        item->setToolTip(why);
    }
    const SpeechChoices& choices = program().speechChoices();
    mnuSpeakAnswers_->setChecked(choices.speakAnswers());
    mnuSlowSpeech_->setChecked(choices.slow());
    listenButton_->setEnabled(on);
    listenButton_->setToolTip(on ? QStringLiteral("Listen (Ctrl+L)") : why);
}

void DrillWindow::say(const QString& text)
{
    program().speech().say(text, program().speechChoices().slow());
}

void DrillWindow::listen()
{
    const QString text = listenText().trimmed();
    if (!text.isEmpty() && program().speech().canSpeak())
        say(text);
}

void DrillWindow::listenToAnswer()
{
    if (!lastAnswer_.isEmpty() && program().speech().canSpeak())
        say(lastAnswer_);
}

void DrillWindow::answerAccepted(const QString& spoken)
{
    lastAnswer_ = spoken.trimmed();
    showSpeechState();
    if (program().speechChoices().speakAnswers() && !lastAnswer_.isEmpty())
        say(lastAnswer_);
}

QString DrillWindow::cutAtBoundNote()
{
    return QStringLiteral("Only the first %1 characters were kept.").arg(AnswerBox::maximumLength);
}

QString DrillWindow::solutionShownNote()
{
    return QStringLiteral("shown by Solution: it will come back");
}

void DrillWindow::watchAnswerBox(AnswerBox* box)
{
    // First, so that a long line cut with "…" still shows it.
    connect(box, &AnswerBox::cutAtBound, this, [this] {
        const QString note = cutAtBoundNote();
        const QString text = statusLine_->text();
        if (text.startsWith(note))
            return;
        const QString dot = QStringLiteral(" \u00B7 ");
        const QString full = statusLine_->accessibleDescription();
        setStatus(text.isEmpty() ? note : note + dot + text, full.isEmpty() ? note : note + dot + full);
    });
}

void DrillWindow::beginLoad()
{
    centerOnScreen(this);
    if (!isNativeWayland())
        toggleOnTop(this, mnuOntop_);
    SharedValues& shared = program().shared();
    setMessages(shared);
    shared.windowTitle += QStringLiteral(" 9. lecke");
    // Answers will be spoken, or on native Wayland the wrong-answer beep
    // sounds through speech's sound output.
    if (program().speechChoices().speakAnswers() || isNativeWayland()) {
        QTimer::singleShot(speechPrepareDelayMs, this, [this] { program().speech().prepare(); });
    }
}

} // namespace brelo
