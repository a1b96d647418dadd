#include <atomic>
#include <mutex>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "LogTestSupport.h"
#include "MFramework/ScreenInfo.h"
#include "Platform/Simulated/SimulatedDesktop.h"

using Platform::DesktopApplication;
using Platform::DesktopDisplayMode;
using Platform::DesktopScreen;
using Platform::DesktopWindow;
using Platform::SimulatedDesktop;
using Platform::XDesktop;

namespace ScreenInfoTests
{

bool Logged(const QString& line)
{
    for (const QString& logged : ScopedLogPreferences::Lines())
        if (logged.contains(line))
            return true;
    return false;
}

const QVariantMap kScreenInfoLogging{{QStringLiteral("Debug"), QStringLiteral("ScreenInfo")}};

class ScreenInfoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDesktop = std::make_shared<SimulatedDesktop>();
        XDesktop::Install(mDesktop);
    }
    void TearDown() override { XDesktop::Install(nullptr); }

    // The zero (menu-bar) screen is on the right; a second screen left of it.
    void SideBySide()
    {
        mDesktop->SetScreens({DesktopScreen{QRectF(0, 0, 1920, 1080), true, QRectF(0, 30, 1920, 1050)},
                              DesktopScreen{QRectF(-1280, 0, 1280, 1024), false}});
    }
    qint64 FrontApplicationWith(std::vector<DesktopWindow> windows)
    {
        const qint64 pid = mDesktop->LaunchInFront(DesktopApplication{0, "org.example.app", "/usr/bin/app", "App"});
        for (DesktopWindow& window : windows)
            window.processIdentifier = pid;
        mDesktop->SetWindows(std::move(windows));
        return pid;
    }
    static DesktopWindow Window(qint64 number, QRectF frame, bool focused = false, QString subrole = {})
    {
        DesktopWindow window;
        window.windowNumber = number;
        window.title = QStringLiteral("W%1").arg(number);
        window.frame = frame;
        window.focused = focused;
        window.subrole = subrole;
        return window;
    }
    static std::optional<int> Which(const std::optional<ScreenInfo::Display>& display)
    {
        return display ? std::optional<int>(display->platformIndex) : std::nullopt;
    }

    std::shared_ptr<SimulatedDesktop> mDesktop;
};

TEST_F(ScreenInfoTest, ScreenIndexTableSideBySideAndStacked)
{
    SideBySide();
    const std::pair<int64_t, std::optional<int>> sideBySide[] = {
        {1, 1}, {2, 0}, {0, 0}, {ScreenInfo::kScreenMain, 0}, {ScreenInfo::kScreenSecond, 1},
        {-1, 0}, {-2, 1}, {-3, std::nullopt}, {3, std::nullopt}, {ScreenInfo::kScreenInternal, 0},
        {ScreenInfo::kScreenExternal, 1}, {ScreenInfo::kScreenThird, std::nullopt}, {-9999, std::nullopt},
    };
    for (const auto& [index, expected] : sideBySide)
        EXPECT_EQ(Which(ScreenInfo::Screen(index)), expected) << index;
    EXPECT_EQ(ScreenInfo::ScreenIndex(ScreenInfo::Screen(0)), 2);
    EXPECT_EQ(ScreenInfo::ScreenIndex(std::nullopt), ScreenInfo::kScreenNotFound);

    // Stacked at one left edge: the upper screen comes first.
    mDesktop->SetScreens({DesktopScreen{QRectF(0, 0, 1920, 1080), true},
                          DesktopScreen{QRectF(0, -900, 1600, 900), false}});
    EXPECT_EQ(Which(ScreenInfo::Screen(1)), 1);
    EXPECT_EQ(Which(ScreenInfo::Screen(2)), 0);

    mDesktop->SetScreens({});
    EXPECT_FALSE(ScreenInfo::Screen(0));
    EXPECT_EQ(ScreenInfo::ScreenFrame(0), QRectF());
    EXPECT_EQ(ScreenInfo::ZeroScreenFrame(), QRectF(0, 0, 1920, 1080));
}

TEST_F(ScreenInfoTest, FrontBackAndMouseScreens)
{
    SideBySide();
    // 70% of the window lies on the zero screen (right of x = 0).
    FrontApplicationWith({Window(1, QRectF(-300, 100, 1000, 500), true)});
    EXPECT_EQ(Which(ScreenInfo::Screen(ScreenInfo::kScreenFront)), 0);
    EXPECT_EQ(Which(ScreenInfo::Screen(ScreenInfo::kScreenBack)), 1);
    EXPECT_EQ(Which(ScreenInfo::Screen(ScreenInfo::kScreenBack2)), std::nullopt);

    // Entirely off every screen: no front screen, and back is the first sorted screen.
    FrontApplicationWith({Window(2, QRectF(5000, 5000, 100, 100), true)});
    EXPECT_EQ(Which(ScreenInfo::Screen(ScreenInfo::kScreenFront)), std::nullopt);
    EXPECT_EQ(Which(ScreenInfo::Screen(ScreenInfo::kScreenBack)), 1);

    mDesktop->SetMouseLocation(QPointF(-10.7, 20));
    EXPECT_EQ(ScreenInfo::MousePosition(), QPoint(-11, 20));
    EXPECT_EQ(Which(ScreenInfo::Screen(ScreenInfo::kScreenMouse)), 1);
    // In a gap: the main screen, and a line.
    ScopedLogPreferences logging(kScreenInfoLogging);
    mDesktop->SetMouseLocation(QPointF(-100, 1050));
    EXPECT_EQ(Which(ScreenInfo::Screen(ScreenInfo::kScreenMouse)), 0);
    EXPECT_TRUE(Logged(QStringLiteral("Mouse position {-100, 1050} is off all screens")));
}

// A desktop that counts its readings of the screens, each a round trip on a real display.
class CountingDesktop : public XDesktop
{
public:
    QString Name() const override { return QStringLiteral("counting"); }
    QVResult<std::vector<Platform::DesktopApplication>> RunningApplications() override
    {
        return std::vector<Platform::DesktopApplication>();
    }
    QVResult<std::vector<DesktopScreen>> Screens() override
    {
        ++readings;
        std::lock_guard lock(mutex);
        return screens;
    }
    void SetScreens(std::vector<DesktopScreen> now)
    {
        std::lock_guard lock(mutex);
        screens = std::move(now);
    }
    std::atomic<int> readings{0};
    std::mutex mutex;
    std::vector<DesktopScreen> screens;
};

TEST(ScreenInfoSnapshot, OneReadingAnswersEveryQuestionUntilTheOutermostSnapshotEnds)
{
    auto desktop = std::make_shared<CountingDesktop>();
    XDesktop::Install(desktop);
    desktop->SetScreens({DesktopScreen{QRectF(0, 0, 1920, 1080), true, QRectF(0, 30, 1920, 1050)}});
    {
        ScreenInfo::ScopedScreenSnapshot snapshot;
        EXPECT_EQ(ScreenInfo::AllScreens().size(), 1u);
        EXPECT_EQ(ScreenInfo::ZeroScreenFrame(), QRectF(0, 0, 1920, 1080));
        EXPECT_TRUE(ScreenInfo::Screen(1));
        EXPECT_EQ(desktop->readings, 1);
        // A change meanwhile shows only after the snapshot, nested ones included.
        desktop->SetScreens({DesktopScreen{QRectF(0, 0, 1280, 800), true},
                             DesktopScreen{QRectF(1280, 0, 1024, 768), false}});
        {
            ScreenInfo::ScopedScreenSnapshot nested;
            EXPECT_EQ(ScreenInfo::ScreenCount(), 1);
        }
        EXPECT_EQ(ScreenInfo::ScreenCount(), 1);
        EXPECT_EQ(desktop->readings, 1);
        // Another thread reads for itself.
        size_t elsewhere = 0;
        std::thread([&] { elsewhere = ScreenInfo::AllScreens().size(); }).join();
        EXPECT_EQ(elsewhere, 2u);
        EXPECT_EQ(desktop->readings, 2);
    }
    EXPECT_EQ(ScreenInfo::ScreenCount(), 2);
    EXPECT_EQ(ScreenInfo::ZeroScreenFrame(), QRectF(0, 0, 1280, 800));
    EXPECT_EQ(desktop->readings, 4) << "without a snapshot every question reads";
    XDesktop::Install(nullptr);
}

TEST_F(ScreenInfoTest, FramesConversionAndRounding)
{
    mDesktop->SetScreens({DesktopScreen{QRectF(0, 0, 1920, 1080), true, QRectF(0, 27.5, 1920, 1052.5)}});
    EXPECT_EQ(ScreenInfo::ScreenFrame(ScreenInfo::kScreenMain), QRectF(0, 0, 1920, 1080));
    EXPECT_EQ(ScreenInfo::ScreenFrameVisible(0), QRectF(0, 28, 1920, 1053));
    EXPECT_EQ(ScreenInfo::CocoaWindowFrameToSaneWindowFrame(QRectF(0, 0, 10, 100)), QRectF(0, 980, 10, 100));
    EXPECT_EQ(ScreenInfo::SaneWindowFrameToCocoaWindowFrame(QRectF(0, 980, 10, 100)), QRectF(0, 0, 10, 100));
    EXPECT_EQ(ScreenInfo::WindowFrame(Window(1, QRectF(10.5, -10.5, 2.5, 3.4))), QRectF(11, -11, 3, 3));
}

TEST_F(ScreenInfoTest, WindowsOfTheFrontApplication)
{
    ScopedLogPreferences logging(kScreenInfoLogging);
    FrontApplicationWith({Window(1, QRectF(0, 0, 100, 100), true),
                          Window(2, QRectF(0, 0, 50, 50), false, QStringLiteral("AXFloatingWindow"))});
    EXPECT_EQ(ScreenInfo::WindowCount(), 1);
    EXPECT_TRUE(Logged(QStringLiteral("Ignoring window with Subrole AXFloatingWindow")));
    EXPECT_EQ(ScreenInfo::WindowFrame(1), ScreenInfo::WindowFrame(-1));
    EXPECT_EQ(ScreenInfo::WindowTitle(0), QStringLiteral("W1"));
    EXPECT_EQ(ScreenInfo::WindowFrame(2), QRectF());
    EXPECT_FALSE(ScreenInfo::WindowTitle(2));
    EXPECT_TRUE(Logged(QStringLiteral("Failed to find window with index 2")));

    mDesktop->Quit(mDesktop->RunningApplications()->front().processIdentifier);
    EXPECT_EQ(ScreenInfo::WindowCount(), 0);
    EXPECT_FALSE(ScreenInfo::Window(1));
    EXPECT_TRUE(Logged(QStringLiteral("Failed to find window list for index 1")));
}

TEST(ScreenResolutionData, TextFormAndOrder)
{
    auto data = [](qint64 w, qint64 h, double rate, bool usable = true) {
        return ScreenResolutionData::screenResolutionDataWithDisplayMode(
            DesktopDisplayMode{w, h, w * 2, h * 2, rate, usable, 0});
    };
    EXPECT_EQ(data(1920, 1080, 60).output(), QStringLiteral("1920,1080,3840,2160,60"));
    EXPECT_EQ(data(1920, 1080, 59.9451).output(), QStringLiteral("1920,1080,3840,2160,59.95"));
    EXPECT_LT(data(1280, 1024, 60).compare(data(1920, 1080, 30)), 0);
    EXPECT_LT(data(1920, 1080, 30).compare(data(1920, 1080, 60)), 0);
    // Rates equal to the hundredth: an unusable mode first, otherwise the same.
    EXPECT_EQ(data(1920, 1080, 60.001).compare(data(1920, 1080, 59.999)), 0);
    EXPECT_LT(data(1920, 1080, 60, false).compare(data(1920, 1080, 60)), 0);
}

TEST(ScreenResolutionData, BogusAndSuspectModes)
{
    auto modes = [](std::vector<std::pair<qint64, qint64>> sizes) {
        std::vector<ScreenResolutionData> list;
        for (const auto& [w, h] : sizes)
            list.push_back(ScreenResolutionData::screenResolutionDataWithDisplayMode(
                DesktopDisplayMode{w, h, w, h, 60, true, 0}));
        return list;
    };
    auto widths = [](const std::vector<ScreenResolutionData>& list) {
        std::vector<qint64> result;
        for (const auto& mode : list)
            result.push_back(mode.width());
        return result;
    };
    // One 32:9 mode among 16:9 ones: one suspect of six (< 26%) is deleted; the tiny mode goes.
    auto six = modes({{50, 50}, {1280, 720}, {1600, 900}, {1920, 1080}, {2560, 1440}, {3840, 2160}, {3840, 1080}});
    ScreenInfo::ExcludeBogusModes(six);
    EXPECT_EQ(widths(six), (std::vector<qint64>{1280, 1600, 1920, 2560, 3840}));
    // Four modes: nothing is marked.
    auto four = modes({{1280, 720}, {1600, 900}, {1920, 1080}, {3840, 1080}});
    ScreenInfo::ExcludeBogusModes(four);
    EXPECT_EQ(four.size(), 4u);
    EXPECT_FALSE(four.back().suspect);
}

TEST_F(ScreenInfoTest, ListingAndSwitchingModes)
{
    mDesktop->SetDisplayModes(0,
                              {DesktopDisplayMode{1280, 720, 1280, 720, 60, true, 0},
                               DesktopDisplayMode{1920, 1080, 1920, 1080, 60.001, true, 0},
                               DesktopDisplayMode{1920, 1080, 1920, 1080, 59.999, true, 0},
                               DesktopDisplayMode{1920, 1080, 1920, 1080, 30, true, 0},
                               DesktopDisplayMode{800, 600, 800, 600, 60, false, 0}},
                              0);
    // Largest first; the mode offered twice with one rounded rate is listed once.
    EXPECT_EQ(ScreenInfo::ScreenResolutions(0),
              QStringLiteral("1920,1080,1920,1080,60, 1920,1080,1920,1080,30, 1280,720,1280,720,60"));
    EXPECT_EQ(ScreenInfo::ScreenResolution(0), QStringLiteral("1280,720,1280,720,60"));

    EXPECT_EQ(ScreenInfo::SetScreenResolution(ScreenInfo::Screen(0), 0, 0, 0, 0, 0), std::nullopt);
    EXPECT_EQ(ScreenInfo::ScreenResolution(0), QStringLiteral("1920,1080,1920,1080,60"));
    EXPECT_EQ(ScreenInfo::SetScreenResolution(ScreenInfo::Screen(0), 1920, 0, 0, 0, 30), std::nullopt);
    EXPECT_EQ(ScreenInfo::ScreenResolution(0), QStringLiteral("1920,1080,1920,1080,30"));

    EXPECT_EQ(ScreenInfo::SetScreenResolution(ScreenInfo::Screen(0), 1024, 0, 0, 0, 0),
              QStringLiteral("matching display mode not found"));
    EXPECT_EQ(ScreenInfo::SetScreenResolution(std::nullopt, 0, 0, 0, 0, 0), QStringLiteral("screen was not found"));
    XDesktop::Install(nullptr);
    EXPECT_EQ(ScreenInfo::SetScreenResolution(ScreenInfo::Display{}, 0, 0, 0, 0, 0),
              QStringLiteral("screen modes could not be read"));
    EXPECT_EQ(ScreenInfo::ScreenResolutions(0), QString());
}

TEST_F(ScreenInfoTest, ModesForAMenuDescribeAndHoldNoDesktopMode)
{
    mDesktop->SetDisplayModes(0,
                              {DesktopDisplayMode{1280, 720, 1280, 720, 60, true, 7},
                               DesktopDisplayMode{1920, 1080, 1920, 1080, 60, true, 8},
                               DesktopDisplayMode{800, 600, 800, 600, 60, false, 9}},
                              0);
    const auto modes = ScreenInfo::GetScreenResolutionsForDisplay(0);
    ASSERT_TRUE(modes);
    std::vector<QString> outputs;
    for (const ScreenResolutionData& mode : *modes)
    {
        outputs.push_back(mode.output());
        EXPECT_EQ(mode.mode().id, 0u) << "only the describing values are left";
    }
    EXPECT_EQ(outputs, (std::vector<QString>{"1920,1080,1920,1080,60", "1280,720,1280,720,60"}));
    EXPECT_FALSE(ScreenInfo::GetScreenResolutionsForDisplay(5)) << "no such screen";
}

} // namespace ScreenInfoTests
