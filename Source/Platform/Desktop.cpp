#include "Platform/Desktop.h"

#include <limits>

#include <csignal>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include "Platform/DesktopEntries.h"
#include "Platform/EngineEnvironment.h"

#include "Platform/Pasteboard.h"
#include "Platform/Platform.h"
#include "Platform/Processes.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "Platform/GlobalInputStream.h"
#include "Platform/HotKeyRegistrar.h"
#include "Platform/InputEventSink.h"
#include "Platform/KeyboardLayout.h"
#include "Platform/X11/X11Desktop.h"
#include "Platform/X11/X11KeyboardLayout.h"

namespace Platform
{

namespace
{

class NoDesktop final : public XDesktop
{
public:
    QString Name() const override { return QStringLiteral("none"); }
    QVResult<std::vector<DesktopApplication>> RunningApplications() override
    {
        return QVFailure(DesktopNotAvailable(QStringLiteral("Listing running applications")));
    }
};

std::shared_ptr<XDesktop>& InstalledDesktop()
{
    static std::shared_ptr<XDesktop> desktop = std::make_shared<NoDesktop>();
    return desktop;
}

// The command lines of a desktop entry's Exec line for `items`, its field codes expanded.
QVResult<QList<QStringList>> DesktopEntryCommands(const QString& path, const QStringList& items)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QVFailure(QStringLiteral("Cannot read \"%1\"").arg(path));
    bool inEntry = false;
    QString exec, name;
    while (!file.atEnd())
    {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'['))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.startsWith(QLatin1String("Exec=")))
            exec = line.mid(5);
        else if (inEntry && line.startsWith(QLatin1String("Name=")))
            name = line.mid(5);
    }
    const QList<QStringList> commands = ExpandExec(exec, items, name, path);
    if (commands.isEmpty())
        return QVFailure(QStringLiteral("\"%1\" names no program to run").arg(path));
    return commands;
}

} // namespace

QString DesktopNotAvailable(const QString& operation)
{
    return operation + QStringLiteral(" is not available on this system");
}

QVResult<std::vector<DesktopScreen>> XDesktop::Screens()
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Listing screens")));
}

QVResult<std::vector<DesktopDisplayMode>> XDesktop::DisplayModes(int)
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Listing display modes")));
}

QVResult<DesktopDisplayMode> XDesktop::CurrentDisplayMode(int)
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Reading the display mode")));
}

QVResult<void> XDesktop::SetDisplayMode(int, const DesktopDisplayMode&)
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Setting the display mode")));
}

QVResult<std::vector<DesktopWindow>> XDesktop::Windows()
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Listing windows")));
}

QVResult<std::vector<DesktopWindow>> XDesktop::Windows(const WindowFilter& keep)
{
    auto windows = Windows();
    if (!windows)
        return windows;
    std::erase_if(*windows, [&](const DesktopWindow& window) { return !keep(window.processIdentifier, window.title); });
    for (DesktopWindow& window : *windows)
        window.focused = window.main = false;
    return windows;
}

QVResult<QPointF> XDesktop::MouseLocation()
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Reading the mouse location")));
}

QVResult<uint32_t> XDesktop::PressedMouseButtons()
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Reading the mouse buttons")));
}

QVResult<double> XDesktop::IdleTime()
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Reading the idle time")));
}

QVResult<bool> XDesktop::KeyboardGrabbedElsewhere()
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Reading the keyboard grab")));
}

QVResult<uint64_t> XDesktop::ModifierFlags()
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Reading the modifier keys")));
}

QVResult<std::bitset<128>> XDesktop::PressedKeys()
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Reading the pressed keys")));
}

QVResult<DesktopBitmap> XDesktop::Capture(const QRectF&, qint64, qint64)
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Screen capture")));
}

QVResult<bool> XDesktop::HasDesktopProgram()
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Reading the desktop")));
}

QVResult<void> XDesktop::SetRootPicture(const DesktopBitmap&, const QPointF&)
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Setting the desktop picture")));
}

QVResult<void> XDesktop::SetWindowOrigin(qint64, const QPointF&)
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Moving windows")));
}

QVResult<void> XDesktop::SetWindowSize(qint64, const QSizeF&)
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Resizing windows")));
}

QVResult<void> XDesktop::CloseWindow(qint64)
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Closing windows")));
}

QVResult<void> XDesktop::ZoomWindow(qint64)
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Zooming windows")));
}

QVResult<bool> XDesktop::IsWindowFullScreen(qint64)
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Reading full screen windows")));
}

QVResult<void> XDesktop::SetWindowFullScreen(qint64, bool)
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Full screen windows")));
}

QVResult<bool> XDesktop::IsWindowMinimized(qint64)
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Reading minimised windows")));
}

QVResult<void> XDesktop::SetWindowMinimized(qint64, bool)
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Minimising windows")));
}

QVResult<void> XDesktop::SetWindowOnAllDesktops(qint64, bool)
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Showing windows on every desktop")));
}

QVResult<void> XDesktop::MakeWindowMain(qint64)
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Selecting windows")));
}

QVResult<DesktopWindow> XDesktop::FrontWindow()
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Reading the front window")));
}

QVResult<std::vector<DesktopMenuItem>> XDesktop::MenuBar(qint64)
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Reading menus")));
}

QVResult<std::vector<DesktopControl>> XDesktop::Controls(qint64)
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Reading buttons")));
}

QVResult<bool> XDesktop::IsKeyDown(uint32_t)
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Reading the keyboard state")));
}

QVResult<void> XDesktop::Bell()
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("The system beep")));
}

QVResult<void> XDesktop::ForceScreenSaver(bool)
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("The screen saver")));
}

QVResult<bool> XDesktop::ForceDisplayPower(bool)
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Display sleep")));
}

namespace
{

void InstallKeyboardFor(XDesktop& desktop)
{
    std::shared_ptr<KeyboardLayout> layout;
    if (auto* x11 = dynamic_cast<X11Desktop*>(&desktop))
    {
        auto opened = X11KeyboardLayout::Open(x11->DisplayName());
        if (opened)
            layout = *opened;
        else
            Log("always", opened.error());
    }
    else if (desktop.Name() == QLatin1String("simulated"))
    {
        // The simulated world types on a U.S. keyboard.
        if (auto fixed = FixedKeyboardLayout::Compile(QStringLiteral("us")))
            layout = *fixed;
    }
    KeyboardLayout::Install(layout);
    HotKeyRegistrar::Install(HotKeyRegistrar::CreateFor(desktop));
    InputEventSink::Install(InputEventSink::CreateFor(desktop));
    GlobalInputStream::Install(GlobalInputStream::CreateFor(desktop));
}

} // namespace
QVResult<void> XDesktop::ActivateApplication(qint64, bool)
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Activating an application")));
}

QVResult<void> XDesktop::SetApplicationHidden(qint64, bool hidden)
{
    return QVFailure(DesktopNotAvailable(hidden ? QStringLiteral("Hiding an application") : QStringLiteral("Showing an application")));
}

QVResult<void> XDesktop::QuitApplication(qint64)
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Quitting an application")));
}

QVResult<void> XDesktop::TerminateApplication(qint64 processIdentifier, bool force)
{
    // A larger number is no process (a desktop may number applications that are not processes).
    if (processIdentifier < 1 || processIdentifier > std::numeric_limits<pid_t>::max())
        return QVFailure(QStringLiteral("No process %1").arg(processIdentifier));
    if (::kill(pid_t(processIdentifier), force ? SIGKILL : SIGTERM) != 0)
        return QVFailure(QStringLiteral("Cannot signal process %1: %2").arg(processIdentifier).arg(QString::fromLocal8Bit(strerror(errno))));
    return {};
}

bool XDesktop::IsProcessRunning(qint64 processIdentifier)
{
    return ProcessIsAlive(processIdentifier, ProcessOwner::ThisUser);
}

QVResult<void> XDesktop::LaunchApplication(const QString& path)
{
    return LaunchApplication(path, {});
}

QVResult<void> XDesktop::LaunchApplication(const QString& path, const QStringList& items)
{
    QList<QStringList> commands{QStringList{path} + items};
    if (path.endsWith(QLatin1String(".desktop")))
    {
        auto entry = DesktopEntryCommands(path, items);
        if (!entry)
            return QVFailure(entry.error());
        commands = *entry;
    }
    for (QStringList command : commands)
    {
        if (IsMainThread())
        {
            const QString program = command.takeFirst();
            if (const std::optional<QString> error = StartApplicationProcess(program, command))
                return QVFailure(QStringLiteral("Cannot launch \"%1\": %2").arg(path, *error));
            continue;
        }
        // Off the main thread no event loop collects a child when it ends: it starts detached.
        QProcess process;
        process.setProgram(command.takeFirst());
        process.setArguments(command);
        process.setProcessEnvironment(EngineEnvironment::ProcessEnvironment());
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        if (!process.startDetached())
            return QVFailure(QStringLiteral("Cannot launch \"%1\": %2").arg(path, process.errorString()));
    }
    return {};
}

void XDesktop::SetApplicationsChangedHandler(std::function<void()>)
{
}

bool XDesktop::SetDisplayChangedHandler(std::function<void(uint32_t)>)
{
    return false;
}

bool XDesktop::SetCurrentSpaceChangedHandler(std::function<void()>)
{
    return false;
}

XDesktop& XDesktop::Current()
{
    return *InstalledDesktop();
}

std::shared_ptr<XDesktop> XDesktop::CurrentShared()
{
    return InstalledDesktop();
}

void XDesktop::Install(std::shared_ptr<XDesktop> desktop)
{
    InstalledDesktop() = desktop ? std::move(desktop) : std::make_shared<NoDesktop>();
    // The clipboard, the keyboard and the hot keys belong to the same session as the desktop.
    XPasteboard::Install(XPasteboard::CreateFor(*InstalledDesktop()));
    InstallKeyboardFor(*InstalledDesktop());
}

std::shared_ptr<XDesktop> XDesktop::Create(const QString& name)
{
    if (name == QLatin1String("none"))
        return std::make_shared<NoDesktop>();
    if (name == QLatin1String("simulated"))
        return std::make_shared<SimulatedDesktop>();
    if (name == QLatin1String("x11"))
    {
        auto opened = X11Desktop::Open(QString());
        if (opened)
            return *opened;
        Log("always", opened.error());
        return std::make_shared<NoDesktop>();
    }
    return nullptr;
}

std::shared_ptr<XDesktop> XDesktop::Choose(const QStringList& arguments)
{
    const QString name = ChosenName(arguments);
    std::shared_ptr<XDesktop> desktop;
    if (!name.isEmpty())
    {
        desktop = Create(name);
        if (!desktop)
            Log("always", QStringLiteral("Unknown desktop \"%1\"; using none").arg(name));
    }
    else if (auto opened = X11Desktop::Open(QString()))
        desktop = *opened;
    if (!desktop)
        desktop = std::make_shared<NoDesktop>();
    Log("always", QStringLiteral("Desktop: %1").arg(desktop->Name()));
    return desktop;
}

QString XDesktop::ChosenName(const QStringList& arguments)
{
    const QString prefix = QStringLiteral("--desktop=");
    for (const QString& argument : arguments)
        if (argument.startsWith(prefix))
            return argument.mid(prefix.size());
    return qEnvironmentVariable("QUAVREL_DESKTOP");
}

} // namespace Platform
