/*
 * Runs a drill in which the learner types the missing middle of each story sentence, between an
 * opener and a closer that the window fills in. The constructor builds the controls, load() fills
 * the sentence lists in the shared rewrite state, and a preset may then turn the window into a
 * review of selected sentences. Start begins a run. Next tidies the typed text, compares it with
 * the accepted answers and either warns or passes on to acceptSentence(), which extends the story
 * and moves to the next sentence or ends the run. The state's plusMode decides throughout whether
 * the third-person or the first-person lists are used, and its itemIndex names the current
 * sentence.
 */
#include "rewrite/b09d4.h"

#include "drill/shared.h"
#include "input/answerbox.h"
#include "input/hungariankey.h"
#include "input/meaning.h"
#include "input/mistake.h"
#include "input/wronganswer.h"
#include "kit/feedback.h"
#include "kit/fonts.h"
#include "kit/guard.h"
#include "kit/picturebox.h"
#include "kit/twips.h"
#include "progress/recordkeeper.h"
#include "resources/pictures.h"
#include "rewrite/diagnosis.h"
#include "rewrite/story.h"
#include "rewrite/translations.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

#include <algorithm>

namespace brelo {

namespace {

const QString sans = QStringLiteral("MS Sans Serif");
const QString serif = QStringLiteral("MS Serif");
// The constant holds blue, green and red from the high byte down: 0x80, 0x80, 0x00, which is teal.
// Read as red, green, blue it would be olive.
const QColor teal = bgrColor(0x00808000);

} // namespace

// `state` is kept by reference, so it must outlive the window. Sizes and places are in twips,
// 1/1440 inch; at 96 dpi 15 of them make a pixel, so the width of 9225 is 615 pixels.
B09d4::B09d4(DrillHost& program, rewrite::RewriteState& state)
    : DrillWindow(program, QStringLiteral("b09d4"), 9225, 5880)
    , state_(state)
{
    buildControls();
}

// Runs once, from the constructor. The control pointers have no value before it, so no other
// method may be called earlier.
void B09d4::buildControls()
{
    const QFont buttonFont = designFont(sans, 9.75);
    const QFont exerciseFont = designFont(sans, 13.5);
    const QFont headingFont = designFont(QStringLiteral("Arial"), 12);
    const QFont boxFont = designFont(serif, 12);
    const QColor buttonFace = QApplication::palette().color(QPalette::Base);

    command1_ = addButton(QStringLiteral("Command1"), QStringLiteral("&Start"), 0, 0, 1215, 495, buttonFont);
    command4_ = addButton(QStringLiteral("Command4"), QStringLiteral("&Help"), 1200, 0, 1095, 495, buttonFont);
    command3_ = addButton(QStringLiteral("Command3"), QStringLiteral("&Exit"), 2280, 0, 1095, 495, buttonFont);
    command8_ = addButton(QStringLiteral("Command8"), QStringLiteral("So&lution"), 3360, 0, 1215, 495, buttonFont);

    QLabel* label4 = addLabel(QStringLiteral("Label4"), QStringLiteral("Go to exercise:"), 4680, 120, 1935, 375,
                              headingFont);
    label4->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setColors(label4, Qt::white, teal);

    // The place in the array is the exercise code less one, and the connections at the end of this
    // method rely on that. command12_ is this exercise's own button, which the presets disable.
    exerciseButtons_[0] = addButton(QStringLiteral("Command5"), QStringLiteral("1&a"), 7440, 0, 615, 495, exerciseFont);
    exerciseButtons_[1] = addButton(QStringLiteral("Command6"), QStringLiteral("1&b"), 8040, 0, 615, 495, exerciseFont);
    exerciseButtons_[2] = addButton(QStringLiteral("Command7"), QStringLiteral("1c"), 8640, 0, 615, 495, exerciseFont);
    exerciseButtons_[3] =
        addButton(QStringLiteral("Command10"), QStringLiteral("&1a-c"), 7200, 480, 855, 495, exerciseFont);
    exerciseButtons_[4] = addButton(QStringLiteral("Command11"), QStringLiteral("&2"), 8040, 480, 615, 495, exerciseFont);
    command12_ = addButton(QStringLiteral("Command12"), QStringLiteral("&4"), 8640, 480, 615, 495, exerciseFont);

    label2_ = addLabel(QStringLiteral("Label2"), QStringLiteral("4.  Rewrite the text. Use the modal \"akar\"."), 240,
                       600, 6615, 375, headingFont);
    label2_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setColors(label2_, Qt::white, teal);

    text4_ = new QTextEdit(client());
    text4_->setObjectName(QStringLiteral("Text4"));
    text4_->setAccessibleName(QStringLiteral("Story"));
    text4_->setFont(boxFont);
    text4_->setAcceptRichText(false);
    // Tab must leave the story box instead of typing a tab into it, or the tab order set below
    // would end there.
    text4_->setTabChangesFocus(true);
    text4_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text4_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text4_->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    setColors(text4_, Qt::black, bgrColor(0x00C0FFC0));
    placeTw(text4_, 240, 960, 8775, 2295);
    // A QTextEdit takes Enter for itself as a line break, so the default button has to be wired up
    // for it separately.
    enterPressesDefault(text4_);
    // The story grows at its end, so the caret goes back there after each change and the newest
    // sentence stays in view.
    connect(text4_, &QTextEdit::textChanged, this, [this] { caretToEnd(text4_); });

    QLabel* label6 = addLabel(QStringLiteral("Label6"), QStringLiteral(" +  akar"), 840, 3480, 1215, 375,
                              designFont(serif, 13.5));
    label6->setAlignment(Qt::AlignCenter);
    setColors(label6, bgrColor(0x000000C0), Qt::white);
    setSingleBorder(label6);

    label3_ = addLabel(QStringLiteral("Label3"), QString(), 2400, 3480, 3975, 375, boxFont);
    label3_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label3_->setAccessibleDescription(QStringLiteral("Prompt"));
    setColors(label3_, Qt::white, teal);

    // Typing here changes nothing in the check: nextClicked() reads text1_ alone, and the finished
    // line takes its opener from the state.
    text2_ = new AnswerBox(client());
    text2_->setObjectName(QStringLiteral("Text2"));
    text2_->setAccessibleName(QStringLiteral("Opener"));
    text2_->setFont(boxFont);
    text2_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setColors(text2_, Qt::black, Qt::white);
    placeTw(text2_, 0, 3960, 2175, 405);
    watchAnswerBox(text2_);

    text1_ = new AnswerBox(client());
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setAccessibleName(QStringLiteral("Answer"));
    text1_->setHungarianKeys(true);
    text1_->setFont(boxFont);
    text1_->setAlignment(Qt::AlignCenter);
    setColors(text1_, Qt::black, Qt::white);
    placeTw(text1_, 2160, 3960, 4215, 405);
    watchAnswerBox(text1_);

    text3_ = new QLineEdit(client());
    text3_->setObjectName(QStringLiteral("Text3"));
    text3_->setAccessibleName(QStringLiteral("Closer"));
    text3_->setFont(boxFont);
    text3_->setReadOnly(true);
    setColors(text3_, Qt::black, Qt::white);
    placeTw(text3_, 6360, 3960, 2775, 405);

    command2_ = addButton(QStringLiteral("Command2"), QStringLiteral("&Next"), 4080, 4440, 1215, 495, buttonFont);
    setDefaultButton(command2_);

    image1_ = new PictureBox(client());
    image1_->setObjectName(QStringLiteral("Image1"));
    image1_->setAccessibleName(QStringLiteral("Person 1"));
    image1_->setPicture(pictures::person(1));
    image1_->setBorder(true);
    placeTw(image1_, 2160, 4440, 870, 885);
    image1_->hide();

    label1_ = addLabel(QStringLiteral("Label1"),
                       QStringLiteral("If you want to practise with an extended variant of the selected exercise, "
                                      "click the \"Plus\" button."),
                       3120, 4920, 5055, 615, buttonFont);
    label1_->setAlignment(Qt::AlignCenter);
    label1_->setWordWrap(true);
    setColors(label1_, bgrColor(0x00C0FFFF), bgrColor(0x00400000));
    setSingleBorder(label1_);

    plus_ = addButton(QStringLiteral("Plus"), QStringLiteral("&Plus"), 8160, 4920, 975, 495, buttonFont);
    command9_ = addButton(QStringLiteral("Command9"), QStringLiteral("&Char"), 120, 5400, 855, 495, buttonFont);

    label5_ = addLabel(QStringLiteral("Label5"), characterChart(), 960, 5520, 8175, 375, designFont(serif, 12));
    label5_->setAlignment(Qt::AlignCenter);
    label5_->setWordWrap(true);
    setColors(label5_, Qt::black, Qt::white);
    setSingleBorder(label5_);
    label5_->hide();

    for (QPushButton* button : {command1_, command2_, command3_, command4_, command8_, command12_})
        setColors(button, QColor(), buttonFace);
    for (QPushButton* button : exerciseButtons_)
        setColors(button, QColor(), buttonFace);

    setTabOrder({command1_, text2_, text1_, command2_, command3_, command4_, exerciseButtons_[0],
                 exerciseButtons_[1], exerciseButtons_[2], exerciseButtons_[3], text3_, plus_, command9_, command8_,
                 text4_, exerciseButtons_[4], command12_});

    connect(command1_, &QPushButton::clicked, this, &B09d4::startClicked);
    connect(command2_, &QPushButton::clicked, this, &B09d4::nextClicked);
    connect(command3_, &QPushButton::clicked, this, &B09d4::exitClicked);
    connect(command4_, &QPushButton::clicked, this, &B09d4::helpClicked);
    connect(command8_, &QPushButton::clicked, this, &B09d4::solutionClicked);
    connect(command9_, &QPushButton::clicked, this, &B09d4::charClicked);
    connect(plus_, &QPushButton::clicked, this, &B09d4::plusClicked);
    // `code` is captured by value, so each button keeps its own number after the loop has moved
    // on: exerciseButtons_[0] opens exercise 1, exerciseButtons_[4] exercise 5.
    for (int code = 1; code <= 5; ++code)
        connect(exerciseButtons_[code - 1], &QPushButton::clicked, this, [this, code] { exerciseClicked(code); });
}

// Prepares the window when this exercise is the one chosen in the shared values; for another code
// it stops after the focus is set, and the lists stay as they were. A run takes its third-person
// prompts and answers from the lists filled here, as startClicked() does not build them.
void B09d4::load()
{
    beginLoad();
    command1_->setFocus();
    SharedValues& shared = program().shared();
    if (shared.exerciseCode != exercise::rewrite)
        return;
    label2_->setText(QStringLiteral("4. Rewrite the text. Use the modal \"akar\" "));
    // Added to the shared title itself, because the message boxes of this window take their
    // caption from there.
    shared.windowTitle += QStringLiteral(": 4.");
    setWindowTitle(shared.windowTitle);
    rewrite::fillOpenerList(state_);
    rewrite::fillCloserList(state_);
    rewrite::kulcslista(state_);
    rewrite::kerdlista(state_);
}

void B09d4::applyPreset(const QString& heading)
{
    command12_->setEnabled(false);
    label2_->setText(heading);
}

// Entries that are no sentence, lie outside the story, have a person other than 1 or 3, or occur
// twice are dropped, so the rest of the class can use the index without checking it again. Given
// sentence 5 in person 1, sentence 2 in person 3 and sentence 5 in person 3, the run plays 2
// (third), 5 (third), 5 (first).
void B09d4::applyReviewPreset(const QList<RecordItem>& sentences)
{
    review_.clear();
    for (const RecordItem& sentence : sentences) {
        if (sentence.kind == ItemKind::Sentence && sentence.index >= 0 && sentence.index < rewrite::sentenceCount
            && (sentence.person == 1 || sentence.person == 3) && !review_.contains(sentence))
            review_.append(sentence);
    }
    // The story's order; the third-person sentence before the first-person
    // one.
    std::sort(review_.begin(), review_.end(), [](const RecordItem& a, const RecordItem& b) {
        return a.index != b.index ? a.index < b.index : a.person > b.person;
    });
    // With nothing left to review, reviewing() stays false and the window remains an ordinary
    // drill, so none of its controls may be changed before this point.
    if (review_.isEmpty())
        return;
    command12_->setEnabled(false);
    plus_->hide();
    label1_->hide();
    label2_->setText(QStringLiteral("Review: rewrite the due sentences with \"akar\"."));
    // Set on the window alone; the shared title keeps its text, so the message boxes do not carry
    // the addition.
    setWindowTitle(program().shared().windowTitle + QStringLiteral(" Review of the story."));
}

// Each entry brings its own person, so plusMode can change from one sentence to the next within a
// run. It has to be set before the lists are filled and before showSentence(), which picks the
// prompt by it. `entry` must be a valid place in review_.
void B09d4::showReviewEntry(int entry)
{
    reviewEntry_ = entry;
    const RecordItem& sentence = review_.at(entry);
    state_.itemIndex = sentence.index;
    state_.plusMode = sentence.person == 1 ? 1 : 0;
    // The openers and closers of that person.
    rewrite::fillOpenerList(state_);
    rewrite::fillCloserList(state_);
    // First-person wording goes on top of freshly filled openers and closers. A third-person entry
    // needs no more than that fill, since its prompts and answers have lists of their own.
    if (state_.plusMode) {
        rewrite::kerd2lista(state_);
        rewrite::kulcs2lista(state_);
        rewrite::applyFirstPersonReplacements(state_);
    }
    image1_->setVisible(state_.plusMode != 0);
    showSentence(sentence.index);
}

// The Start button's enabled state is the one flag for a run under way: startClicked() disables
// the button and acceptSentence() enables it after the last sentence. Disabling it for another
// reason would make the window believe that a run is going on.
bool B09d4::running() const
{
    return !command1_->isEnabled();
}

const QStringList& B09d4::prompts() const
{
    return state_.plusMode ? state_.plusPromptList : state_.promptList;
}

const QStringList& B09d4::answers() const
{
    return state_.plusMode ? state_.plusAnswerList : state_.answerList;
}

// value() gives an empty string for an index beyond a list, so a short list leaves a box blank
// instead of failing.
void B09d4::showSentence(int index)
{
    text2_->setText(state_.openerList.value(index));
    text3_->setText(QStringLiteral(" ") + state_.closerList.value(index));
    label3_->setText(prompts().value(index));
}

// Begins a run from the first sentence, or from the first entry of a review. A review returns
// early because showReviewEntry() sets the person for each entry, while an ordinary run keeps one
// person, chosen by plusMode, from start to end.
void B09d4::startClicked()
{
    // The end of a run disables Next and takes away the default button, so a restart has to bring
    // both back.
    command2_->setEnabled(true);
    setDefaultButton(command2_);
    text4_->clear();
    if (reviewing()) {
        showReviewEntry(0);
        text1_->clear();
        // The focus moves to the gap before Start is disabled; otherwise Qt would pass it on from
        // the disabled button to the next control in the tab order.
        text1_->setFocus();
        command1_->setEnabled(false);
        record_.start(now());
        recordedRun_ = program().records().runStarted(QStringLiteral("4"), QStringLiteral("review"));
        newSentence();
        setStatus(sentenceStatus());
        return;
    }
    if (state_.plusMode) {
        rewrite::kerd2lista(state_);
        rewrite::kulcs2lista(state_);
        rewrite::applyFirstPersonReplacements(state_);
        image1_->show();
    } else {
        label1_->show();
        image1_->hide();
    }
    state_.itemIndex = 0;
    showSentence(0);
    text1_->clear();
    text1_->setFocus();
    command1_->setEnabled(false);
    plus_->hide();
    record_.start(now());
    recordedRun_ = program().records().runStarted(
        QStringLiteral("4"), state_.plusMode ? QStringLiteral("extended") : QStringLiteral("standard"));
    newSentence();
    setStatus(sentenceStatus());
}

// Both counters are zero-based inside and shown from one: itemIndex 4 as the first of three review
// entries reads "Sentence 5 of the story", then "1 of 3 to review".
QString B09d4::sentenceStatus() const
{
    if (reviewing())
        return QStringLiteral("Sentence %1 of the story \u00B7 %2 of %3 to review")
            .arg(state_.itemIndex + 1)
            .arg(reviewEntry_ + 1)
            .arg(review_.size());
    return QStringLiteral("Sentence %1 of %2").arg(state_.itemIndex + 1).arg(rewrite::sentenceCount);
}

// Checks the typed answer. sp() and upper() rewrite the text in the box, so the box must be read
// after them.
void B09d4::nextClicked()
{
    guarded([&] {
        sp(QStringLiteral("  "));
        // A small first letter is put right with a notice instead of being counted as a mistake,
        // which is why this comes before the comparison.
        if (rewrite::answerBeginsSentence(state_.itemIndex))
            upper();
        const QStringList accepted = rewrite::acceptedAnswers(answers().value(state_.itemIndex));
        const QString given = answerText(text1_->text());
        // Before a run has started there is no sentence on screen, so no
        // answer can be the right one.
        if (!running()) {
            rejectAnswer();
        } else if (!accepted.contains(given)) {
            const std::optional<Diagnosis> diagnosis =
                rewrite::diagnoseSentence(state_.itemIndex, state_.plusMode != 0, given);
            const QString kind = mistakeKind(given, accepted);
            record_.wrong(runEntry(), prompts().value(state_.itemIndex));
            // Recorded before sentenceMissed_ is set, so the record can tell a first miss from a
            // later one. Wrong, wrong, right passes on (false, false), (false, true), (true, true)
            // as `right` and `sentenceMissed_`.
            recordAnswer(false);
            sentenceMissed_ = true;
            // The meaning of the sentence before is no news any more.
            describeAnswerBox(text1_, QString(), false);
            rejectAnswer(wrongAnswerDetails(diagnosis, kind));
            setMistakeStatus(diagnosis, kind, sentenceStatus());
        } else {
            // The results are recorded while itemIndex and reviewEntry_ still name the answered
            // sentence; acceptSentence() moves them on.
            record_.right(runEntry());
            recordAnswer(true);
            // Has to read solutionShown_ before newSentence() clears it. acceptSentence() then
            // collects the note for the status line.
            setSolutionNoteDue(solutionShown_ && recordedRun_ != 0);
            newSentence();
            acceptSentence();
        }
    });
}

// The sentence is identified by index and person, the same pair that applyReviewPreset() takes, so
// the two persons of one sentence are recorded separately.
void B09d4::recordAnswer(bool right)
{
    const RecordItem sentence{ItemKind::Sentence, state_.itemIndex, state_.plusMode ? 1 : 3};
    program().records().answerChecked(recordedRun_, sentence, right, sentenceMissed_);
}

void B09d4::sp(const QString& search)
{
    guarded([&] {
        const rewrite::Collapsed collapsed = rewrite::sp(text1_->text(), search);
        // A negative caret means that there is nothing to replace, and the box is left alone.
        if (collapsed.caret < 0)
            return;
        text1_->setText(collapsed.text);
        // setText() puts the cursor at the end, so the caret has to be set again afterwards.
        text1_->setCursorPosition(collapsed.caret);
    });
}

void B09d4::upper()
{
    guarded([&] {
        const rewrite::Capitalised capitalised = rewrite::upperFirst(text1_->text());
        text1_->setText(capitalised.text);
        if (capitalised.changed) {
            program().feedback().beep();
            program().feedback().message(this, QStringLiteral("Attention to capital letters!"),
                                         program().shared().windowTitle, Feedback::Icon::Exclamation);
        }
    });
}

void B09d4::rejectAnswer(const QString& details)
{
    guarded([&] { warnWrongAnswer(details); });
}

// A review can hold the same story sentence in both persons, and its index alone would then count
// the two as one. The entry number keeps them apart.
int B09d4::runEntry() const
{
    return reviewing() ? reviewEntry_ : state_.itemIndex;
}

void B09d4::newSentence()
{
    sentenceMissed_ = false;
    solutionShown_ = false;
}

// The gap is filled with the prompt and not the answer, so listening does not give the solution
// away.
QString B09d4::listenText() const
{
    if (!running())
        return QString();
    const int i = state_.itemIndex;
    return rewrite::storyLine(state_.openerList.value(i), prompts().value(i), state_.closerList.value(i));
}

// Expects the current sentence to have been answered rightly. Its line and meaning are put
// together first, because moving on changes itemIndex and, in a review, also plusMode and the
// lists behind answers().
void B09d4::acceptSentence()
{
    guarded([&] {
        const int i = state_.itemIndex;
        const QString sentence =
            rewrite::storyLine(state_.openerList.value(i), answers().value(i), state_.closerList.value(i));
        answerAccepted(sentence);
        const QString line = sentence + QLatin1Char('\n');
        // The last sentence of the story, or of a review.
        const bool last = reviewing() ? reviewEntry_ == review_.size() - 1 : i == rewrite::sentenceCount - 1;
        // In a review the next answer comes from storyAnswer() with that entry's own person, as
        // answers() still follows the person of the current sentence.
        QStringList next;
        if (!last && reviewing())
            next = {rewrite::storyAnswer(review_.at(reviewEntry_ + 1).index, review_.at(reviewEntry_ + 1).person == 1)};
        else if (!last)
            next = {answers().value(i + 1)};
        const QString meaning =
            answerWithMeaning(answers().value(i), rewrite::storyTranslationInLine(i, state_.plusMode != 0), next);
        // The gap keeps the focus: screen readers are told of the meaning
        // at once.
        describeAnswerBox(text1_, meaning, true);
        if (!last) {
            appendText(text4_, line);
            text1_->clear();
            if (reviewing()) {
                showReviewEntry(reviewEntry_ + 1);
            } else {
                state_.itemIndex = i + 1;
                showSentence(i + 1);
            }
            // Built after the move, so the status names the sentence now on screen beside the
            // meaning of the one just answered.
            setAnsweredStatus(meaning, sentenceStatus() + takeSolutionNote());
            return;
        }
        // The run is closed in both records before the final message appears, so the time spent
        // reading it is not counted.
        record_.finish(now());
        program().records().runFinished(recordedRun_);
        recordedRun_ = 0;
        program().feedback().beep();
        appendText(text4_, line);
        text1_->clear();
        // Without a default button, Enter does not press Next while no sentence is on screen.
        setDefaultButton(nullptr);
        command2_->setEnabled(false);
        const QString sentences = QStringLiteral("sentences");
        program().feedback().informativeMessage(
            this,
            QStringLiteral("The exercise has been accomplished. If you want to restart it, click the\"Restart\" "
                           "button."),
            record_.result(sentences), program().shared().windowTitle, Feedback::Icon::Stop);
        // From here running() is false: listenText() returns nothing, and an answer would be
        // rejected without being recorded.
        command1_->setEnabled(true);
        // Plus comes back between ordinary runs, so the learner can choose the first person for
        // the next one; a review keeps it hidden.
        plus_->setHidden(reviewing());
        command1_->setText(QStringLiteral("&Restart"));
        text2_->clear();
        text1_->clear();
        text3_->clear();
        label3_->clear();
        command1_->setFocus();
        const QString note = takeSolutionNote();
        setResultStatus(meaning, record_.result(sentences) + note, record_.fullResult(sentences) + note);
    });
}

// Shows the stored answer. The first look at a sentence not yet missed counts as a miss, and a
// right answer after it is recorded with sentenceMissed_ set. Further looks, or a look after a
// wrong answer, record nothing more.
void B09d4::solutionClicked()
{
    // For the record the learner did not know the sentence: a miss, so that
    // it comes back in review. The sentence is neither skipped nor marked.
    if (running() && !sentenceMissed_ && !solutionShown_) {
        solutionShown_ = true;
        record_.peeked(runEntry(), prompts().value(state_.itemIndex));
        recordAnswer(false);
        sentenceMissed_ = true;
    }
    program().feedback().message(this, solutionPrefix() + answers().value(state_.itemIndex),
                                 program().shared().windowTitle, Feedback::Icon::Information);
    text1_->setFocus();
}

void B09d4::helpClicked()
{
    program().feedback().informativeMessage(this, drillHelpText(), drillHelpAdditions(),
                                            program().shared().windowTitle, Feedback::Icon::Information);
    text1_->setFocus();
}

// Sets the mode alone; startClicked() builds the first-person lists. The button is hidden during a
// run because prompts() and answers() follow plusMode at once, and the sentence on screen would no
// longer match its answer.
void B09d4::plusClicked()
{
    state_.plusMode = 1;
    image1_->show();
    label1_->hide();
    plus_->hide();
}

void B09d4::exitClicked()
{
    // The chooser is shown before this window closes, since by default a Qt application quits when
    // its last visible window is closed.
    program().showChooser();
    close();
}

void B09d4::exerciseClicked(int code)
{
    program().openExercise(this, code);
}

void B09d4::charClicked()
{
    // isHidden() tells whether the chart itself was hidden, whatever the state of the window
    // around it, so the button works as a plain toggle.
    label5_->setVisible(label5_->isHidden());
}

void B09d4::closeEvent(QCloseEvent* event)
{
    DrillWindow::closeEvent(event);
    // The state outlives the window, so the first-person mode is reset for the next opening. A
    // close that the base class refuses leaves the run, and thus its mode, as it is.
    if (event->isAccepted())
        state_.plusMode = 0;
}

} // namespace brelo
