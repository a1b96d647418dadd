// quavrel: asks the running engine to trigger a macro, run action XML or open a macro for
// editing, and prints what the macro produced. See `quavrel --help`.
#include <memory>

#include <QCoreApplication>
#include <QStringList>

#include "CommandAppDelegate.h"
#include "Platform/Platform.h"

int main(int argc, char** argv)
{
    Platform::RecordMainThread();
    Platform::SetProcessRole(Platform::ProcessRole::Tool);
    // `quavrel … | head -c1`: the reader leaving early is no failure of ours.
    Platform::InstallBrokenPipeHandler();

    QStringList arguments;
    for (int index = 0; index < argc; ++index)
        arguments.append(DecodeCommandText(QByteArray(argv[index])));
    auto delegate = std::make_unique<CommandAppDelegate>(arguments);

    QCoreApplication application(argc, argv);
    Platform::RunOnMainThread([&delegate] { delegate->applicationDidFinishLaunching(); });
    application.exec();
    return 0;
}
