/*
 * Shows the exercise chooser and turns its clicks and menu choices into calls on Program, which
 * opens the other windows and holds the learning record. The constructor builds the exercise
 * buttons from a table and the progress menu once; after that only texts, check marks and enabled
 * states change. These are set in one place, updateProgressMenu, which runs at the end of the
 * menu's construction, whenever the record reports a change, and when the menu is about to open.
 * The menu actions themselves change nothing on screen directly: they tell the record or Program,
 * and the display follows from the record's state.
 */
#include "app/alap.h"

#include "app/program.h"
#include "app/sobre.h"
#include "kit/fonts.h"
#include "kit/panel3d.h"
#include "kit/picturebutton.h"
#include "kit/placement.h"
#include "kit/twips.h"
#include "resources/pictures.h"

#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <utility>

namespace brelo {

namespace {

// One line of the chooser as plain data. The positions and sizes are design units that go
// unconverted to placeTw and addLabel.
struct ExerciseRow {
    const char* button;
    const char* caption;
    // Runs from 1 to 6 in the order of the table. exerciseButton relies on this when it takes code
    // - 1 as the index of the button, so rows must not be reordered without their codes.
    int code;
    int top;
    const char* instructionName;
    const char* instruction;
    // Kept apart from top because an instruction without a note starts 120 units lower than its
    // button, as with 3720 beside 3600, to stand nearer the middle.
    int instructionTop;
    int instructionWidth;
    int instructionHeight;
    // Null means that the row has no note; the other note fields are then not read.
    const char* noteName;
    const char* note;
    int noteWidth;
    int noteHeight;
};

// One row per exercise: its button and the instruction beside it. A row
// without a note has an instruction of two lines' height.
const ExerciseRow rows[] = {
    {"AniButton1", "1&a", 1, 1200, "Label1", "Put in the correct possessive suffixes.", 1200, 3855, 255, "Label9",
     " (1st person singular)", 3855, 375},
    {"AniPushButton1", "1&b", 2, 1800, "Label3", "Put in the correct possessive suffixes.", 1800, 3855, 255,
     "Label10", " (2nd person singular)", 2295, 255},
    {"AniButton4", "1&c", 3, 2400, "Label4", "Put in the correct possessive suffixes. ", 2400, 3855, 255, "Label11",
     "(3rd person singular)", 3495, 255},
    {"AniButton3", "&1a-c", 4, 3000, "Label2", "Put in the correct possessive suffixes. ", 3000, 3855, 255,
     "Label12", "(Singular)", 1575, 255},
    {"AniPushButton3", "&2", 5, 3600, "Label6", "Write the infinitive of the verbs.", 3720, 4215, 375, nullptr,
     nullptr, 0, 0},
    {"AniPushButton2", "&4", 6, 4200, "Label5", "Rewrite the text. Use the  modal \"akar\".", 4320, 4095, 375,
     nullptr, nullptr, 0, 0},
};

} // namespace

// Worded differently from the instruction in the table, so a change to one does not reach the
// other.
QString Alap::exercise4Heading()
{
    return QStringLiteral("4. Rewrite the text. Use the modal verb \"akar\".");
}

Alap::Alap(Program& program)
    : FormWindow(QStringLiteral("alap"))
    , program_(program)
{
    setWindowTitle(QStringLiteral("B R E L O !  ---   9. Lecke"));

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    mnuabout_ = help->addAction(QStringLiteral("&About..."));
    mnuabout_->setObjectName(QStringLiteral("mnuabout"));
    connect(mnuabout_, &QAction::triggered, this, &Alap::showAbout);
    // Comes after the Help menu is added, which puts Progress to the right of it in the menu bar.
    buildProgressMenu();

    setClientSize(5985, 6915);

    auto* headline = new Panel3D(client());
    headline->setObjectName(QStringLiteral("Panel3D1"));
    headline->setCaption(QStringLiteral("Choose an exercise and click the icon"));
    headline->setFont(designFont(QStringLiteral("Times New Roman"), 14.25));
    headline->setColors(bgrColor(0x00808000), bgrColor(0x00C0C0C0));
    placeTw(headline, 360, 240, 5295, 750);

    const QPixmap picture = pictures::exercise();
    const QFont buttonFont = designFont(QStringLiteral("MS Sans Serif"), 13.5);
    const QFont firstLine = designFont(QStringLiteral("MS Serif"), 9.75);
    const QFont secondLine = designFont(QStringLiteral("MS Serif"), 9.75, false);
    // The bound 6 must match both the table and the size of buttons_, since nothing here derives
    // one from the other.
    for (int row = 0; row < 6; ++row) {
        const ExerciseRow& r = rows[row];
        auto* button = new PictureButton(client());
        button->setObjectName(QString::fromLatin1(r.button));
        button->setText(QString::fromUtf8(r.caption));
        button->setFont(buttonFont);
        button->setPicture(picture);
        placeTw(button, 240, r.top, 1215, 510);
        // A copy for the lambda, which runs long after the loop's reference r is gone.
        const int code = r.code;
        // The call is written this->program() because the constructor's parameter of the same name
        // hides the method. Only code 6 carries a heading; the other exercises pass an empty
        // string.
        connect(button, &PictureButton::clicked, this, [this, code] {
            this->program().openExercise(this, code, code == 6 ? exercise4Heading() : QString());
        });
        buttons_[row] = button;

        QLabel* instruction = addLabel(QString::fromLatin1(r.instructionName), QString::fromUtf8(r.instruction), 1680,
                                       r.instructionTop, r.instructionWidth, r.instructionHeight, firstLine);
        instruction->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The note sits 240 units below the top of the button, directly under the instruction: the
        // first row has them at 1200 and 1440.
        if (r.noteName) {
            QLabel* note = addLabel(QString::fromLatin1(r.noteName), QString::fromUtf8(r.note), 1680, r.top + 240,
                                    r.noteWidth, r.noteHeight, secondLine);
            note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        }
    }

    command1_ = addButton(QStringLiteral("Command1"), QStringLiteral("&End"), 2280, 5880, 1215, 495,
                          designFont(QStringLiteral("MS Sans Serif"), 12));
    setColors(command1_, QColor(), QApplication::palette().color(QPalette::Base));
    connect(command1_, &QPushButton::clicked, this, [this] { this->program().end(); });

    // Needs the buttons and command1_ to exist already, so it stays at the end of the constructor.
    setTabOrder({buttons_[0], buttons_[1], buttons_[2], buttons_[3], buttons_[4], buttons_[5], command1_});
    buttons_[0]->setFocus();
}

// Creates the menu's items once and connects them. The order of the calls is the order in which
// the learner sees the items.
void Alap::buildProgressMenu()
{
    mnuProgress_ = menuBar()->addMenu(QStringLiteral("&Progress"));
    mnuProgress_->setObjectName(QStringLiteral("mnuProgress"));
    mnuRemember_ = mnuProgress_->addAction(QStringLiteral("&Remember my progress"));
    mnuRemember_->setObjectName(QStringLiteral("mnuRemember"));
    mnuRemember_->setCheckable(true);
    mnuPractise_ = mnuProgress_->addMenu(QStringLiteral("&Practise my mistakes"));
    mnuPractise_->setObjectName(QStringLiteral("mnuPractise"));
    // The items with a count get no text here; updateProgressMenu supplies it, at the latest
    // through the call at the end of this method.
    mnuPractiseNouns_ = mnuPractise_->addAction(QString());
    mnuPractiseNouns_->setObjectName(QStringLiteral("mnuPractiseNouns"));
    mnuPractiseVerbs_ = mnuPractise_->addAction(QString());
    mnuPractiseVerbs_->setObjectName(QStringLiteral("mnuPractiseVerbs"));
    mnuReview_ = mnuProgress_->addMenu(QStringLiteral("Re&view what is due"));
    mnuReview_->setObjectName(QStringLiteral("mnuReview"));
    mnuReviewNouns_ = mnuReview_->addAction(QString());
    mnuReviewNouns_->setObjectName(QStringLiteral("mnuReviewNouns"));
    mnuReviewVerbs_ = mnuReview_->addAction(QString());
    mnuReviewVerbs_->setObjectName(QStringLiteral("mnuReviewVerbs"));
    mnuReviewStory_ = mnuReview_->addAction(QString());
    mnuReviewStory_->setObjectName(QStringLiteral("mnuReviewStory"));
    mnuTarget_ = mnuProgress_->addMenu(QStringLiteral("&Target recall"));
    mnuTarget_->setObjectName(QStringLiteral("mnuTarget"));
    // An action group is exclusive by default, so choosing one percentage unchecks the previous
    // one.
    auto* targets = new QActionGroup(mnuTarget_);
    // mnuTargets_ is filled in the order of targetRecallChoices, and the code below and in
    // targetItem uses the same index for both.
    for (int percent : RecordKeeper::targetRecallChoices) {
        QAction* choice = mnuTarget_->addAction(QStringLiteral("%1 %").arg(percent));
        choice->setObjectName(QStringLiteral("mnuTarget%1").arg(percent));
        choice->setCheckable(true);
        targets->addAction(choice);
        mnuTargets_.append(choice);
    }
    mnuHistory_ = mnuProgress_->addAction(QStringLiteral("&History..."));
    mnuHistory_->setObjectName(QStringLiteral("mnuHistory"));
    mnuForget_ = mnuProgress_->addAction(QStringLiteral("&Forget my progress..."));
    mnuForget_->setObjectName(QStringLiteral("mnuForget"));

    RecordKeeper& records = program().records();
    // Uses triggered, not toggled: triggered fires when the learner picks the item but not on
    // setChecked, so refreshing the check marks does not write back to the record.
    connect(mnuRemember_, &QAction::triggered, this, [&records](bool on) { records.setRemembering(on); });
    connect(mnuPractiseNouns_, &QAction::triggered, this,
            [this] { this->program().openPractice(this, ItemKind::Noun); });
    connect(mnuPractiseVerbs_, &QAction::triggered, this,
            [this] { this->program().openPractice(this, ItemKind::Verb); });
    connect(mnuReviewNouns_, &QAction::triggered, this, [this] { this->program().openReview(this, ItemKind::Noun); });
    connect(mnuReviewVerbs_, &QAction::triggered, this, [this] { this->program().openReview(this, ItemKind::Verb); });
    connect(mnuReviewStory_, &QAction::triggered, this,
            [this] { this->program().openReview(this, ItemKind::Sentence); });
    for (int i = 0; i < mnuTargets_.size(); ++i) {
        const int percent = RecordKeeper::targetRecallChoices[i];
        connect(mnuTargets_[i], &QAction::triggered, this, [&records, percent] { records.setTargetRecall(percent); });
    }
    connect(mnuHistory_, &QAction::triggered, this, [this] { this->program().showHistory(); });
    connect(mnuForget_, &QAction::triggered, this, [this] { this->program().forgetProgress(this); });
    // The record is opened when the learner first looks, if not before; the
    // counts are made anew, since items fall due as time passes and another
    // copy of the program may have recorded answers.
    connect(mnuProgress_, &QMenu::aboutToShow, this, [this, &records] {
        // If the record cannot be opened, the menu keeps the state of its last update.
        if (!records.ensureOpen())
            return;
        records.reloadSchedule();
        updateProgressMenu();
    });
    connect(&records, &RecordKeeper::changed, this, &Alap::updateProgressMenu);
    updateProgressMenu();
}

// Derives the whole state of the menu from the record, so it can be called at any time and as
// often as needed. While remembering is off, all counts are taken as 0 without asking the record,
// and the submenus are disabled as a whole.
void Alap::updateProgressMenu()
{
    RecordKeeper& records = program().records();
    const bool on = records.remembering();
    mnuRemember_->setEnabled(records.available());
    mnuRemember_->setChecked(on);
    const int nouns = on ? records.dueCount(ItemKind::Noun) : 0;
    const int verbs = on ? records.dueCount(ItemKind::Verb) : 0;
    mnuPractiseNouns_->setText(QStringLiteral("&Nouns (%1)").arg(nouns));
    mnuPractiseNouns_->setEnabled(nouns > 0);
    mnuPractiseVerbs_->setText(QStringLiteral("&Verbs (%1)").arg(verbs));
    mnuPractiseVerbs_->setEnabled(verbs > 0);
    mnuPractise_->menuAction()->setEnabled(on);
    int dueForReview = 0;
    // The ending " (%1)" of each name has two uses: arg fills it in, and the search for " (" below
    // cuts it off. A changed wording must keep that blank and bracket.
    for (const auto& [kind, name] : {std::pair{ItemKind::Noun, QStringLiteral("&Nouns (%1)")},
                                     std::pair{ItemKind::Verb, QStringLiteral("&Verbs (%1)")},
                                     std::pair{ItemKind::Sentence, QStringLiteral("&Story (%1)")}}) {
        // No count until the memory states are known.
        const bool known = on && records.statesKnown();
        const int due = known ? records.reviewCount(kind) : 0;
        // Three cases for nouns: with known states and 7 due the text is "&Nouns (7)"; with
        // remembering off it is "&Nouns (0)"; with remembering on but states not yet known it is
        // "&Nouns" alone, so that no false zero appears.
        reviewItem(kind)->setText(known || !on ? name.arg(due) : name.left(name.indexOf(QLatin1String(" ("))));
        reviewItem(kind)->setEnabled(due > 0);
        dueForReview += due;
    }
    // The total covers all three kinds: 5 nouns, 3 verbs and 4 sentences make "&Progress (12
    // due)". Kinds without a known count add 0.
    showDueInTitle(dueForReview);
    mnuReview_->menuAction()->setEnabled(on);
    const int target = records.targetRecallPercent();
    for (int i = 0; i < mnuTargets_.size(); ++i)
        mnuTargets_[i]->setChecked(RecordKeeper::targetRecallChoices[i] == target);
    mnuTarget_->menuAction()->setEnabled(on);
    mnuHistory_->setEnabled(on);
    // A newer version's record is left alone.
    mnuForget_->setEnabled(on && !records.newerRecord());
}

void Alap::showDueInTitle(int due)
{
    mnuProgress_->setTitle(due > 0 ? QStringLiteral("&Progress (%1 due)").arg(due) : QStringLiteral("&Progress"));
}

// Null for sentences, which have no entry under the practice submenu; Program::openPractice turns
// that kind away too.
QAction* Alap::practiseItem(ItemKind kind) const
{
    return kind == ItemKind::Noun ? mnuPractiseNouns_ : kind == ItemKind::Verb ? mnuPractiseVerbs_ : nullptr;
}

QAction* Alap::reviewItem(ItemKind kind) const
{
    return kind == ItemKind::Noun ? mnuReviewNouns_ : kind == ItemKind::Verb ? mnuReviewVerbs_ : mnuReviewStory_;
}

// Null when the percentage is not among the choices offered.
QAction* Alap::targetItem(int percent) const
{
    for (int i = 0; i < mnuTargets_.size(); ++i) {
        if (RecordKeeper::targetRecallChoices[i] == percent)
            return mnuTargets_[i];
    }
    return nullptr;
}

// Maps codes 1 to 6 to indexes 0 to 5 and gives null for anything else.
PictureButton* Alap::exerciseButton(int code) const
{
    return code >= 1 && code <= 6 ? buttons_[code - 1] : nullptr;
}

// Program::showWindow calls this once for a new chooser, before it shows and raises it, so the
// maximised background is already there when the chooser comes up in front.
void Alap::load()
{
    program().showHatter();
    centerOnScreen(this);
    setStaysOnTop(this, true);
}

// showSobre reuses the window if it is still open, so the switch to the About mode must follow the
// call each time.
void Alap::showAbout()
{
    Sobre* about = program().showSobre();
    about->enterAboutMode();
}

} // namespace brelo
