// Renders the program's windows in their main states to PNG files, headless.
// Usage: brelo_screenshots [output folder]   (default: screenshots)
// The scale follows QT_SCALE_FACTOR.

#include "tests/speechsupport.h"
#include "tests/support.h"
#include "wordform/diagnosis.h"
#include "wordform/exercisedrules.h"

#include <QDateTime>
#include <QDir>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QStatusBar>
#include <QTemporaryDir>

using namespace brelo;

namespace {

QString folder;

void save(QWidget* window, const QString& name)
{
    QCoreApplication::processEvents();
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!window || !window->grab().save(path))
        qWarning("could not save %s", qPrintable(path));
}

// `window` with the message box it showed last over its middle, as the box
// stands over its window on a desktop.
void saveWithBox(QWidget* window, const test::RecordingFeedback::Box& shown, const QString& name)
{
    const std::unique_ptr<QMessageBox> box = messageBox(window, shown.text, shown.informative, shown.title, shown.icon);
    box->show();
    QCoreApplication::processEvents();
    QPixmap picture = window->grab();
    {
        QPainter painter(&picture);
        const QRect place(QPoint((window->width() - box->width()) / 2, (window->height() - box->height()) / 2),
                          box->size());
        painter.drawPixmap(place.topLeft(), box->grab());
        painter.setPen(Qt::darkGray);
        painter.drawRect(place.adjusted(-1, -1, 0, 0));
    }
    box->hide();
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!picture.save(path))
        qWarning("could not save %s", qPrintable(path));
}

QString answerOf(Program& program)
{
    return program.wordFormState().expectedAnswer;
}

// Answers right until `count` items are done or the run completes.
void answer(Program& program, int count)
{
    B09d1* drill = program.b09d1();
    auto* box = test::child<QLineEdit>(drill, "Text1");
    for (int i = 0; i < count && !test::child<QPushButton>(drill, "Command1")->isEnabled(); ++i) {
        box->setText(answerOf(program));
        drill->nextClicked();
    }
}

// Answers the running 1a until vowel harmony has been broken `times` more
// times: each front-vowel noun met first with its back ending, then right.
void breakVowelHarmony(Program& program, int times)
{
    B09d1* drill = program.b09d1();
    auto* box = test::child<QLineEdit>(drill, "Text1");
    const wordform::WordFormState& state = program.wordFormState();
    QSet<int> met;
    for (int i = 0; i < 200 && times > 0 && !test::child<QPushButton>(drill, "Command1")->isEnabled(); ++i) {
        if (wordform::nounRuleSide(Rule::VowelHarmony, state.itemIndex, state.person) == 0
            && wordform::rulesExercisedByNoun(state.itemIndex, state.person).contains(Rule::VowelHarmony)
            && !met.contains(state.itemIndex)) {
            met.insert(state.itemIndex);
            for (const NearMiss& nearMiss : wordform::nounNearMisses(state.itemIndex, state.person)) {
                if (nearMiss.rule == Rule::VowelHarmony) {
                    box->setText(nearMiss.answer);
                    drill->nextClicked();
                    --times;
                    break;
                }
            }
        }
        box->setText(answerOf(program));
        drill->nextClicked();
    }
}

void storyRun(Program& program, int sentences)
{
    B09d4* story = program.b09d4();
    const rewrite::RewriteState& state = program.rewriteState();
    story->startClicked();
    for (int i = 0; i < sentences; ++i) {
        const QStringList& answers = state.plusMode ? state.plusAnswerList : state.answerList;
        test::child<QLineEdit>(story, "Text1")->setText(answers.value(state.itemIndex));
        story->nextClicked();
    }
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(folder);
    // The icons of a desktop's theme, as a GNOME desktop gives them (the
    // headless platform has no theme; without one the speaker button shows
    // the toolkit's own speaker).
    if (QIcon::themeName().isEmpty() && QDir(QStringLiteral("/usr/share/icons/Adwaita")).exists()) {
        QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << QStringLiteral("/usr/share/icons"));
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    }

    // The runs below are kept in a learning record of their own, for the
    // history window at the end: a run a day over the past week, so that
    // the forecast of the review schedule spreads over the days to come.
    QTemporaryDir home;
    test::Run run(7, RecordPlace::inFolder(home.path()));
    Program& program = run.program;
    // Speech as on a desktop with sound: where the pictures are made there
    // is usually no sound server, and the speech items would be disabled.
    program.setSpeech(std::make_unique<test::RecordingSpeech>());
    constexpr qint64 day = 24 * 3600 * 1000LL;
    const qint64 today = QDateTime::currentMSecsSinceEpoch();
    qint64 clock = today - 7 * day;
    program.records().setClock([&clock] { return clock += 2000; });
    program.start();
    save(program.sobre(), QStringLiteral("sobre-splash"));
    program.sobre()->onTimer1();
    save(program.alap(), QStringLiteral("alap"));
    program.hatter()->showNormal();
    save(program.hatter(), QStringLiteral("hatter"));
    program.hatter()->showMaximized();
    program.alap()->rememberItem()->trigger();
    program.alap()->progressMenu()->popup(program.alap()->mapToGlobal(QPoint(60, 20)));
    save(program.alap()->progressMenu(), QStringLiteral("alap-progress-menu"));
    program.alap()->progressMenu()->hide();
    program.alap()->showAbout();
    program.sobre()->onTimer2();
    save(program.sobre(), QStringLiteral("sobre-about"));
    program.sobre()->close();

    const char* names[] = {"", "1a", "1b", "1c", "1a-c", "2"};
    for (int code = 1; code <= 5; ++code) {
        const QString name = QStringLiteral("b09d1-%1").arg(QLatin1String(names[code]));
        program.openExercise(program.alap(), code);
        B09d1* drill = program.b09d1();
        save(drill, name + QStringLiteral("-ready"));
        drill->startClicked();
        answer(program, 4);
        // One miss, then the right answer: the transcript marks it.
        test::child<QLineEdit>(drill, "Text1")->setText(QStringLiteral("hiba"));
        drill->nextClicked();
        answer(program, 2);
        test::child<QLineEdit>(drill, "Text1")->setText(QStringLiteral(" ") + answerOf(program).left(3));
        save(drill, name + QStringLiteral("-running"));
        drill->charClicked();
        save(drill, name + QStringLiteral("-chart"));
        drill->charClicked();
        answer(program, 1000);
        save(drill, name + QStringLiteral("-completed"));
        // The completion box with the result of the run.
        if (code == 1)
            saveWithBox(drill, run.feedback.boxes.last(), name + QStringLiteral("-result-box"));
        drill->exitClicked();
        clock += day;
    }

    // A mistake that breaks a rule of the lesson: "kertom" for kert (44) in
    // 1a, and the status line names the rule.
    program.openExercise(program.alap(), 1);
    B09d1* drill = program.b09d1();
    drill->startClicked();
    for (int i = 0; i < 200 && program.wordFormState().itemIndex != 44; ++i)
        answer(program, 1);
    test::child<QLineEdit>(drill, "Text1")->setText(QStringLiteral(" kertom"));
    drill->nextClicked();
    saveWithBox(drill, run.feedback.boxes.last(), QStringLiteral("b09d1-1a-rule-box"));
    save(drill, QStringLiteral("b09d1-1a-rule"));
    // More front-vowel nouns with back endings: the box says how often the
    // rule has been broken.
    breakVowelHarmony(program, 6);
    saveWithBox(drill, run.feedback.boxes.last(), QStringLiteral("b09d1-1a-rule-again-box"));
    // The speech items of "&Options", and the speaker button at the right of
    // the status line.
    auto* options = drill->findChild<QMenu*>(QStringLiteral("mnuOptions"));
    options->popup(drill->mapToGlobal(QPoint(10, 20)));
    save(options, QStringLiteral("b09d1-options-menu"));
    options->hide();
    save(drill->statusBar(), QStringLiteral("b09d1-status-line"));
    drill->exitClicked();

    // A right answer and what it means: "fiókom — my drawer" for fiók (14).
    program.openExercise(program.alap(), 1);
    drill = program.b09d1();
    drill->startClicked();
    for (int i = 0; i < 200 && program.wordFormState().itemIndex != 14; ++i)
        answer(program, 1);
    answer(program, 1);
    save(drill, QStringLiteral("b09d1-1a-meaning"));
    drill->exitClicked();

    program.openExercise(program.alap(), 6, Alap::exercise4Heading());
    B09d4* story = program.b09d4();
    save(story, QStringLiteral("b09d4-ready"));
    storyRun(program, 5);
    save(story, QStringLiteral("b09d4-running"));
    story->charClicked();
    save(story, QStringLiteral("b09d4-chart"));
    story->charClicked();
    storyRun(program, 12);
    save(story, QStringLiteral("b09d4-completed"));
    story->plusClicked();
    storyRun(program, 6);
    save(story, QStringLiteral("b09d4-first-person"));
    storyRun(program, 12);
    save(story, QStringLiteral("b09d4-first-person-completed"));
    // The last sentence with the wrong form of akar.
    storyRun(program, 11);
    test::child<QLineEdit>(story, "Text1")->setText(QStringLiteral("Egy\u00FCtt akar moziba menni"));
    story->nextClicked();
    save(story, QStringLiteral("b09d4-first-person-rule"));

    story->exitClicked();

    // Today: the review menu with its counts, a review run, and the history
    // with the forecast of the days to come.
    clock = today;
    QMenu* progress = program.alap()->progressMenu();
    progress->popup(program.alap()->mapToGlobal(QPoint(60, 20)));
    QCoreApplication::processEvents();
    QMenu* review = program.alap()->reviewMenu();
    review->popup(progress->mapToGlobal(progress->actionGeometry(review->menuAction()).topRight()));
    save(review, QStringLiteral("alap-review-menu"));
    review->hide();
    progress->hide();
    program.openReview(program.alap(), ItemKind::Noun);
    program.b09d1()->startClicked();
    answer(program, 3);
    save(program.b09d1(), QStringLiteral("b09d1-review-running"));
    answer(program, 1000);
    program.b09d1()->exitClicked();
    program.openReview(program.alap(), ItemKind::Sentence);
    if (B09d4* storyReview = program.b09d4()) {
        storyReview->startClicked();
        save(storyReview, QStringLiteral("b09d4-review-running"));
        storyReview->exitClicked();
    }
    // A run of 1a with back endings on the front-vowel nouns: "Practise a
    // rule" with vowel harmony first, its run, and the Rules part of the
    // history with the mistakes.
    program.openExercise(program.alap(), 1);
    program.b09d1()->startClicked();
    breakVowelHarmony(program, 1000);
    answer(program, 1000);
    program.b09d1()->exitClicked();
    progress = program.alap()->progressMenu();
    progress->popup(program.alap()->mapToGlobal(QPoint(60, 20)));
    QCoreApplication::processEvents();
    QMenu* rules = program.alap()->practiseRuleMenu();
    rules->popup(progress->mapToGlobal(progress->actionGeometry(rules->menuAction()).topRight()));
    save(rules, QStringLiteral("alap-rule-menu"));
    rules->hide();
    progress->hide();
    QWidget* history = program.showHistory();
    // The headless screen is small (800 x 600): the window as it opens on a
    // desktop with room for it.
    history->resize(1100, 760);
    save(history, QStringLiteral("history"));
    save(history->findChild<QWidget*>(QStringLiteral("HistoryForecast")), QStringLiteral("history-forecast"));
    save(history->findChild<QWidget*>(QStringLiteral("HistoryRulesPart")), QStringLiteral("history-rules"));
    history->close();
    if (!rules->actions().isEmpty())
        rules->actions().first()->trigger();
    if (B09d1* practice = program.b09d1()) {
        practice->startClicked();
        answer(program, 3);
        save(practice, QStringLiteral("b09d1-rule-running"));
    }
    return 0;
}
