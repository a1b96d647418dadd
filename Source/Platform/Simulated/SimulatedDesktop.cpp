#include "Platform/Simulated/SimulatedDesktop.h"

#include <algorithm>

namespace Platform
{

QVResult<std::vector<DesktopApplication>> SimulatedDesktop::RunningApplications()
{
    std::lock_guard lock(mMutex);
    return mApplications;
}

qint64 SimulatedDesktop::Launch(DesktopApplication application)
{
    qint64 pid = 0;
    {
        std::lock_guard lock(mMutex);
        if (application.processIdentifier == 0)
            application.processIdentifier = mNextProcessIdentifier++;
        pid = application.processIdentifier;
        Log(QStringLiteral("launch %1 (%2)").arg(application.name).arg(pid));
        mApplications.push_back(std::move(application));
    }
    Changed();
    return pid;
}

DesktopApplication* SimulatedDesktop::Find(qint64 processIdentifier)
{
    auto it = std::find_if(mApplications.begin(), mApplications.end(),
                           [&](const DesktopApplication& a) { return a.processIdentifier == processIdentifier; });
    return it == mApplications.end() ? nullptr : &*it;
}

// Outside the lock: the handler reads the desktop.
void SimulatedDesktop::Changed()
{
    std::function<void()> changed;
    {
        std::lock_guard lock(mMutex);
        changed = mChanged;
    }
    if (changed)
        changed();
}

void SimulatedDesktop::SetApplicationsChangedHandler(std::function<void()> handler)
{
    std::lock_guard lock(mMutex);
    mChanged = std::move(handler);
}

bool SimulatedDesktop::SetDisplayChangedHandler(std::function<void(uint32_t)> handler)
{
    std::lock_guard lock(mMutex);
    mDisplayChanged = std::move(handler);
    return true;
}

bool SimulatedDesktop::SetCurrentSpaceChangedHandler(std::function<void()> handler)
{
    std::lock_guard lock(mMutex);
    mSpaceChanged = std::move(handler);
    return true;
}

void SimulatedDesktop::ChangeDisplayLayout(uint32_t flags)
{
    std::function<void(uint32_t)> handler;
    {
        std::lock_guard lock(mMutex);
        handler = mDisplayChanged;
        Log(QStringLiteral("display layout changed %1").arg(flags, 0, 16));
    }
    if (handler)
        handler(flags);
}

void SimulatedDesktop::ChangeCurrentSpace()
{
    std::function<void()> handler;
    {
        std::lock_guard lock(mMutex);
        handler = mSpaceChanged;
        Log(QStringLiteral("current space changed"));
    }
    if (handler)
        handler();
}

QVResult<void> SimulatedDesktop::ActivateApplication(qint64 processIdentifier, bool allWindows)
{
    {
        std::lock_guard lock(mMutex);
        DesktopApplication* application = Find(processIdentifier);
        if (!application)
            return QVFailure(QStringLiteral("No process %1").arg(processIdentifier));
        if (std::find(mIgnoresActivation.begin(), mIgnoresActivation.end(), processIdentifier) !=
            mIgnoresActivation.end())
        {
            Log(QStringLiteral("ignore activate %1 (%2)").arg(application->name).arg(processIdentifier));
            return {};
        }
        application->hidden = false;
        Log(QStringLiteral("activate %1 (%2)%3").arg(application->name).arg(processIdentifier).arg(allWindows ? QStringLiteral(" all windows") : QString()));
    }
    BringToFront(processIdentifier);
    return {};
}

QVResult<void> SimulatedDesktop::SetApplicationHidden(qint64 processIdentifier, bool hidden)
{
    qint64 nextFront = 0;
    {
        std::lock_guard lock(mMutex);
        DesktopApplication* application = Find(processIdentifier);
        if (!application)
            return QVFailure(QStringLiteral("No process %1").arg(processIdentifier));
        application->hidden = hidden;
        Log(QStringLiteral("%1 %2 (%3)").arg(hidden ? QStringLiteral("hide") : QStringLiteral("unhide"), application->name).arg(processIdentifier));
        // Hiding the front application hands the front to the next visible one.
        if (hidden && mApplications.front().processIdentifier == processIdentifier)
            for (const DesktopApplication& other : mApplications)
                if (!other.hidden && !other.background)
                {
                    nextFront = other.processIdentifier;
                    break;
                }
    }
    if (nextFront)
        BringToFront(nextFront);
    return {};
}

void SimulatedDesktop::SetIgnoresActivation(qint64 processIdentifier)
{
    std::lock_guard lock(mMutex);
    mIgnoresActivation.push_back(processIdentifier);
}

void SimulatedDesktop::SetIgnoresQuitRequests(qint64 processIdentifier)
{
    std::lock_guard lock(mMutex);
    mIgnoresQuit.push_back(processIdentifier);
}

QVResult<void> SimulatedDesktop::QuitApplication(qint64 processIdentifier)
{
    {
        std::lock_guard lock(mMutex);
        if (std::find(mIgnoresQuit.begin(), mIgnoresQuit.end(), processIdentifier) != mIgnoresQuit.end())
        {
            if (DesktopApplication* application = Find(processIdentifier))
            {
                Log(QStringLiteral("ignore quit %1 (%2)").arg(application->name).arg(processIdentifier));
                return {};
            }
        }
    }
    if (!Quit(processIdentifier))
        return QVFailure(QStringLiteral("No process %1").arg(processIdentifier));
    return {};
}

QVResult<void> SimulatedDesktop::TerminateApplication(qint64 processIdentifier, bool force)
{
    {
        std::lock_guard lock(mMutex);
        if (!Find(processIdentifier))
            return QVFailure(QStringLiteral("No process %1").arg(processIdentifier));
        Log(QStringLiteral("%1 (%2)").arg(force ? QStringLiteral("force terminate") : QStringLiteral("terminate")).arg(processIdentifier));
    }
    Quit(processIdentifier);
    return {};
}

bool SimulatedDesktop::IsProcessRunning(qint64 processIdentifier)
{
    std::lock_guard lock(mMutex);
    return Find(processIdentifier) != nullptr;
}

QVResult<void> SimulatedDesktop::LaunchApplication(const QString& path)
{
    DesktopApplication application;
    application.path = path;
    application.name = path.section(u'/', -1);
    LaunchInFront(std::move(application));
    return {};
}

QVResult<void> SimulatedDesktop::LaunchApplication(const QString& path, const QStringList& items)
{
    qint64 running = 0;
    {
        std::lock_guard lock(mMutex);
        for (const DesktopApplication& application : mApplications)
            if (application.path == path)
                running = application.processIdentifier;
        Log(QStringLiteral("open %1 with %2").arg(items.join(u' '), path.section(u'/', -1)));
    }
    if (running)
    {
        BringToFront(running);
        return {};
    }
    return LaunchApplication(path);
}

qint64 SimulatedDesktop::LaunchInFront(DesktopApplication application)
{
    const qint64 pid = Launch(std::move(application));
    BringToFront(pid);
    return pid;
}

bool SimulatedDesktop::Quit(qint64 processIdentifier)
{
    {
        std::lock_guard lock(mMutex);
        auto it = std::find_if(mApplications.begin(), mApplications.end(),
                               [&](const DesktopApplication& a) { return a.processIdentifier == processIdentifier; });
        if (it == mApplications.end())
            return false;
        Log(QStringLiteral("quit %1 (%2)").arg(it->name).arg(processIdentifier));
        mApplications.erase(it);
    }
    Changed();
    return true;
}

bool SimulatedDesktop::BringToFront(qint64 processIdentifier)
{
    {
        std::lock_guard lock(mMutex);
        auto it = std::find_if(mApplications.begin(), mApplications.end(),
                               [&](const DesktopApplication& a) { return a.processIdentifier == processIdentifier; });
        if (it == mApplications.end())
            return false;
        Log(QStringLiteral("front %1 (%2)").arg(it->name).arg(processIdentifier));
        std::rotate(mApplications.begin(), it, it + 1);
    }
    Changed();
    return true;
}

QVResult<std::vector<DesktopScreen>> SimulatedDesktop::Screens()
{
    std::lock_guard lock(mMutex);
    return mScreens;
}

QVResult<std::vector<DesktopWindow>> SimulatedDesktop::Windows()
{
    std::lock_guard lock(mMutex);
    return mWindows;
}

DesktopWindow* SimulatedDesktop::FindWindow(qint64 windowNumber)
{
    auto it = std::find_if(mWindows.begin(), mWindows.end(),
                           [&](const DesktopWindow& w) { return w.windowNumber == windowNumber; });
    return it == mWindows.end() ? nullptr : &*it;
}

namespace
{
QVFailure NoWindow(qint64 windowNumber)
{
    return QVFailure(QStringLiteral("No window %1").arg(windowNumber));
}
} // namespace

QVResult<void> SimulatedDesktop::SetWindowOrigin(qint64 windowNumber, const QPointF& origin)
{
    QVResult<void> result = [&]() -> QVResult<void>
    {
        std::lock_guard lock(mMutex);
        DesktopWindow* window = FindWindow(windowNumber);
        if (!window)
            return NoWindow(windowNumber);
        window->frame.moveTopLeft(origin);
        Log(QStringLiteral("move window %1 to %2,%3").arg(windowNumber).arg(origin.x()).arg(origin.y()));
        return {};
    }();
    if (result)
        WindowsChanged();
    return result;
}

QVResult<void> SimulatedDesktop::SetWindowSize(qint64 windowNumber, const QSizeF& size)
{
    QVResult<void> result = [&]() -> QVResult<void>
    {
        std::lock_guard lock(mMutex);
        DesktopWindow* window = FindWindow(windowNumber);
        if (!window)
            return NoWindow(windowNumber);
        window->frame.setSize(size);
        Log(QStringLiteral("resize window %1 to %2,%3").arg(windowNumber).arg(size.width()).arg(size.height()));
        return {};
    }();
    if (result)
        WindowsChanged();
    return result;
}

QVResult<void> SimulatedDesktop::CloseWindow(qint64 windowNumber)
{
    QVResult<void> result = [&]() -> QVResult<void>
    {
        std::lock_guard lock(mMutex);
        if (!FindWindow(windowNumber))
            return NoWindow(windowNumber);
        std::erase_if(mWindows, [&](const DesktopWindow& w) { return w.windowNumber == windowNumber; });
        Log(QStringLiteral("close window %1").arg(windowNumber));
        return {};
    }();
    if (result)
        WindowsChanged();
    return result;
}

QVResult<void> SimulatedDesktop::ZoomWindow(qint64 windowNumber)
{
    std::lock_guard lock(mMutex);
    DesktopWindow* window = FindWindow(windowNumber);
    if (!window)
        return NoWindow(windowNumber);
    if (auto it = mUnzoomedFrames.find(windowNumber); it != mUnzoomedFrames.end())
    {
        window->frame = it->second;
        mUnzoomedFrames.erase(it);
    }
    else if (!mScreens.empty())
    {
        mUnzoomedFrames[windowNumber] = window->frame;
        const DesktopScreen& screen = mScreens.front();
        window->frame = screen.visibleFrame.isEmpty() ? screen.frame : screen.visibleFrame;
    }
    Log(QStringLiteral("zoom window %1").arg(windowNumber));
    return {};
}

QVResult<bool> SimulatedDesktop::IsWindowFullScreen(qint64 windowNumber)
{
    std::lock_guard lock(mMutex);
    const DesktopWindow* window = FindWindow(windowNumber);
    if (!window)
        return NoWindow(windowNumber);
    return window->fullScreen;
}

QVResult<void> SimulatedDesktop::SetWindowFullScreen(qint64 windowNumber, bool fullScreen)
{
    std::lock_guard lock(mMutex);
    DesktopWindow* window = FindWindow(windowNumber);
    if (!window)
        return NoWindow(windowNumber);
    window->fullScreen = fullScreen;
    Log(QStringLiteral("full screen window %1 %2").arg(windowNumber).arg(fullScreen ? "on" : "off"));
    return {};
}

QVResult<bool> SimulatedDesktop::IsWindowMinimized(qint64 windowNumber)
{
    std::lock_guard lock(mMutex);
    if (!FindWindow(windowNumber))
        return NoWindow(windowNumber);
    return mMinimized[windowNumber];
}

QVResult<void> SimulatedDesktop::SetWindowMinimized(qint64 windowNumber, bool minimized)
{
    std::lock_guard lock(mMutex);
    DesktopWindow* window = FindWindow(windowNumber);
    if (!window)
        return NoWindow(windowNumber);
    mMinimized[windowNumber] = minimized;
    window->onScreen = !minimized;
    Log(QStringLiteral("%1 window %2").arg(minimized ? "minimise" : "restore").arg(windowNumber));
    return {};
}

QVResult<DesktopWindow> SimulatedDesktop::FrontWindow()
{
    std::lock_guard lock(mMutex);
    if (mApplications.empty())
        return QVFailure(QStringLiteral("No window has the keyboard"));
    const qint64 front = mApplications.front().processIdentifier;
    const DesktopWindow* first = nullptr;
    for (const DesktopWindow& window : mWindows)
        if (window.processIdentifier == front && window.onScreen)
        {
            if (window.focused)
                return window;
            if (!first)
                first = &window;
        }
    if (first)
        return *first;
    return QVFailure(QStringLiteral("No window has the keyboard"));
}

QVResult<void> SimulatedDesktop::MakeWindowMain(qint64 windowNumber)
{
    std::lock_guard lock(mMutex);
    auto it = std::find_if(mWindows.begin(), mWindows.end(),
                           [&](const DesktopWindow& w) { return w.windowNumber == windowNumber; });
    if (it == mWindows.end())
        return NoWindow(windowNumber);
    DesktopWindow selected = *it;
    mWindows.erase(it);
    for (DesktopWindow& other : mWindows)
        if (other.processIdentifier == selected.processIdentifier)
            other.main = other.focused = false;
    selected.main = selected.focused = true;
    mWindows.insert(mWindows.begin(), selected);
    Log(QStringLiteral("select window %1").arg(windowNumber));
    return {};
}

QVResult<QPointF> SimulatedDesktop::MouseLocation()
{
    std::lock_guard lock(mMutex);
    return mMouse;
}

bool SimulatedDesktop::HasAccessibilityPermission()
{
    std::lock_guard lock(mMutex);
    return mAccessibility;
}

bool SimulatedDesktop::HasScreenCapturePermission()
{
    std::lock_guard lock(mMutex);
    return mScreenCapture;
}

void SimulatedDesktop::SetScreens(std::vector<DesktopScreen> screens)
{
    std::lock_guard lock(mMutex);
    mScreens = std::move(screens);
    Log(QStringLiteral("screens %1").arg(mScreens.size()));
}

void SimulatedDesktop::SetDisplayModes(int screen, std::vector<DesktopDisplayMode> modes, int current)
{
    std::lock_guard lock(mMutex);
    for (size_t i = 0; i < modes.size(); ++i)
        modes[i].id = i + 1;
    mModes[screen] = ScreenModes{std::move(modes), current};
}

QVResult<std::vector<DesktopDisplayMode>> SimulatedDesktop::DisplayModes(int screen)
{
    std::lock_guard lock(mMutex);
    if (screen < 0 || size_t(screen) >= mScreens.size())
        return QVFailure(QStringLiteral("No screen %1").arg(screen));
    const auto found = mModes.find(screen);
    return found == mModes.end() ? std::vector<DesktopDisplayMode>() : found->second.modes;
}

QVResult<DesktopDisplayMode> SimulatedDesktop::CurrentDisplayMode(int screen)
{
    std::lock_guard lock(mMutex);
    const auto found = mModes.find(screen);
    if (found == mModes.end() || found->second.current < 0 ||
        size_t(found->second.current) >= found->second.modes.size())
        return QVFailure(QStringLiteral("Screen %1 has no current mode").arg(screen));
    return found->second.modes[size_t(found->second.current)];
}

QVResult<void> SimulatedDesktop::SetDisplayMode(int screen, const DesktopDisplayMode& mode)
{
    std::lock_guard lock(mMutex);
    const auto found = mModes.find(screen);
    if (found == mModes.end() || size_t(screen) >= mScreens.size())
        return QVFailure(QStringLiteral("Screen %1 has no modes").arg(screen));
    const auto& modes = found->second.modes;
    const auto it = std::find_if(modes.begin(), modes.end(), [&](const DesktopDisplayMode& m) { return m.id == mode.id; });
    if (it == modes.end())
        return QVFailure(QStringLiteral("Screen %1 has no mode %2").arg(screen).arg(mode.id));
    found->second.current = int(it - modes.begin());
    DesktopScreen& changed = mScreens[size_t(screen)];
    changed.frame.setSize(QSizeF(double(it->width), double(it->height)));
    changed.visibleFrame = QRectF();
    Log(QStringLiteral("screen %1 mode %2x%3").arg(screen).arg(it->width).arg(it->height));
    return {};
}

void SimulatedDesktop::SetWindows(std::vector<DesktopWindow> windows)
{
    {
        std::lock_guard lock(mMutex);
        for (DesktopWindow& window : windows)
            if (window.windowNumber == 0)
                window.windowNumber = mNextWindowNumber++;
        mWindows = std::move(windows);
        Log(QStringLiteral("windows %1").arg(mWindows.size()));
    }
    WindowsChanged();
}

int SimulatedDesktop::AddWindowsChangedHandler(std::function<void()> handler)
{
    std::lock_guard lock(mMutex);
    const int token = mNextWindowsChangedToken++;
    mWindowsChanged.emplace(token, std::move(handler));
    return token;
}

void SimulatedDesktop::RemoveWindowsChangedHandler(int token)
{
    std::lock_guard lock(mMutex);
    mWindowsChanged.erase(token);
}

void SimulatedDesktop::WindowsChanged()
{
    std::vector<int> tokens;
    {
        std::lock_guard lock(mMutex);
        for (const auto& entry : mWindowsChanged)
            tokens.push_back(entry.first);
    }
    // A handler may remove itself or others while it runs.
    for (const int token : tokens)
    {
        std::function<void()> handler;
        {
            std::lock_guard lock(mMutex);
            const auto it = mWindowsChanged.find(token);
            if (it == mWindowsChanged.end())
                continue;
            handler = it->second;
        }
        handler();
    }
}

QVResult<uint32_t> SimulatedDesktop::PressedMouseButtons()
{
    std::lock_guard lock(mMutex);
    return mButtons;
}

QVResult<double> SimulatedDesktop::IdleTime()
{
    std::lock_guard lock(mMutex);
    return mIdle;
}

QVResult<uint64_t> SimulatedDesktop::ModifierFlags()
{
    std::lock_guard lock(mMutex);
    return mModifierFlags;
}

QVResult<std::bitset<128>> SimulatedDesktop::PressedKeys()
{
    std::lock_guard lock(mMutex);
    return mPressedKeys;
}

void SimulatedDesktop::SetModifierFlags(uint64_t cocoaFlags)
{
    std::lock_guard lock(mMutex);
    mModifierFlags = cocoaFlags;
}

void SimulatedDesktop::SetKeyPressed(uint32_t virtualKeyCode, bool pressed)
{
    std::lock_guard lock(mMutex);
    if (virtualKeyCode < mPressedKeys.size())
        mPressedKeys.set(virtualKeyCode, pressed);
}

void SimulatedDesktop::SetPressedMouseButtons(uint32_t mask)
{
    std::lock_guard lock(mMutex);
    mButtons = mask;
}

void SimulatedDesktop::SetIdleTime(double seconds)
{
    std::lock_guard lock(mMutex);
    mIdle = seconds;
}

void SimulatedDesktop::SetMouseLocation(QPointF location)
{
    std::lock_guard lock(mMutex);
    mMouse = location;
}

void SimulatedDesktop::SetPermissions(bool accessibility, bool screenCapture)
{
    std::lock_guard lock(mMutex);
    mAccessibility = accessibility;
    mScreenCapture = screenCapture;
}

uint32_t SimulatedDesktop::BackgroundColour(int screenIndex, int x, int y)
{
    const uint32_t red = (0x40u * uint32_t(screenIndex + 1)) & 0xFF;
    return 0xFF000000u | (red << 16) | (uint32_t(y & 0xFF) << 8) | uint32_t(x & 0xFF);
}

uint32_t SimulatedDesktop::WindowColour(qint64 windowNumber)
{
    const uint32_t mixed = uint32_t(windowNumber) * 2654435761u;
    return 0xFF000000u | (mixed >> 8);
}

QVResult<DesktopBitmap> SimulatedDesktop::Capture(const QRectF& rect, qint64 windowNumber, qint64 belowWindow)
{
    std::lock_guard lock(mMutex);
    const QRect area = rect.toAlignedRect();
    if (area.width() <= 0 || area.height() <= 0 || area.width() > 32768 || area.height() > 32768)
        return QVFailure(QStringLiteral("Capture rectangle is empty or too large"));
    DesktopBitmap bitmap;
    bitmap.width = area.width();
    bitmap.height = area.height();
    bitmap.bgra = QByteArray(qsizetype(bitmap.width) * bitmap.height * 4, '\0');
    auto put = [&](int x, int y, uint32_t colour) {
        char* p = bitmap.bgra.data() + (qsizetype(y) * bitmap.width + x) * 4;
        p[0] = char(colour & 0xFF);
        p[1] = char((colour >> 8) & 0xFF);
        p[2] = char((colour >> 16) & 0xFF);
        p[3] = char((colour >> 24) & 0xFF);
    };
    auto fill = [&](const QRect& global, uint32_t colour) {
        const QRect clipped = global.intersected(area);
        for (int y = clipped.top(); y <= clipped.bottom(); ++y)
            for (int x = clipped.left(); x <= clipped.right(); ++x)
                put(x - area.left(), y - area.top(), colour);
    };

    if (windowNumber != 0)
    {
        auto it = std::find_if(mWindows.begin(), mWindows.end(),
                               [&](const DesktopWindow& w) { return w.windowNumber == windowNumber; });
        if (it == mWindows.end() || !it->onScreen)
            return QVFailure(QStringLiteral("No on-screen window %1").arg(windowNumber));
        fill(it->frame.toAlignedRect(), WindowColour(windowNumber));
        Log(QStringLiteral("capture window %1").arg(windowNumber));
        return bitmap;
    }

    for (size_t index = 0; index < mScreens.size(); ++index)
    {
        const QRect clipped = mScreens[index].frame.toAlignedRect().intersected(area);
        for (int y = clipped.top(); y <= clipped.bottom(); ++y)
            for (int x = clipped.left(); x <= clipped.right(); ++x)
                put(x - area.left(), y - area.top(), BackgroundColour(int(index), x, y));
    }
    // Back to front, leaving out `belowWindow` and everything in front of it.
    size_t first = 0;
    if (belowWindow != 0)
        for (size_t i = 0; i < mWindows.size(); ++i)
            if (mWindows[i].windowNumber == belowWindow)
                first = i + 1;
    for (size_t i = mWindows.size(); i > first; --i)
    {
        const DesktopWindow& window = mWindows[i - 1];
        if (window.onScreen)
            fill(window.frame.toAlignedRect(), WindowColour(window.windowNumber));
    }
    Log(QStringLiteral("capture %1,%2,%3,%4").arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height()));
    return bitmap;
}

void SimulatedDesktop::SetMenuBar(qint64 processIdentifier, std::vector<DesktopMenuItem> menus)
{
    std::lock_guard lock(mMutex);
    mMenuBars[processIdentifier] = std::move(menus);
}

void SimulatedDesktop::SetControls(qint64 windowNumber, std::vector<DesktopControl> controls)
{
    std::lock_guard lock(mMutex);
    mControls[windowNumber] = std::move(controls);
}

void SimulatedDesktop::SetKeysDown(std::vector<uint32_t> keyCodes)
{
    std::lock_guard lock(mMutex);
    mPressedKeys.reset();
    for (const uint32_t keyCode : keyCodes)
        if (keyCode < mPressedKeys.size())
            mPressedKeys.set(keyCode);
}

QVResult<std::vector<DesktopMenuItem>> SimulatedDesktop::MenuBar(qint64 processIdentifier)
{
    std::lock_guard lock(mMutex);
    if (!Find(processIdentifier))
        return QVFailure(QStringLiteral("No process %1").arg(processIdentifier));
    const auto found = mMenuBars.find(processIdentifier);
    return found == mMenuBars.end() ? std::vector<DesktopMenuItem>() : found->second;
}

QVResult<std::vector<DesktopControl>> SimulatedDesktop::Controls(qint64 windowNumber)
{
    std::lock_guard lock(mMutex);
    if (std::none_of(mWindows.begin(), mWindows.end(),
                     [&](const DesktopWindow& w) { return w.windowNumber == windowNumber; }))
        return QVFailure(QStringLiteral("No window %1").arg(windowNumber));
    const auto found = mControls.find(windowNumber);
    return found == mControls.end() ? std::vector<DesktopControl>() : found->second;
}

QVResult<bool> SimulatedDesktop::IsKeyDown(uint32_t keyCode)
{
    std::lock_guard lock(mMutex);
    return keyCode < mPressedKeys.size() && mPressedKeys.test(keyCode);
}

QVResult<void> SimulatedDesktop::Bell()
{
    std::lock_guard lock(mMutex);
    Log(QStringLiteral("Bell"));
    return {};
}

QVResult<void> SimulatedDesktop::ForceScreenSaver(bool activate)
{
    std::lock_guard lock(mMutex);
    Log(activate ? QStringLiteral("ScreenSaver Activate") : QStringLiteral("ScreenSaver Reset"));
    return {};
}

QVResult<bool> SimulatedDesktop::ForceDisplayPower(bool)
{
    return false;
}

std::vector<QString> SimulatedDesktop::EventLog() const
{
    std::lock_guard lock(mMutex);
    return mEventLog;
}

void SimulatedDesktop::Log(const QString& line)
{
    // The platform layer has no log categories of its own; the lines stay with the desktop
    // so that tests and the engine can read them.
    mEventLog.push_back(QStringLiteral("SimulatedDesktop: ") + line);
}

} // namespace Platform
