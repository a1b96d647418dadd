// quavrel-editor: the editor, which loads and saves the macro file and launches the engine.
//
//   quavrel-editor [--desktop=x11|none|simulated]
#include <QCoreApplication>

#include "HIFramework/QVApplication.h"
#include "Platform/EngineEnvironment.h"
#include "Platform/Platform.h"
#include "Platform/SystemNotice.h"
#include "Utility/Text/QVBasicStringExtension.h"

int main(int argc, char** argv)
{
    Platform::TuneAllocator();
    Platform::RecordMainThread();
    Platform::SetProcessRole(Platform::ProcessRole::Editor);
    Platform::PrepareProcessEnvironment();

    QStringList commandLine;
    for (int i = 0; i < argc; ++i)
        commandLine << QString::fromLocal8Bit(argv[i]);
    const auto app = QVApplication::CreateGuiApplication(argc, argv, QVApplication::PlatformForDesktop(commandLine));
    QCoreApplication::setApplicationName(QStringLiteral("Quavrel Editor"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUAVREL_VERSION));
    if (qvr::localized(QStringLiteral("kCheckLocalizedStrings")) != QLatin1String("GOOD"))
    {
        Platform::ShowSystemNotice(QStringLiteral("Localized.strings is corrupted."), QString());
        return 0;
    }
    return QCoreApplication::exec();
}
