// quavrel-engine: the background engine.
//
//   quavrel-engine [--desktop=x11|none|simulated] [--login-item]
//   quavrel-engine --open-url URL      hands the URL to the running engine (or becomes it)
//   quavrel-engine --open-file PATH    hands a trigger file to the running engine (or becomes it)
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>
#include <QLocale>

#include "Engine/QVEngineAppDelegate.h"
#include "Engine/QVEngineBusService.h"
#include "Engine/QVEngineScripting.h"
#include "Engine/QVEngineURLScheme.h"
#include "Engine/QVInstallHooks.h"
#include "HIFramework/QVAppearancePalette.h"
#include "HIFramework/QVApplication.h"
#include "MFramework/ApplicationURLs.h"
#include "MFramework/QVAppDetails.h"
#include "Platform/CrashReports.h"
#include "Platform/Accessibility.h"
#include "Platform/AudioDevices.h"
#include "Platform/Desktop.h"
#include "Platform/DesktopNotifications.h"
#include "Platform/EngineEnvironment.h"
#include "Platform/InputDevices.h"
#include "Platform/MIDIInterface.h"
#include "Platform/NetworkLocation.h"
#include "Platform/PasswordStore.h"
#include "Platform/Platform.h"
#include "Platform/SoundPlayer.h"
#include "Platform/USBDevices.h"
#include "Platform/WirelessNetworks.h"
#include "Utility/Text/FontTextMeasurer.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVRegexExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{
struct Request
{
    QString method; // "OpenURL" or "OpenFile", empty for none
    QString argument;
};

// A trigger file given by path or as a file URL; the engine that opens it may run in another
// folder.
Request OpenFileRequest(const QString& argument)
{
    if (argument.startsWith(QLatin1String("file:")))
        return {QStringLiteral("OpenFile"), QUrl(argument).toLocalFile()};
    return {QStringLiteral("OpenFile"), QFileInfo(argument).absoluteFilePath()};
}

Request RequestFromArguments(const QStringList& arguments)
{
    for (int i = 1; i + 1 < arguments.size(); ++i)
    {
        const QString& argument = arguments[i + 1];
        // The desktop entry hands trigger files to the URL option as well, as paths or file URLs.
        if (arguments[i] == QLatin1String("--open-url"))
        {
            const QString trimmed = argument.trimmed();
            const bool path = !qvr::isMatchedByRegex(trimmed, QStringLiteral(R"(\A<?[A-Za-z][A-Za-z0-9+.-]*:)")) &&
                              QFileInfo::exists(trimmed);
            if (trimmed.startsWith(QLatin1String("file:")) || path)
                return OpenFileRequest(trimmed);
            return {QStringLiteral("OpenURL"), argument};
        }
        if (arguments[i] == QLatin1String("--open-file"))
            return OpenFileRequest(argument);
    }
    return {};
}

void RegisterEngineMethods()
{
    QVEngineBusService::AddMethod(QStringLiteral("Quit"), [](const QVariantMap&, const QVBusReply& reply) {
        QVLog("Quit", "Received Quit request");
        reply.Return(true);
        Platform::RunOnMainThread([] { QCoreApplication::quit(); });
    });
    QVEngineBusService::AddMethod(QStringLiteral("GetAppDetails"), [](const QVariantMap&, const QVBusReply& reply) {
        reply.Return(QVAppDetails::Encode(QVAppDetails::ReadProgram(ApplicationURLs::GetEngineBundlePath())));
    });
    QVEngineScripting::RegisterMethods();
}

// An engine started to open a URL or a trigger file, with no engine running, opens it itself
// once its macros have loaded; nobody waits for the answer, so failures go to standard error.
void OpenAtLaunch(const Request& request)
{
    const QVariantMap arguments{{kBusDirectKey, request.argument}};
    if (request.method == QLatin1String("OpenURL"))
    {
        const QVBusReply reply([](const QVariant&) {},
                               [](int number, const QString& text) {
                                   std::fprintf(stderr, "%d: %s\n", number, text.toUtf8().constData());
                               });
        QVEngineURLScheme::handleGetURL(arguments, reply);
    }
    else if (request.method == QLatin1String("OpenFile") && !QVEngineURLScheme::openFile(request.argument))
        std::fprintf(stderr, "%s is not a trigger file of a macro\n", request.argument.toUtf8().constData());
}
} // namespace

int main(int argc, char** argv)
{
    Platform::InstallCrashReporter("Quavrel Engine");
    Platform::TuneAllocator();
    Platform::RecordMainThread();
    Platform::SetProcessRole(Platform::ProcessRole::Engine);
    Platform::PrepareProcessEnvironment();

    // The interface runs where the desktop is: on the X display for x11, offscreen otherwise.
    QStringList commandLine;
    for (int i = 0; i < argc; ++i)
        commandLine << QString::fromLocal8Bit(argv[i]);
    const auto app = QVApplication::CreateGuiApplication(argc, argv, QVApplication::PlatformForDesktop(commandLine));
    QCoreApplication::setApplicationName(QStringLiteral("Quavrel Engine"));
    FontTextMeasurer::InstallIfPossible();
    QVAppearancePalette::Install();
    QCoreApplication::setApplicationVersion(QStringLiteral(QUAVREL_VERSION));
    InstallQuavrelHooks();

    // A damaged localisation table keeps the engine from starting.
    if (qvr::localized(QStringLiteral("kCheckLocalizedStrings")) != QLatin1String("GOOD"))
    {
        std::fprintf(stderr, "Localized.strings is corrupted.\n");
        Platform::ShowSystemNotice(QStringLiteral("Localized.strings is corrupted."), QString());
        return 0;
    }

    const QStringList arguments = QCoreApplication::arguments();
    const Request request = RequestFromArguments(arguments);
    if (!request.method.isEmpty() && QVEngineBusService::OtherEngineIsRunning())
    {
        const auto result = QVEngineBusService::Call(request.method, {{kBusDirectKey, request.argument}});
        if (!result)
        {
            std::fprintf(stderr, "%s\n", result.error().toUtf8().constData());
            return 1;
        }
        if (result->typeId() == QMetaType::Bool)
        {
            if (result->toBool())
                return 0;
            std::fprintf(stderr, "%s is not a trigger file of a macro\n", request.argument.toUtf8().constData());
            return 1;
        }
        const QString text = result->toString();
        if (!text.isEmpty())
            std::printf("%s\n", text.toUtf8().constData());
        return 0;
    }

    Platform::XDesktop::Install(Platform::XDesktop::Choose(arguments));
    Platform::Accessibility::InstallForCurrentDesktop();
    Platform::PasswordStore::Install(Platform::PasswordStore::Choose());
    QVLog("always", "Interface platform: %@", QVApplication::PlatformName());
    Platform::MIDIInterface::Install(Platform::MIDIInterface::Choose());
    Platform::SoundPlayer::Install(Platform::SoundPlayer::Choose());
    Platform::AudioDevices::Install(Platform::AudioDevices::Choose());
    Platform::NetworkLocation::Install(Platform::NetworkLocation::Choose());
    Platform::WirelessNetworks::Install(Platform::WirelessNetworks::Choose());
    Platform::USBDevices::Install(Platform::USBDevices::Choose());
    Platform::InputDevices::Install(Platform::InputDevices::Choose());

    QVEngineAppDelegate delegate;
    Platform::InstallTerminationSignals([](int signal) {
        QVLog("Quit", "Received signal %d", signal);
        QCoreApplication::quit();
    });

    RegisterEngineMethods();
    delegate.applicationWillFinishLaunching();
    delegate.handleOpenApplicationEvent(arguments);
    Platform::RunOnMainThread([&] {
        delegate.applicationDidFinishLaunching();
        if (!request.method.isEmpty())
            OpenAtLaunch(request);
        QVLog("always", "Quavrel Engine started (pid %lld)", static_cast<long long>(QCoreApplication::applicationPid()));
    });

    const int result = QCoreApplication::exec();
    QVEngineBusService::Stop();
    delegate.applicationWillTerminate();
    return result;
}
