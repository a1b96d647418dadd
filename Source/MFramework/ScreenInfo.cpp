#include "MFramework/ScreenInfo.h"

#include <algorithm>
#include <cmath>

#include "Defines/QVPreferences.h"
#include "XCAF/XErrorHandler.h"

using Platform::DesktopWindow;
using Platform::XDesktop;

namespace
{

QRectF Rounded(const QRectF& rect)
{
    return QRectF(std::round(rect.x()), std::round(rect.y()), std::round(rect.width()), std::round(rect.height()));
}

double Area(const QRectF& rect)
{
    return rect.isEmpty() ? 0 : rect.width() * rect.height();
}

// Half-open, as a point on the shared edge of two screens belongs to the right or lower one.
bool ContainsPoint(const QRectF& frame, const QPointF& point)
{
    return point.x() >= frame.left() && point.x() < frame.left() + frame.width() && point.y() >= frame.top() &&
           point.y() < frame.top() + frame.height();
}

QString PointText(const QPointF& point)
{
    return QStringLiteral("{%1, %2}").arg(point.x()).arg(point.y());
}

// Left edges ascending; on equal left edges the higher screen (smaller sane top) first.
std::vector<ScreenInfo::Display> Sorted(std::vector<ScreenInfo::Display> screens)
{
    std::stable_sort(screens.begin(), screens.end(), [](const ScreenInfo::Display& a, const ScreenInfo::Display& b) {
        const QPointF pa = a.screen.frame.topLeft(), pb = b.screen.frame.topLeft();
        return pa.x() != pb.x() ? pa.x() < pb.x() : pa.y() < pb.y();
    });
    return screens;
}

std::optional<ScreenInfo::Display> FrontScreen(const std::vector<ScreenInfo::Display>& sorted)
{
    QRectF window;
    if (const auto application = ScreenInfo::FrontApplication())
        if (const auto front = ScreenInfo::FocusedOrMainWindow(application->processIdentifier))
            window = ScreenInfo::WindowFrame(*front);
    for (const ScreenInfo::Display& display : sorted)
        if (!window.isEmpty() && ScreenInfo::ScreenFrame(display).contains(window))
            return display;
    std::optional<ScreenInfo::Display> best;
    double bestArea = 0;
    for (const ScreenInfo::Display& display : sorted)
    {
        const double area = Area(ScreenInfo::ScreenFrame(display).intersected(window));
        if (!best || area > bestArea)
            best = display, bestArea = area;
    }
    if (bestArea < 1)
        return std::nullopt;
    return best;
}

std::optional<ScreenInfo::Display> FirstOtherThan(const std::vector<ScreenInfo::Display>& sorted,
                                                  std::initializer_list<std::optional<ScreenInfo::Display>> skip)
{
    for (const ScreenInfo::Display& display : sorted)
    {
        bool skipped = false;
        for (const auto& other : skip)
            skipped = skipped || (other && other->platformIndex == display.platformIndex);
        if (!skipped)
            return display;
    }
    return std::nullopt;
}

std::optional<ScreenInfo::Display> MouseScreen(const std::vector<ScreenInfo::Display>& sorted,
                                               const ScreenInfo::Display& zero)
{
    const auto mouse = ScreenInfo::MousePosition();
    if (mouse)
        for (const ScreenInfo::Display& display : sorted)
            if (ContainsPoint(ScreenInfo::ScreenFrame(display), *mouse))
                return display;
    QVLog("always", "Mouse position %@ is off all screens", mouse ? PointText(*mouse) : QStringLiteral("(unknown)"));
    return zero;
}

} // namespace

// ---- Screens

namespace
{
struct ScreenSnapshotState
{
    int depth = 0;
    std::optional<std::vector<ScreenInfo::Display>> screens;
};

// Main thread only.
ScreenSnapshotState& ScreenSnapshot()
{
    static ScreenSnapshotState state;
    return state;
}

std::vector<ScreenInfo::Display> ReadScreens()
{
    std::vector<ScreenInfo::Display> result;
    if (const auto screens = XDesktop::Current().Screens())
        for (size_t i = 0; i < screens->size(); ++i)
            result.push_back(ScreenInfo::Display{int(i), (*screens)[i]});
    return result;
}
} // namespace

ScreenInfo::ScopedScreenSnapshot::ScopedScreenSnapshot() : mOnMainThread(IsMainThread())
{
    if (mOnMainThread)
        ++ScreenSnapshot().depth;
}

ScreenInfo::ScopedScreenSnapshot::~ScopedScreenSnapshot()
{
    if (mOnMainThread && --ScreenSnapshot().depth == 0)
        ScreenSnapshot().screens.reset();
}

std::vector<ScreenInfo::Display> ScreenInfo::AllScreens()
{
    if (!IsMainThread() || ScreenSnapshot().depth == 0)
        return ReadScreens();
    ScreenSnapshotState& snapshot = ScreenSnapshot();
    if (!snapshot.screens)
        snapshot.screens = ReadScreens();
    return *snapshot.screens;
}

std::vector<ScreenInfo::Display> ScreenInfo::SortedScreens()
{
    return Sorted(AllScreens());
}

int ScreenInfo::ScreenCount()
{
    return int(AllScreens().size());
}

std::optional<ScreenInfo::Display> ScreenInfo::Screen(int64_t indexOrCode)
{
    const std::vector<Display> all = AllScreens();
    if (all.empty())
        return std::nullopt;
    if (indexOrCode == 0 || indexOrCode == kScreenMain)
        return all.front();
    const std::vector<Display> sorted = Sorted(all);
    const int64_t count = int64_t(sorted.size());
    if (indexOrCode >= 1 && indexOrCode <= count)
        return sorted[size_t(indexOrCode - 1)];
    if (indexOrCode <= -1 && indexOrCode >= -count)
        return sorted[size_t(count + indexOrCode)];
    const Display& zero = all.front();
    switch (indexOrCode)
    {
    case kScreenSecond:
        return FirstOtherThan(sorted, {zero});
    case kScreenThird:
        return FirstOtherThan(sorted, {zero, FirstOtherThan(sorted, {zero})});
    case kScreenInternal:
    case kScreenExternal:
        for (const Display& display : sorted)
            if (display.screen.builtIn == (indexOrCode == kScreenInternal))
                return display;
        return std::nullopt;
    case kScreenFront:
        return FrontScreen(sorted);
    case kScreenBack:
        return FirstOtherThan(sorted, {FrontScreen(sorted)});
    case kScreenBack2:
    {
        const auto front = FrontScreen(sorted);
        return FirstOtherThan(sorted, {front, FirstOtherThan(sorted, {front})});
    }
    case kScreenMouse:
        return MouseScreen(sorted, zero);
    default:
        return std::nullopt;
    }
}

int64_t ScreenInfo::ScreenIndex(const std::optional<Display>& display)
{
    if (!display)
        return kScreenNotFound;
    const std::vector<Display> sorted = SortedScreens();
    for (size_t i = 0; i < sorted.size(); ++i)
        if (sorted[i].platformIndex == display->platformIndex && sorted[i].screen == display->screen)
            return int64_t(i + 1);
    return kScreenNotFound;
}

uint32_t ScreenInfo::ScreenToCGDirectDisplayID(const Display& display)
{
    return uint32_t(display.platformIndex) + 1;
}

bool ScreenInfo::DirectDisplayIDIsMainScreen(uint32_t displayID)
{
    return displayID == 1 && ScreenCount() > 0;
}

std::optional<ScreenInfo::Display> ScreenInfo::ZeroScreen(const std::optional<Display>& fallback)
{
    const std::vector<Display> all = AllScreens();
    return all.empty() ? fallback : std::optional<Display>(all.front());
}

QRectF ScreenInfo::ZeroScreenFrame()
{
    const auto zero = ZeroScreen(std::nullopt);
    if (!zero)
        return QRectF(0, 0, 1920, 1080);
    // The zero screen's bottom-left corner is the origin of Cocoa coordinates.
    return QRectF(QPointF(0, 0), zero->screen.frame.size());
}

QRectF ScreenInfo::ScreenFrame(const Display& display)
{
    return Rounded(display.screen.frame);
}

QRectF ScreenInfo::ScreenFrame(int64_t indexOrCode)
{
    const auto display = Screen(indexOrCode);
    return display ? ScreenFrame(*display) : QRectF();
}

QRectF ScreenInfo::ScreenFrameVisible(const Display& display)
{
    const QRectF& visible = display.screen.visibleFrame;
    return Rounded(visible.isEmpty() ? display.screen.frame : visible);
}

QRectF ScreenInfo::ScreenFrameVisible(int64_t indexOrCode)
{
    const auto display = Screen(indexOrCode);
    return display ? ScreenFrameVisible(*display) : QRectF();
}

int ScreenInfo::MenuBarHeight()
{
    return 0;
}

std::optional<QPoint> ScreenInfo::MousePosition()
{
    const auto mouse = XDesktop::Current().MouseLocation();
    if (!mouse)
        return std::nullopt;
    return QPoint(int(std::floor(mouse->x())), int(std::floor(mouse->y())));
}

QRectF ScreenInfo::CocoaWindowFrameToSaneWindowFrame(const QRectF& rect)
{
    const QRectF zero = ZeroScreenFrame();
    return QRectF(rect.x(), zero.y() + zero.height() - (rect.y() + rect.height()), rect.width(), rect.height());
}

QRectF ScreenInfo::SaneWindowFrameToCocoaWindowFrame(const QRectF& rect)
{
    return CocoaWindowFrameToSaneWindowFrame(rect);
}

// ---- Windows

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

namespace
{
std::optional<std::vector<DesktopWindow>> GoodWindows(const QVResult<std::vector<DesktopWindow>>& windows,
                                                      qint64 processIdentifier)
{
    if (!windows)
        return std::nullopt;
    static const QStringList kGood = {QStringLiteral("AXStandardWindow"), QStringLiteral("AXDialog"),
                                      QStringLiteral("AXSystemDialog"), QStringLiteral("AXSheet")};
    std::vector<DesktopWindow> good;
    for (const DesktopWindow& window : *windows)
    {
        if (window.processIdentifier != processIdentifier)
            continue;
        if (window.subrole.isEmpty() || kGood.contains(window.subrole))
            good.push_back(window);
        else
            QVLog("ScreenInfo", "Ignoring window with Subrole %@", window.subrole);
    }
    return good;
}
} // namespace

std::optional<std::vector<DesktopWindow>> ScreenInfo::NewGoodWindowList(qint64 processIdentifier)
{
    return GoodWindows(XDesktop::Current().Windows(), processIdentifier);
}

std::optional<std::vector<DesktopWindow>>
ScreenInfo::NewGoodWindowList(qint64 processIdentifier,
                              const std::function<bool(const std::optional<QString>&)>& titleMatches)
{
    return GoodWindows(XDesktop::Current().Windows(
                           [&](qint64 process, const std::optional<QString>& title)
                           { return process == processIdentifier && titleMatches(title); }),
                       processIdentifier);
}

int ScreenInfo::WindowCount()
{
    const auto front = FrontApplication();
    if (!front)
        return 0;
    const auto list = NewGoodWindowList(front->processIdentifier);
    return list ? int(list->size()) : 0;
}

std::optional<DesktopWindow> ScreenInfo::Window(int64_t index)
{
    const auto front = FrontApplication();
    if (index == 0)
        return front ? FocusedOrMainWindow(front->processIdentifier) : std::nullopt;
    const auto list = front ? NewGoodWindowList(front->processIdentifier) : std::nullopt;
    if (!list)
    {
        QVLog("ScreenInfo", "Failed to find window list for index %ld", long(index));
        return std::nullopt;
    }
    const int64_t count = int64_t(list->size());
    if (index >= 1 && index <= count)
        return (*list)[size_t(index - 1)];
    if (index <= -1 && index >= -count)
        return (*list)[size_t(count + index)];
    QVLog("ScreenInfo", "Failed to find window with index %ld", long(index));
    return std::nullopt;
}

QRectF ScreenInfo::WindowFrame(const DesktopWindow& window)
{
    return Rounded(window.frame);
}

QRectF ScreenInfo::WindowFrame(int64_t index)
{
    const auto window = Window(index);
    return window ? WindowFrame(*window) : QRectF();
}

std::optional<QString> ScreenInfo::WindowTitle(const std::optional<DesktopWindow>& window)
{
    return window ? window->title : std::nullopt;
}

std::optional<QString> ScreenInfo::WindowTitle(int64_t index)
{
    return WindowTitle(Window(index));
}

// ---- Display modes

void ScreenInfo::ExcludeBogusModes(std::vector<ScreenResolutionData>& modes)
{
    double sum = 0;
    int count = 0;
    for (ScreenResolutionData& mode : modes)
    {
        if (mode.width() < 100 || mode.height() < 100)
            mode.usable = false;
        else
            sum += double(mode.width()) / double(mode.height()), ++count;
    }
    std::erase_if(modes, [](const ScreenResolutionData& mode) { return !mode.usable; });
    QVLog("ScreenInfo", "Resolutions %d, Total Aspect %f", count, sum);
    if (count < 5)
        return;
    int suspects = 0;
    for (ScreenResolutionData& mode : modes)
    {
        const double aspect = double(mode.width()) / double(mode.height());
        const double rest = (sum - aspect) / (count - 1);
        if (0.8 * aspect > rest || 0.8 * rest > aspect)
        {
            mode.suspect = true;
            ++suspects;
            QVLog("ScreenInfo", "Suspect Mode with aspect %f, rest %f, %@ %@", aspect, rest, mode.output(),
                  QString::number(mode.mode().id));
        }
    }
    if (suspects > 0 && 0.26 * count > suspects)
    {
        QVLog("ScreenInfo", "Delete %d Suspect Modes", suspects);
        std::erase_if(modes, [](const ScreenResolutionData& mode) { return mode.suspect; });
    }
}

std::optional<std::vector<ScreenResolutionData>> ScreenInfo::ScreenModes(const Display& display)
{
    // Read once per process. This desktop lists no duplicate low-resolution modes, so the
    // high-resolution choice changes nothing here.
    static const bool excludeBogus = QVPreferences::Get(QVPreferences::kExcludeBogusResolutionsID);
    const auto listed = XDesktop::Current().DisplayModes(display.platformIndex);
    if (!listed)
        return std::nullopt;
    std::vector<ScreenResolutionData> modes;
    for (const Platform::DesktopDisplayMode& mode : *listed)
        if (mode.usable)
            modes.push_back(ScreenResolutionData::screenResolutionDataWithDisplayMode(mode));
    std::stable_sort(modes.begin(), modes.end(),
                     [](const ScreenResolutionData& a, const ScreenResolutionData& b) { return a.compare(b) < 0; });
    if (excludeBogus)
        ExcludeBogusModes(modes);
    std::reverse(modes.begin(), modes.end());
    return modes;
}

QString ScreenInfo::ScreenResolution(const std::optional<Display>& display)
{
    if (!display)
        return QString();
    const auto mode = XDesktop::Current().CurrentDisplayMode(display->platformIndex);
    return mode ? ScreenResolutionData::screenResolutionDataWithDisplayMode(*mode).output() : QString();
}

QString ScreenInfo::ScreenResolution(int64_t indexOrCode)
{
    return ScreenResolution(Screen(indexOrCode));
}

QString ScreenInfo::ScreenResolutions(const std::optional<Display>& display)
{
    if (!display)
        return QString();
    const auto modes = ScreenModes(*display);
    if (!modes)
        return QString();
    QStringList texts;
    const ScreenResolutionData* last = nullptr;
    for (const ScreenResolutionData& mode : *modes)
    {
        if (last && last->compare(mode) == 0)
            continue;
        texts.append(mode.output());
        last = &mode;
    }
    return texts.join(QStringLiteral(", "));
}

QString ScreenInfo::ScreenResolutions(int64_t indexOrCode)
{
    return ScreenResolutions(Screen(indexOrCode));
}

std::optional<QString> ScreenInfo::SetScreenResolution(const std::optional<Display>& display, int64_t width,
                                                       int64_t height, int64_t pixelWidth, int64_t pixelHeight,
                                                       double refresh)
{
    if (!display)
        return QStringLiteral("screen was not found");
    const auto modes = ScreenModes(*display);
    if (!modes)
        return QStringLiteral("screen modes could not be read");
    const QString rate = ScreenResolutionData::RefreshText(refresh);
    auto matches = [](int64_t wanted, int64_t actual) { return wanted == 0 || wanted == actual; };
    for (const ScreenResolutionData& mode : *modes)
        if (matches(width, mode.width()) && matches(height, mode.height()) && matches(pixelWidth, mode.pixelwidth()) &&
            matches(pixelHeight, mode.pixelheight()) &&
            (rate == QLatin1String("0") || ScreenResolutionData::RefreshText(mode.refresh()) == rate))
        {
            const QVResult<void> set = XDesktop::Current().SetDisplayMode(display->platformIndex, mode.mode());
            if (set)
                return std::nullopt;
            QVLog("always", "Setting display mode %@ failed: %@", mode.output(), set.error());
            return QStringLiteral("setting display mode failed with error %1").arg(-1);
        }
    return QStringLiteral("matching display mode not found");
}

std::optional<std::vector<ScreenResolutionData>> ScreenInfo::GetScreenResolutionsForDisplay(int64_t index)
{
    const std::optional<Display> display = Screen(index);
    if (!display)
        return std::nullopt;
    std::optional<std::vector<ScreenResolutionData>> modes = ScreenModes(*display);
    if (modes)
        for (ScreenResolutionData& mode : *modes)
            mode.clearScreenMode();
    return modes;
}
