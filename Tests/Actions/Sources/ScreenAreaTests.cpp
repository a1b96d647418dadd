#include <gtest/gtest.h>

#include "Actions/Sources/HScreenArea.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "XCAF/XErrorHandler.h"

using Platform::DesktopApplication;
using Platform::DesktopScreen;
using Platform::DesktopWindow;
using Platform::SimulatedDesktop;
using Platform::XDesktop;

namespace ScreenAreaTests
{

HScreenArea LoadedInScreenArea(const QVariantMap& dictionary)
{
    HScreenArea area;
    area.LoadFromPropertyList(dictionary);
    return area;
}

// Two screens side by side and a front application with three windows.
class ScreenAreaCapture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDesktop = std::make_shared<SimulatedDesktop>();
        mDesktop->SetScreens({DesktopScreen{QRectF(0, 0, 1920, 1080), true},
                              DesktopScreen{QRectF(1920, 0, 1280, 1024), false}});
        mPid = mDesktop->LaunchInFront(DesktopApplication{0, "com.example.editor", "/usr/bin/editor", "Editor"});
        mDesktop->SetWindows({
            Window(11, "Notes", QRectF(100, 100, 400, 300), true),
            Window(12, "Report", QRectF(600, 100, 200, 150)),
            Window(13, "Plan", QRectF(2000, 50, 300, 200)),
        });
        XDesktop::Install(mDesktop);
    }
    void TearDown() override { XDesktop::Install(nullptr); }

    DesktopWindow Window(qint64 number, const QString& title, QRectF frame, bool focused = false)
    {
        DesktopWindow window;
        window.windowNumber = number;
        window.processIdentifier = mPid;
        window.title = title;
        window.frame = frame;
        window.focused = focused;
        return window;
    }

    struct Result
    {
        std::optional<QVImage> image;
        QString error;
        QRectF rect;
    };
    Result Capture(const HScreenArea& area)
    {
        Result result;
        QVResult<QVImage> captured = area.CaptureCGImage(false, false, &result.rect, nullptr);
        if (captured)
            result.image = std::move(captured).value();
        else
            result.error = captured.error();
        EXPECT_NE(result.image.has_value(), !result.error.isEmpty());
        return result;
    }
    static HScreenArea Kind(ScreenAreaType type, const QString& text = {})
    {
        HScreenArea area;
        area.SetType(type);
        if (ScreenAreaTypeUsesIndex(type))
            area.SetIndexExpression(text);
        else
            area.SetWindowName(text);
        return area;
    }
    static uint32_t PixelAt(const QVImage& image, int x, int y) { return image.PixelAt(x, y); }

    std::shared_ptr<SimulatedDesktop> mDesktop;
    qint64 mPid = 0;
};

TEST(ScreenAreaKeys, LoadAndSave)
{
    const HScreenArea area = LoadedInScreenArea({{"ScreenAreaType", "Area"}});
    EXPECT_EQ(area.GetType(), ScreenAreaType::Area);
    EXPECT_EQ(QStringList({area.GetLeft(), area.GetTop(), area.GetWidth(), area.GetHeight()}),
              QStringList({"125", "125", "300", "300"}));

    EXPECT_EQ(LoadedInScreenArea({{"ScreenAreaType", "Bogus"}, {"IndexExpression", "7"}}).GetType(), ScreenAreaType::ScreenAll);
    EXPECT_EQ(LoadedInScreenArea({{"ScreenAreaType", "windowname"}}).GetType(), ScreenAreaType::ScreenAll);
    EXPECT_EQ(LoadedInScreenArea({{"ScreenAreaType", 12}}).GetType(), ScreenAreaType::ScreenAll);

    // Only the kind's own keys are written; the others come back as defaults.
    HScreenArea named = LoadedInScreenArea({{"ScreenAreaType", "WindowName"}, {"WindowName", "Inbox"}, {"IndexExpression", "9"}});
    EXPECT_EQ(named.GetIndexExpression(), "9");
    const QVariantMap saved = named.CopyToPropertyList();
    EXPECT_EQ(saved, QVariantMap({{"ScreenAreaType", "WindowName"}, {"WindowName", "Inbox"}}));
    const HScreenArea back = LoadedInScreenArea(saved);
    EXPECT_EQ(back.GetIndexExpression(), "2");
    EXPECT_EQ(back.GetWindowName(), "Inbox");

    EXPECT_EQ(LoadedInScreenArea({{"ScreenAreaType", "ScreenIndex"}, {"IndexExpression", "3"}}).CopyToPropertyList(),
              QVariantMap({{"ScreenAreaType", "ScreenIndex"}, {"IndexExpression", "3"}}));
    EXPECT_EQ(HScreenArea().CopyToPropertyList(), QVariantMap({{"ScreenAreaType", "ScreenAll"}}));

    // Loading resets what was there; a non-dictionary is refused.
    named.LoadFromPropertyList(QVariant());
    EXPECT_EQ(named.GetType(), ScreenAreaType::ScreenAll);
    EXPECT_EQ(named.GetWindowName(), "");
    EXPECT_THROW(named.LoadFromPropertyList(QVariant(QStringLiteral("Area"))), XException);
}

TEST(ScreenAreaKeys, CompareAndDescribe)
{
    const HScreenArea a = LoadedInScreenArea({{"ScreenAreaType", "Area"}, {"LeftExpression", "10"}});
    const HScreenArea b = LoadedInScreenArea({{"ScreenAreaType", "Area"}, {"LeftExpression", "9"}});
    EXPECT_EQ(a.CompareWithSame(a), 0);
    EXPECT_EQ(a.CompareWithSame(b), 1); // numeric ordering: 9 before 10
    EXPECT_EQ(b.CompareWithSame(a), -1);
    // Fields the kind does not use do not count.
    EXPECT_EQ(LoadedInScreenArea({{"WindowName", "x"}}).CompareWithSame(LoadedInScreenArea({{"WindowName", "y"}})), 0);
    EXPECT_EQ(HScreenArea().CompareWithSame(a), -1);

    EXPECT_EQ(a.GetDescription(false), "Area 10,125,300,300");
    EXPECT_EQ(LoadedInScreenArea({{"ScreenAreaType", "WindowName"}, {"WindowName", "Inbox"}}).GetDescription(true),
              "window named “Inbox”"); // only the format is lowercased
    EXPECT_EQ(LoadedInScreenArea({{"ScreenAreaType", "WindowFront"}}).GetDescription(false), "Front Window");
    EXPECT_EQ(a.MatchStrings(), QStringList({"10", "125", "300", "300"}));
}

TEST_F(ScreenAreaCapture, Screens)
{
    EXPECT_EQ(HScreenArea::GetAllScreenImageFrame(), QRectF(0, 0, 3200, 1080));

    Result all = Capture(HScreenArea());
    ASSERT_TRUE(all.image);
    EXPECT_EQ(all.image->PixelSize(), QSize(3200, 1080));

    Result main = Capture(Kind(ScreenAreaType::ScreenIndex, "0"));
    ASSERT_TRUE(main.image);
    EXPECT_EQ(main.rect, QRectF(0, 0, 1920, 1080));
    Result second = Capture(Kind(ScreenAreaType::ScreenSecond));
    ASSERT_TRUE(second.image);
    EXPECT_EQ(second.rect, QRectF(1920, 0, 1280, 1024));
    EXPECT_EQ(PixelAt(*second.image, 5, 7), SimulatedDesktop::BackgroundColour(1, 1925, 7));
    EXPECT_EQ(Capture(Kind(ScreenAreaType::ScreenIndex, "2")).rect, QRectF(1920, 0, 1280, 1024));
    EXPECT_EQ(Capture(Kind(ScreenAreaType::ScreenInternal)).rect, QRectF(0, 0, 1920, 1080));
    EXPECT_EQ(Capture(Kind(ScreenAreaType::ScreenFront)).rect, QRectF(0, 0, 1920, 1080));
    EXPECT_EQ(Capture(Kind(ScreenAreaType::ScreenBack)).rect, QRectF(1920, 0, 1280, 1024));
    mDesktop->SetMouseLocation(QPointF(2500, 10));
    EXPECT_EQ(Capture(Kind(ScreenAreaType::ScreenMouse)).rect, QRectF(1920, 0, 1280, 1024));

    const struct
    {
        HScreenArea area;
        const char* error;
    } failures[] = {
        {Kind(ScreenAreaType::ScreenIndex, "3"), "Screen index 3 beyond range"},
        {Kind(ScreenAreaType::ScreenIndex, "-1"), "Screen index -1 beyond range"},
        {Kind(ScreenAreaType::ScreenIndex, "4294967296"), "Screen index -1 beyond range"},
        {Kind(ScreenAreaType::ScreenIndex, "two"), "Screen failed to evaluate two"},
        {Kind(ScreenAreaType::ScreenThird), "Screen capture failed to create image"},
    };
    for (const auto& failure : failures)
        EXPECT_EQ(Capture(failure.area).error, failure.error);
}

TEST_F(ScreenAreaCapture, Areas)
{
    HScreenArea area;
    area.SetType(ScreenAreaType::Area);
    area.SetArea("1900", "1000", "100", "200"); // half below the first screen
    Result clipped = Capture(area);
    ASSERT_TRUE(clipped.image);
    EXPECT_EQ(clipped.rect, QRectF(1900, 1000, 100, 80));
    EXPECT_EQ(clipped.image->PixelSize(), QSize(100, 80));
    EXPECT_EQ(PixelAt(*clipped.image, 0, 0), SimulatedDesktop::BackgroundColour(0, 1900, 1000));
    // Below the second screen's bottom nothing is shown.
    EXPECT_EQ(PixelAt(*clipped.image, 30, 79), 0u);

    area.SetArea("10.5", "20.2", "5 + 5", "4.1");
    EXPECT_EQ(Capture(area).rect, QRectF(10, 20, 11, 5));

    // A window in the area shows in the capture.
    area.SetArea("150", "150", "10", "10");
    Result covered = Capture(area);
    ASSERT_TRUE(covered.image);
    EXPECT_EQ(PixelAt(*covered.image, 1, 1), SimulatedDesktop::WindowColour(11));

    const struct
    {
        QStringList parts;
        const char* error;
    } failures[] = {
        {{"5000", "5000", "10", "10"}, "Screen capture failed area is not on screen"},
        {{"0", "0", "0", "10"}, "Screen capture failed area is not on screen"},
        {{"x", "y", "10", "10"}, "Screen capture failed to evaluate left coordinate x"},
        {{"1", "1", "1", "(2"}, "Screen capture failed to evaluate height coordinate (2"},
    };
    for (const auto& failure : failures)
    {
        area.SetArea(failure.parts[0], failure.parts[1], failure.parts[2], failure.parts[3]);
        EXPECT_EQ(Capture(area).error, failure.error) << failure.parts.join(",").toStdString();
    }
}

TEST_F(ScreenAreaCapture, Windows)
{
    Result front = Capture(Kind(ScreenAreaType::WindowFront));
    ASSERT_TRUE(front.image);
    EXPECT_EQ(front.rect, QRectF(100, 100, 400, 300));
    EXPECT_EQ(PixelAt(*front.image, 0, 0), SimulatedDesktop::WindowColour(11));

    EXPECT_EQ(Capture(Kind(ScreenAreaType::WindowIndex, "-1")).rect, QRectF(2000, 50, 300, 200));
    EXPECT_EQ(Capture(Kind(ScreenAreaType::WindowIndex, "2")).rect, QRectF(600, 100, 200, 150));
    EXPECT_EQ(Capture(Kind(ScreenAreaType::WindowName, "Report")).rect, QRectF(600, 100, 200, 150));
    EXPECT_EQ(Capture(Kind(ScreenAreaType::WindowNameContaining, "lan")).rect, QRectF(2000, 50, 300, 200));
    EXPECT_EQ(Capture(Kind(ScreenAreaType::WindowNameMatching, "^rep")).rect, QRectF(600, 100, 200, 150));

    const struct
    {
        HScreenArea area;
        const char* error;
    } failures[] = {
        {Kind(ScreenAreaType::WindowIndex, "0"), "Screen Capture failed to find window with index 0"},
        {Kind(ScreenAreaType::WindowIndex, "4"), "Screen Capture failed to find window with index 4"},
        {Kind(ScreenAreaType::WindowIndex, "-4"), "Screen Capture failed to find window with index -4"},
        {Kind(ScreenAreaType::WindowIndex, "w"), "Screen Capture failed to evaluate w"},
        {Kind(ScreenAreaType::WindowName, "report"), "Screen Capture failed to find window report"},
        {Kind(ScreenAreaType::WindowNameContaining, "LAN"), "Screen Capture failed to find window LAN"},
    };
    for (const auto& failure : failures)
        EXPECT_EQ(Capture(failure.area).error, failure.error);
}

TEST_F(ScreenAreaCapture, AmbiguousWindowsAndPermissions)
{
    // Two windows with the same title and frame: which one the user means cannot be told.
    mDesktop->SetWindows({Window(21, "Twin", QRectF(10, 10, 100, 100), true), Window(22, "Twin", QRectF(10, 10, 100, 100))});
    EXPECT_EQ(Capture(Kind(ScreenAreaType::WindowName, "Twin")).error, "Screen Capture failed to find window Twin");
    EXPECT_EQ(Capture(Kind(ScreenAreaType::WindowIndex, "2")).error, "failed to capture window 2");
    EXPECT_EQ(Capture(Kind(ScreenAreaType::WindowIndex, "-1")).error, "failed to capture negative index window -1");
    EXPECT_EQ(Capture(Kind(ScreenAreaType::WindowFront)).error, "failed to capture front window");

    mDesktop->SetPermissions(false, true);
    EXPECT_EQ(Capture(Kind(ScreenAreaType::WindowFront)).error,
              "Screen Capture action required Accessibility which is disabled");
    mDesktop->SetPermissions(true, false);
    EXPECT_EQ(Capture(Kind(ScreenAreaType::ScreenIndex, "9")).error,
              "Screen index 9 beyond range (Screen Recording is disabled)");
    // Screens are still captured without the permission (the platform decides what it shows).
    EXPECT_TRUE(Capture(HScreenArea()).image);

    mDesktop->SetWindows({});
    mDesktop->SetPermissions(true, true);
    EXPECT_EQ(Capture(Kind(ScreenAreaType::WindowFront)).error, "capture failed to get front window");
}

TEST(ScreenAreaNoDesktop, FailsClearly)
{
    XDesktop::Install(nullptr);
    float saved = 1;
    const QVResult<QVImage> all = HScreenArea().Capture(false, false, &saved);
    EXPECT_FALSE(all);
    EXPECT_EQ(all.error(), "failed to capture all screens (Screen Recording is disabled)");
    EXPECT_EQ(saved, 0);
    HScreenArea window;
    window.SetType(ScreenAreaType::WindowFront);
    EXPECT_EQ(window.CaptureCGImage(false, false, nullptr, nullptr).error(),
              "Screen Capture action required Accessibility which is disabled (Screen Recording is disabled)");
}

} // namespace ScreenAreaTests
