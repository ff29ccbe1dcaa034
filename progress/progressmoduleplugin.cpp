// The module that stores the learning record and shows its history,
// loaded by the program when it is first needed (progress/progressmodule.h).

#include "progress/historywindow.h"
#include "progress/progressmodule.h"
#include "progress/sqlitelearningrecord.h"

#include <QObject>

namespace brelo {

class ProgressModulePlugin : public QObject, public ProgressModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID BreloProgressModule_iid)
    Q_INTERFACES(brelo::ProgressModule)
public:
    std::unique_ptr<LearningRecord> createRecord(const QString& file) override
    {
        return std::make_unique<SqliteLearningRecord>(file);
    }
    QWidget* createHistoryWindow(const ProgressHistory& history) override { return new HistoryWindow(history); }
};

} // namespace brelo

#include "progressmoduleplugin.moc"
