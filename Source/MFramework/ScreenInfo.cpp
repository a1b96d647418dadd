#include "MFramework/ScreenInfo.h"

#include <algorithm>

#include "XCAF/XErrorHandler.h"

using Platform::DesktopWindow;
using Platform::XDesktop;

namespace
{

std::vector<ScreenInfo::Display> SortedScreens()
{
    std::vector<ScreenInfo::Display> sorted = ScreenInfo::AllScreens();
    std::stable_sort(sorted.begin(), sorted.end(), [](const ScreenInfo::Display& a, const ScreenInfo::Display& b) {
        const QPointF pa = a.screen.frame.topLeft(), pb = b.screen.frame.topLeft();
        return pa.x() != pb.x() ? pa.x() < pb.x() : pa.y() < pb.y();
    });
    return sorted;
}

// The screen holding most of `rect`.
std::optional<ScreenInfo::Display> ScreenForRect(const QRectF& rect)
{
    std::optional<ScreenInfo::Display> best;
    double bestArea = 0;
    for (const ScreenInfo::Display& display : SortedScreens())
    {
        const QRectF common = display.screen.frame.intersected(rect);
        const double area = common.width() * common.height();
        if (area > bestArea)
            bestArea = area, best = display;
    }
    return best;
}

std::optional<ScreenInfo::Display> FrontScreen()
{
    const auto application = ScreenInfo::FrontApplication();
    if (application)
        if (const auto window = ScreenInfo::FocusedOrMainWindow(application->processIdentifier))
            return ScreenForRect(window->frame);
    return std::nullopt;
}

std::optional<ScreenInfo::Display> NthOtherThan(const std::optional<ScreenInfo::Display>& skip, size_t n)
{
    for (const ScreenInfo::Display& display : SortedScreens())
        if (!skip || display.platformIndex != skip->platformIndex)
            if (n-- == 0)
                return display;
    return std::nullopt;
}

} // namespace

std::vector<ScreenInfo::Display> ScreenInfo::AllScreens()
{
    std::vector<Display> result;
    if (const auto screens = XDesktop::Current().Screens())
        for (size_t i = 0; i < screens->size(); ++i)
            result.push_back(Display{int(i), (*screens)[i]});
    return result;
}

std::optional<ScreenInfo::Display> ScreenInfo::Screen(int64_t indexOrCode)
{
    const std::vector<Display> sorted = SortedScreens();
    const int64_t count = int64_t(sorted.size());
    if (count == 0)
        return std::nullopt;
    if (indexOrCode == 0)
        return AllScreens().front();
    if (indexOrCode >= 1 && indexOrCode <= count)
        return sorted[size_t(indexOrCode - 1)];
    if (indexOrCode <= -1 && indexOrCode >= -count)
        return sorted[size_t(count + indexOrCode)];
    const std::optional<Display> main = AllScreens().front();
    switch (indexOrCode)
    {
    case kScreenSecond:
        return NthOtherThan(main, 0);
    case kScreenThird:
        return NthOtherThan(main, 1);
    case kScreenInternal:
    case kScreenExternal:
        for (const Display& display : sorted)
            if (display.screen.builtIn == (indexOrCode == kScreenInternal))
                return display;
        return std::nullopt;
    case kScreenFront:
        return FrontScreen();
    case kScreenBack:
        return NthOtherThan(FrontScreen(), 0);
    case kScreenBack2:
        return NthOtherThan(FrontScreen(), 1);
    case kScreenMouse:
        if (const auto mouse = XDesktop::Current().MouseLocation())
            for (const Display& display : sorted)
                if (display.screen.frame.contains(*mouse))
                    return display;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

int ScreenInfo::ScreenCount()
{
    return int(AllScreens().size());
}

int ScreenInfo::ScreenIndex(const Display& display)
{
    const std::vector<Display> sorted = SortedScreens();
    for (size_t i = 0; i < sorted.size(); ++i)
        if (sorted[i].platformIndex == display.platformIndex)
            return int(i + 1);
    return 0;
}

QRectF ScreenInfo::ScreenFrame(const Display& display)
{
    return display.screen.frame;
}

QRectF ScreenInfo::ZeroScreenFrame()
{
    const std::vector<Display> screens = AllScreens();
    if (screens.empty())
        return QRectF(0, 0, 1920, 1080);
    // The zero screen's bottom-left corner is the origin of the platform coordinates.
    return QRectF(QPointF(0, 0), screens.front().screen.frame.size());
}

std::optional<Platform::DesktopApplication> ScreenInfo::FrontApplication()
{
    const auto applications = XDesktop::Current().RunningApplications();
    if (!applications)
        return std::nullopt;
    for (const auto& application : *applications)
        if (!application.background)
            return application;
    return std::nullopt;
}

std::optional<DesktopWindow> ScreenInfo::FocusedOrMainWindow(qint64 processIdentifier)
{
    const auto windows = XDesktop::Current().Windows();
    if (!windows)
        return std::nullopt;
    for (const bool wantFocused : {true, false})
        for (const DesktopWindow& window : *windows)
            if (window.processIdentifier == processIdentifier && (wantFocused ? window.focused : window.main))
                return window;
    return std::nullopt;
}

std::optional<std::vector<DesktopWindow>> ScreenInfo::NewGoodWindowList(qint64 processIdentifier)
{
    const auto windows = XDesktop::Current().Windows();
    if (!windows)
        return std::nullopt;
    std::vector<DesktopWindow> good;
    for (const DesktopWindow& window : *windows)
    {
        if (window.processIdentifier != processIdentifier)
            continue;
        static const QStringList kGood = {QStringLiteral("AXStandardWindow"), QStringLiteral("AXDialog"),
                                          QStringLiteral("AXSystemDialog"), QStringLiteral("AXSheet")};
        if (window.subrole.isEmpty() || kGood.contains(window.subrole))
            good.push_back(window);
        else
            QVLog("always", "Ignoring window with Subrole %@", window.subrole);
    }
    return good;
}
