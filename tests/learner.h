#pragma once
// A learner's program with its learning record in a folder of the test's
// own, for the tests of the record as the learner meets it.

#include "support.h"

#include "progress/learningrecord.h"

#include <QAction>
#include <QMenu>
#include <QSet>

namespace brelo::test {

struct Learner {
    // The record's clock: the system's, or the learner's own `now`, which
    // the test moves on (and every answer of playRun() by five seconds).
    enum class Clock { System, Own };

    explicit Learner(const QString& folder, std::uint64_t seed = 1, Clock clock = Clock::System,
                     qint64 start = 0)
        : run(seed, RecordPlace::inFolder(folder))
        , now(start)
    {
        if (clock == Clock::Own) {
            records().setClock([this] { return now; });
            // The learner's days may lie before the day the program was built.
            records().setBuiltAt(start - 365 * 24 * 3600 * 1000LL);
        }
        run.toChooser();
    }

    Program& program() { return run.program; }
    Alap* chooser() { return run.program.alap(); }
    RecordKeeper& records() { return run.program.records(); }
    B09d1* words() { return run.program.b09d1(); }
    B09d4* story() { return run.program.b09d4(); }
    wordform::WordFormState& state() { return run.program.wordFormState(); }

    void rememberProgress()
    {
        QVERIFY(chooser()->rememberItem()->isEnabled());
        chooser()->rememberItem()->trigger();
        QVERIFY(records().isOpen());
    }

    // The chooser's "&Progress" menu as it is when the learner opens it.
    QString reviewText(ItemKind kind)
    {
        Q_EMIT chooser()->progressMenu()->aboutToShow();
        return chooser()->reviewItem(kind)->text();
    }

    void answer(const QString& text)
    {
        auto* box = child<QLineEdit>(words(), "Text1");
        box->setText(text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    void answerRight() { answer(state().expectedAnswer); }
    bool running() { return words() && !child<QPushButton>(words(), "Command1")->isEnabled(); }

    // Plays the run of the open word-form drill to its end, each answer five
    // seconds after the one before; the first answer to each index in
    // `toMiss` is wrong. Returns the items met, by index and person, in the
    // order met.
    QList<RecordItem> playRun(const QSet<int>& toMiss = {})
    {
        QList<RecordItem> met;
        QSet<int> missed;
        const bool nouns = run.program.shared().exerciseCode != 5;
        for (int guard = 0; running() && guard < 1000; ++guard) {
            now += 5000;
            const int index = state().itemIndex;
            const RecordItem item{nouns ? ItemKind::Noun : ItemKind::Verb, index, nouns ? state().person : 0};
            if (!met.contains(item))
                met.append(item);
            if (toMiss.contains(index) && !missed.contains(index)) {
                missed.insert(index);
                answer(QStringLiteral("rossz"));
            }
            answerRight();
        }
        return met;
    }

    // With the record on, a whole run of exercise `code` from the chooser,
    // missing the items of `toMiss` once each, and back to the chooser.
    void playRecordedRun(int code, const QSet<int>& toMiss)
    {
        if (!records().remembering())
            rememberProgress();
        run.program.openExercise(chooser(), code);
        words()->startClicked();
        playRun(toMiss);
        words()->exitClicked();
    }

    Run run;
    qint64 now = 0;
};

} // namespace brelo::test
