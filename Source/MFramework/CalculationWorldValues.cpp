#include "MFramework/CalculationWorldValues.h"

#include <bitset>

#include "MFramework/ScreenInfo.h"
#include "MFramework/ScreenRecording.h"
#include "Platform/Pasteboard.h"
#include "Platform/Platform.h"
#include "Platform/SystemInfo.h"
#include "XCAF/XErrorHandler.h"

namespace CalculationWorldValues
{

namespace
{

using Platform::XDesktop;

// Said once per function and process, so that a calculation polled in a loop does not fill the
// log.
void LogNotAvailable(SymSpecial function, const QString& what)
{
    static std::bitset<256> logged;
    if (logged.test(size_t(function)))
        return;
    logged.set(size_t(function));
    QVLog("always", "%@ is not available on this system", what);
}

template <typename T> bool Answers(const QVResult<T>& result, SymSpecial function)
{
    if (result)
        return true;
    LogNotAvailable(function, result.error().section(QStringLiteral(" is not available"), 0, 0));
    return false;
}

class DesktopWorld final : public CalculationWorld
{
public:
    std::optional<QRectF> ScreenFrame(int64_t screen, bool visible) override
    {
        if (!Answers(XDesktop::Current().Screens(), SymSpecial::SS_Screen))
            return std::nullopt;
        const auto display = ScreenInfo::Screen(screen);
        if (!display)
            return QRectF();
        return visible ? ScreenInfo::ScreenFrameVisible(*display) : ScreenInfo::ScreenFrame(*display);
    }

    std::optional<int64_t> ScreenIndex(int64_t screen) override
    {
        if (!Answers(XDesktop::Current().Screens(), SymSpecial::SS_Screenindex))
            return std::nullopt;
        const int64_t index = ScreenInfo::ScreenIndex(ScreenInfo::Screen(screen));
        return index == ScreenInfo::kScreenNotFound ? -1 : index;
    }

    std::optional<int64_t> ScreenCount() override
    {
        if (!Answers(XDesktop::Current().Screens(), SymSpecial::SS_Screencount))
            return std::nullopt;
        return ScreenInfo::ScreenCount();
    }

    std::optional<QRectF> WindowFrame(std::optional<int64_t> index) override
    {
        if (!Answers(XDesktop::Current().RunningApplications(), SymSpecial::SS_Window) ||
            !Answers(XDesktop::Current().Windows(), SymSpecial::SS_Window))
            return std::nullopt;
        if (index)
            return ScreenInfo::WindowFrame(*index);
        const auto front = ScreenInfo::FrontApplication();
        const auto window = front ? ScreenInfo::FocusedOrMainWindow(front->processIdentifier) : std::nullopt;
        return window ? ScreenInfo::WindowFrame(*window) : QRectF();
    }

    std::optional<uint32_t> PressedMouseButtons() override
    {
        const QVResult<uint32_t> buttons = XDesktop::Current().PressedMouseButtons();
        if (!Answers(buttons, SymSpecial::SS_Mousebutton))
            return std::nullopt;
        return *buttons;
    }

    std::optional<std::array<uint8_t, 3>> Pixel(int64_t x, int64_t y) override
    {
        XDesktop& desktop = XDesktop::Current();
        if (!ScreenRecording::Enabled(kScreenRecordingAsk))
        {
            // Read anyway, a pixel would be black or stale: the calculation fails instead.
            QVLog("always", "%@", QStringLiteral("Screen Recording is disabled"));
            return std::nullopt;
        }
        const QVResult<Platform::DesktopBitmap> bitmap =
            desktop.Capture(QRectF(double(x), double(y), 1, 1), 0, 0);
        if (!Answers(bitmap, SymSpecial::SS_Pixel) || bitmap->bgra.size() < 4)
            return std::nullopt;
        const auto* bgra = reinterpret_cast<const uint8_t*>(bitmap->bgra.constData());
        return std::array<uint8_t, 3>{bgra[2], bgra[1], bgra[0]};
    }
};

std::optional<double> Number(const std::optional<bool>& value)
{
    if (!value)
        return std::nullopt;
    return *value ? 1.0 : 0.0;
}

std::optional<double> Number(const std::optional<int64_t>& value)
{
    if (!value)
        return std::nullopt;
    return double(*value);
}

std::optional<double> SystemValue(SymSpecial function)
{
    using S = SymSpecial;
    Platform::SystemInfo& system = Platform::SystemInfo::Current();
    switch (function)
    {
    case S::SS_Idle:
        return system.IdleTime();
    case S::SS_Online:
        return Number(system.NetworkReachable());
    case S::SS_Battery:
        return Number(system.OnBattery());
    case S::SS_Processors:
        return Number(system.ProcessorCount());
    case S::SS_Memory:
        return system.PhysicalMemory();
    case S::SS_Uptime:
        return system.Uptime();
    case S::SS_Darkmode:
        return Number(system.DarkMode());
    case S::SS_Doubleclickinterval:
        return system.DoubleClickInterval();
    case S::SS_Keyrepeatdelay:
        return system.KeyRepeatDelay();
    case S::SS_Keyrepeatinterval:
        return system.KeyRepeatInterval();
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<double> Value(SymSpecial function)
{
    using S = SymSpecial;
    XDesktop& desktop = XDesktop::Current();
    std::optional<double> value;
    switch (function)
    {
    case S::SS_Mousex:
    case S::SS_Mousey:
    {
        if (!Answers(desktop.MouseLocation(), function))
            return std::nullopt;
        const auto mouse = ScreenInfo::MousePosition();
        if (mouse)
            value = function == S::SS_Mousex ? mouse->x() : mouse->y();
        break;
    }
    case S::SS_Screencount:
        if (!Answers(desktop.Screens(), function))
            return std::nullopt;
        return ScreenInfo::ScreenCount();
    case S::SS_Windowcount:
        if (!Answers(desktop.RunningApplications(), function) || !Answers(desktop.Windows(), function))
            return std::nullopt;
        return ScreenInfo::WindowCount();
    case S::SS_Menubarheight:
        if (!Answers(desktop.Screens(), function))
            return std::nullopt;
        return ScreenInfo::MenuBarHeight();
    case S::SS_Applications:
    {
        const auto applications = desktop.RunningApplications();
        if (!Answers(applications, function))
            return std::nullopt;
        int count = 0;
        for (const Platform::DesktopApplication& application : *applications)
            count += application.background ? 0 : 1;
        return count;
    }
    case S::SS_Clipboardseed:
        if (Platform::IsEditorBuild())
            return 0;
        return double(Platform::XPasteboard::Current().ChangeCount());
    case S::SS_Concealedpalettes:
        if (Platform::IsEditorBuild())
            return 0;
        break;
    case S::SS_Idle:
        value = SystemValue(function);
        if (!value)
            (void)Answers(desktop.IdleTime(), function);
        return value;
    default:
        value = SystemValue(function);
        break;
    }
    if (!value)
    {
        const std::optional<QStringView> name = [&]() -> std::optional<QStringView>
        {
#define QV_FUNCTION(text, member, form)                                                                      \
    if (function == S::member)                                                                               \
        return QStringView(u"" text);
#define QV_FUNCTION_ALIAS(text, member)
#include "Utility/Tokens/CalculationFunctions.def"
#undef QV_FUNCTION
#undef QV_FUNCTION_ALIAS
            return std::nullopt;
        }();
        LogNotAvailable(function, name ? name->toString() : QStringLiteral("This value"));
    }
    return value;
}

void Install()
{
    CalculationEngine::SetWorldValueHook(&Value);
    CalculationEngine::SetWorldHook(std::make_shared<DesktopWorld>());
}

} // namespace CalculationWorldValues
