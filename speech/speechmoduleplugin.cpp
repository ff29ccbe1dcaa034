// The module that speaks, loaded by the program when speech is first used
// (speech/speechmodule.h).

#include "speech/speakingengine.h"

#include <QObject>

namespace brelo {

class SpeechModulePlugin : public QObject, public SpeechModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID BreloSpeechModule_iid)
    Q_INTERFACES(brelo::SpeechModule)
public:
    std::unique_ptr<SpeechEngine> createEngine(const QString& folder,
                                               std::function<void(const SpeechFindings&)> changed,
                                               std::function<void(qint64)> started) override
    {
        return std::make_unique<speech::SpeakingEngine>(folder, std::move(changed), std::move(started));
    }
};

} // namespace brelo

#include "speechmoduleplugin.moc"
