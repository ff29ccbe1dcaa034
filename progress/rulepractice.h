#pragma once

#include "progress/learningrecord.h"
#include "progress/reviewschedule.h"
#include "progress/rulemastery.h"

#include <QList>
#include <QString>
#include <QtGlobal>

// The draw of a run that practises one rule of the lesson. Widget-free;
// `now` is passed in, so nothing here reads a clock.
namespace brelo {

// The most items a run of rule practice asks.
inline constexpr int rulePracticeSize = 20;

// Up to `size` items that exercise `rule`: first those that ask for its
// weakest side (the front-vowel nouns of a learner who puts back endings
// everywhere), and of each side
//   1. those answered but never right at the first attempt of a run, the
//      longest missed first;
//   2. those due for review, the most overdue first;
//   3. those never answered, in the order of the lesson's tables;
//   4. the rest, the one falling due soonest first.
// Items of equal standing come in the order of the lesson's tables. The
// order within the run is the drill's.
QList<RecordItem> rulePracticeItems(int rule, const RuleMastery& mastery, const ReviewSchedule& schedule,
                                    qint64 now, int size = rulePracticeSize);

// A mastery in whole per cent, rounded down: a rule shows 95 % only once it
// is mastered, and never 100 %.
int masteryPercent(double mastery);

// A rule as the learner is shown it: its name as the status line has it
// ("Vowel harmony"), and where rules of two kinds share a name, whose it is
// ("No ending of nouns", "No ending of verbs").
QString shownRuleName(const RuleTable& rules, int rule);

// One item of "Practise a rule": "Vowel harmony (62 %)".
struct RuleChoice {
    int rule;
    QString text;
};

// The rules with attempts, the weakest first, at `now`.
QList<RuleChoice> rulePracticeChoices(const RuleMastery& mastery, qint64 now);

} // namespace brelo
