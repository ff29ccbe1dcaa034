#pragma once

#include "progress/learningrecord.h"

#include <QtPlugin>

#include <memory>

class QWidget;

namespace brelo {

struct ProgressHistory;

// The part of the program that stores the learning record and shows its
// history. It needs the SQL and chart libraries, which the drills do not, so
// it is a module of its own, loaded when the learner first wants a record:
// starting the program never waits for it.
class ProgressModule {
public:
    virtual ~ProgressModule() = default;

    // The record kept in `file`, not yet opened.
    virtual std::unique_ptr<LearningRecord> createRecord(const QString& file) = 0;
    // A new top-level window showing `history`; it deletes itself when
    // closed.
    virtual QWidget* createHistoryWindow(const ProgressHistory& history) = 0;
};

// The module, loaded once from beside the program (lib/brelo, or
// ../lib/brelo, next to the program's folder); null when it cannot be found
// or loaded, with `why` saying what went wrong.
ProgressModule* progressModule(QString* why);

} // namespace brelo

#define BreloProgressModule_iid "org.example.brelo.ProgressModule/1"
Q_DECLARE_INTERFACE(brelo::ProgressModule, BreloProgressModule_iid)
