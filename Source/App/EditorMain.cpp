// quavrel-editor: the editor, which loads and saves the macro file and launches the engine. This
// is the editor's part that quavrel-editor loads (quavrel-editor-app.so) for every start that is
// not a link for the editor already running.
//
//   quavrel-editor [--desktop=x11|none|simulated]
//   quavrel-editor --open-url URL      hands the URL to the running editor (or becomes it); a
//                                      file: URL is a document to open
//   quavrel-editor --open-file PATH    hands a document to the running editor (or becomes it)
#include <cstdio>
#include <optional>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>
#include <QUrl>

#include "App/EditorButtonSearch.h"
#include "App/QVAppDelegate.h"
#include "App/QVEditorBusService.h"
#include "App/Scripting/QVEditorScripting.h"
#include "App/QVSearchProvider.h"
#include "App/QVEditorHooks.h"
#include "HIFramework/QVApplication.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "Platform/CrashReports.h"
#include "Platform/Accessibility.h"
#include "Platform/Desktop.h"
#include "Platform/EngineEnvironment.h"
#include "Platform/Platform.h"
#include "Platform/DesktopNotifications.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XStartMarks.h"

namespace
{
struct EditorRequest
{
    QString method = QStringLiteral("Activate");
    QString argument;
};

EditorRequest EditorRequestFromArguments(const QStringList& arguments)
{
    for (int i = 1; i + 1 < arguments.size(); ++i)
    {
        // The desktop entry hands documents over as file: URLs too.
        if (arguments[i] == QLatin1String("--open-url") && !arguments[i + 1].startsWith(QLatin1String("file:")))
            return {QStringLiteral("OpenURL"), arguments[i + 1]};
        if (arguments[i] == QLatin1String("--open-url"))
            return {QStringLiteral("OpenFile"), QUrl(arguments[i + 1]).toLocalFile()};
        if (arguments[i] == QLatin1String("--open-file"))
        {
            const QString& argument = arguments[i + 1];
            return {QStringLiteral("OpenFile"), argument.startsWith(QLatin1String("file:"))
                                                    ? QUrl(argument).toLocalFile()
                                                    : QFileInfo(argument).absoluteFilePath()};
        }
    }
    return {};
}

// A second editor hands its request to the first and ends.
int HandToRunningEditor(const EditorRequest& request)
{
    QVariantMap arguments;
    if (!request.argument.isEmpty())
        arguments.insert(kBusDirectKey, request.argument);
    const auto result = QVEditorBusService::Service().Call(request.method, arguments, 30000);
    if (!result)
    {
        std::fprintf(stderr, "%s\n", result.error().toUtf8().constData());
        return 1;
    }
    return 0;
}

void RegisterEditorMethods(QVAppDelegate& delegate)
{
    QVBusService& service = QVEditorBusService::Service();
    service.AddMethod(QStringLiteral("Activate"), [](const QVariantMap&, const QVBusReply& reply) {
        QVLog("display", "Activated by another start of the editor");
        reply.Return(true);
    });
    service.AddMethod(QStringLiteral("OpenFile"), [&delegate](const QVariantMap& arguments, const QVBusReply& reply) {
        reply.Return(delegate.openFile(arguments.value(kBusDirectKey).toString()));
    });
    // The link is the direct parameter; a missing one is the command's own error.
    const auto getURL = [&delegate](const QVariantMap& arguments, const QVBusReply& reply) {
        const QVariant direct = arguments.value(kBusDirectKey);
        std::optional<QString> url;
        if (direct.typeId() == QMetaType::QString)
            url = direct.toString();
        const QVResult<void> handled = delegate.handleGetURL(url);
        if (handled)
            reply.Return(true);
        else
            reply.Fail(-1, handled.error());
    };
    service.AddMethod(QStringLiteral("GetURL"), getURL);
    service.AddMethod(QStringLiteral("OpenURL"), getURL);
    // The File menu's New Editor Window: true once the window is made.
    service.AddMethod(QStringLiteral("NewWindow"), [](const QVariantMap&, const QVBusReply& reply) {
        reply.Return(MacrosWindowInterface::NewEditorWindow() != nullptr);
    });
    QVEditorScripting::Register(service);
    EditorButtonSearch::Register(service);
}
} // namespace

// A start that only hands a link or a document to the editor already running needs no window
// system: it asks the bus before the application with its windows is made (which costs most of
// such a start), on a connection of its own that goes with the plain application made for it.
// Returns the exit status when it handed the request over; none when this start is the editor.
std::optional<int> HandOverEarly(int argc, char** argv)
{
    QStringList commandLine;
    for (int i = 0; i < argc; ++i)
        commandLine << QString::fromLocal8Bit(argv[i]);
    // A plain start is the editor or activates it: it needs its windows either way.
    if (EditorRequestFromArguments(commandLine).method == QLatin1String("Activate"))
        return std::nullopt;
    std::optional<int> handed;
    {
        int count = argc;
        QCoreApplication plain(count, argv);
        const EditorRequest request = EditorRequestFromArguments(QCoreApplication::arguments());
        const QString name = QStringLiteral("quavrel-editor-hand-over");
        {
            QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
            if (bus.isConnected() && bus.interface()->isServiceRegistered(kEditorBusName).value())
            {
                QDBusMessage call = QDBusMessage::createMethodCall(kEditorBusName, kEditorBusPath, kEditorBusInterface,
                                                                   request.method);
                QVariantMap arguments;
                arguments.insert(kBusDirectKey, request.argument);
                call << arguments;
                const QDBusMessage answer = bus.call(call, QDBus::Block, 30000);
                if (answer.type() == QDBusMessage::ErrorMessage)
                {
                    std::fprintf(stderr, "%s\n", answer.errorMessage().toUtf8().constData());
                    handed = 1;
                }
                else
                    handed = 0;
            }
        }
        QDBusConnection::disconnectFromBus(name);
    }
    return handed;
}

// Run by quavrel-editor (EditorLauncherMain.cpp) in its own process, as that program's main.
extern "C" __attribute__((visibility("default"))) int QuavrelEditorMain(int argc, char** argv)
{
    // Logged once the preferences can say whether to.
    const uint64_t entered = XStartMarks::Now();
    Platform::InstallCrashReporter("Quavrel Editor");
    Platform::TuneAllocator();
    Platform::RecordMainThread();
    Platform::SetProcessRole(Platform::ProcessRole::Editor);
    Platform::PrepareProcessEnvironment(); // SHLVL goes here, before any thread starts
    if (const std::optional<int> handed = HandOverEarly(argc, argv))
        return *handed;

    QStringList commandLine;
    for (int i = 0; i < argc; ++i)
        commandLine << QString::fromLocal8Bit(argv[i]);
    const auto app = QVApplication::CreateGuiApplication(argc, argv, QVApplication::PlatformForDesktop(commandLine));
    QCoreApplication::setApplicationName(QStringLiteral("Quavrel Editor"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUAVREL_VERSION));
    InstallEditorHooks();
    XStartMarks::Mark("main", entered);

    if (qvr::localized(QStringLiteral("kCheckLocalizedStrings")) != QLatin1String("GOOD"))
    {
        Platform::ShowSystemNotice(QStringLiteral("Localized.strings is corrupted."), QString());
        return 0;
    }

    const QStringList arguments = QCoreApplication::arguments();
    const EditorRequest request = EditorRequestFromArguments(arguments);
    QVBusService& bus = QVEditorBusService::Service();
    if (bus.OtherOwnerIsRunning())
        return HandToRunningEditor(request);

    Platform::XDesktop::Install(Platform::XDesktop::Choose(arguments));
    // The editor reads other applications too (the Press Button editor's button search).
    Platform::Accessibility::InstallForCurrentDesktop();
    QVAppDelegate delegate;
    // The end of every responder chain: the menu commands reach the delegate.
    if (QVApplication* shared = QVApplication::shared())
        shared->setDelegate(&delegate);
    RegisterEditorMethods(delegate);
    const QVBusService::TakeResult taken = bus.TakeName(QVBusService::Replacement::OnlyWhenFree, [] {
        QVLog("always", "The editor lost its bus name; it quits");
        QCoreApplication::quit();
    });
    // Two editors started together: the later one hands over.
    if (taken == QVBusService::TakeResult::OwnedByAnother)
        return HandToRunningEditor(request);
    // On the editor's own name, so the desktop's search finds the macros.
    QVSearchProvider::Start();

    Platform::InstallTerminationSignals([](int signal) {
        QVLog("Quit", "Received signal %d", signal);
        QCoreApplication::quit();
    });

    try
    {
        delegate.applicationWillFinishLaunching();
        if (request.method == QLatin1String("OpenFile"))
            delegate.openFile(request.argument);
        // A link that started the editor waits for its window.
        if (request.method == QLatin1String("OpenURL"))
            if (const QVResult<void> handled = delegate.handleGetURL(request.argument); !handled)
                std::fprintf(stderr, "%s\n", handled.error().toUtf8().constData());
        Platform::RunOnMainThread([&delegate] {
            const QVResult<uint64_t> flags = Platform::XDesktop::Current().ModifierFlags();
            delegate.applicationDidFinishLaunching(flags ? *flags : 0);
            delegate.applicationDidBecomeActive();
            QVLog("always", "Quavrel Editor started (pid %lld)", static_cast<long long>(QCoreApplication::applicationPid()));
        });
        const int result = QCoreApplication::exec();
        bus.Stop();
        delegate.applicationWillTerminate();
        return result;
    }
    catch (const XException& exception)
    {
        exception.WarnUncaught("Main Application");
        throw;
    }
}
