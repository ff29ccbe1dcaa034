#pragma once

#include "kit/formwindow.h"
#include "progress/learningrecord.h"

class QAction;
class QMenu;
class QPushButton;

namespace brelo {

class PictureButton;
class Program;

// The exercise chooser: one picture button per exercise, "&End", the
// "&Help" menu with "&About..." and the "&Progress" menu of the learning
// record.
class Alap : public FormWindow {
    Q_OBJECT
public:
    explicit Alap(Program& program);

    Program& program() const { return program_; }

    // Shows the background, centres the chooser and puts it on top.
    void load();

    // The exercise button that opens exercise `code` (1 to 6).
    PictureButton* exerciseButton(int code) const;
    QPushButton* endButton() const { return command1_; }
    QAction* aboutItem() const { return mnuabout_; }

    // The "&Progress" menu ("&Progress (12 due)" while items are due for
    // review): "&Remember my progress", "&Practise my mistakes"
    // with "&Nouns (N)" and "&Verbs (M)", "Re&view what is due" with
    // "&Nouns (N)", "&Verbs (M)" and "&Story (K)", "&Target recall" with
    // 80 % to 95 %, "&History..." and "&Forget my progress...".
    QMenu* progressMenu() const { return mnuProgress_; }
    QAction* rememberItem() const { return mnuRemember_; }
    QMenu* practiseMenu() const { return mnuPractise_; }
    QAction* practiseItem(ItemKind kind) const;
    QMenu* reviewMenu() const { return mnuReview_; }
    QAction* reviewItem(ItemKind kind) const;
    QMenu* targetMenu() const { return mnuTarget_; }
    // The choice of `percent` (80, 85, 90 or 95) in "&Target recall".
    QAction* targetItem(int percent) const;
    QAction* historyItem() const { return mnuHistory_; }
    QAction* forgetItem() const { return mnuForget_; }

    // "&About...": the splash window as a non-modal About box.
    void showAbout();

    // Heading that exercise 4 shows when opened from here.
    static QString exercise4Heading();

private:
    void buildProgressMenu();
    // Checks, enables and counts the items as the record stands.
    void updateProgressMenu();
    // The menu's title says how many items are due for review, so that
    // the learner sees it without opening the menu: "&Progress (12 due)".
    void showDueInTitle(int due);

    Program& program_;
    PictureButton* buttons_[6];
    QPushButton* command1_;
    QAction* mnuabout_;
    QMenu* mnuProgress_;
    QAction* mnuRemember_;
    QMenu* mnuPractise_;
    QAction* mnuPractiseNouns_;
    QAction* mnuPractiseVerbs_;
    QMenu* mnuReview_;
    QAction* mnuReviewNouns_;
    QAction* mnuReviewVerbs_;
    QAction* mnuReviewStory_;
    QMenu* mnuTarget_;
    QList<QAction*> mnuTargets_; // 80, 85, 90 and 95 %
    QAction* mnuHistory_;
    QAction* mnuForget_;
};

} // namespace brelo
