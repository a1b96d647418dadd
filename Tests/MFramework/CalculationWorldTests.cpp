// The calculation functions that read the world: screens, windows, images, the mouse, pixels and
// the system's values, over the simulated desktop and a fake system-information source; then
// the same names with no desktop at all.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Defines/QVVariables.h"
#include "FreshVariableStoreTest.h"
#include "LogTestSupport.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "Platform/SystemInfo.h"
#include "Utility/Tokens/Calculate.h"

using Platform::DesktopApplication;
using Platform::DesktopScreen;
using Platform::DesktopWindow;
using Platform::SimulatedDesktop;
using Platform::XDesktop;

namespace CalculationWorldTests
{

using Kind = CalculateErrorType;

struct Case
{
    const char* text;
    QString result; // null: fails
    Kind kind = Kind::kNone;
    int64_t position = -1;
};

void Check(const Case& c, const QVariantMap* context = nullptr)
{
    SCOPED_TRACE(c.text);
    CalculateError error;
    const std::optional<QString> result = Calculate::Calculate(QString::fromUtf8(c.text), &error, context);
    if (!c.result.isNull())
    {
        ASSERT_TRUE(result.has_value()) << "error " << int(error.type) << " at " << error.position;
        EXPECT_EQ(*result, c.result);
        return;
    }
    EXPECT_FALSE(result.has_value()) << result->toStdString();
    EXPECT_EQ(error.type, c.kind);
    if (c.position >= 0)
    {
        EXPECT_EQ(error.position, uint64_t(c.position));
    }
}

QString N(double value)
{
    return Calculate::DoubleValue(value);
}

class FakeSystemInfo : public Platform::SystemInfo
{
public:
    std::optional<int64_t> ProcessorCount() override { return 8; }
    std::optional<double> PhysicalMemory() override { return 17179869184.0; }
    std::optional<double> Uptime() override { return 3600.5; }
    std::optional<bool> OnBattery() override { return true; }
    std::optional<bool> NetworkReachable() override { return false; }
    std::optional<bool> DarkMode() override { return std::nullopt; } // no portal answers
    std::optional<double> IdleTime() override { return 12.5; }
    double DoubleClickInterval() override { return 0.5; }
    double KeyRepeatDelay() override { return 0.25; }
};

// Two screens (the zero screen with a panel, an external one to its left); three applications,
// the front one with two windows away from the top-left corner, whose pixels tests read.
class WorldCalculations : public FreshVariableStoreTest
{
protected:
    void SetUp() override
    {
        FreshVariableStoreTest::SetUp();
        mDesktop = std::make_shared<SimulatedDesktop>();
        mDesktop->SetScreens({DesktopScreen{QRectF(0, 0, 1920, 1080), true, QRectF(0, 25, 1920, 1055)},
                              DesktopScreen{QRectF(-1280, 0, 1280, 1024), false}});
        mDesktop->LaunchInFront(
            DesktopApplication{0, "org.example.helper", "/usr/lib/helper", "Helper", true});
        mDesktop->LaunchInFront(DesktopApplication{0, "org.example.older", "/usr/bin/older", "Older"});
        const qint64 front =
            mDesktop->LaunchInFront(DesktopApplication{0, "org.example.front", "/usr/bin/front", "Front"});
        DesktopWindow first;
        first.processIdentifier = front;
        first.title = QStringLiteral("Notes");
        first.frame = QRectF(100, 200, 300, 200);
        first.focused = true;
        DesktopWindow second = first;
        second.title = QStringLiteral("Report");
        second.frame = QRectF(400, 50, 100, 80);
        second.focused = false;
        mDesktop->SetWindows({first, second});
        mDesktop->SetMouseLocation(QPointF(-100.5, 10));
        mDesktop->SetPressedMouseButtons(0b101);
        XDesktop::Install(mDesktop);
        Platform::SystemInfo::Install(std::make_shared<FakeSystemInfo>());
    }
    void TearDown() override
    {
        Platform::SystemInfo::Install(nullptr);
        XDesktop::Install(nullptr);
        FreshVariableStoreTest::TearDown();
    }

    std::shared_ptr<SimulatedDesktop> mDesktop;
};

TEST_F(WorldCalculations, ScreensAndTheTwoAttemptRule)
{
    for (const auto& [name, value] : {std::pair{"N", "1"}, {"ScreenName", "Second"}, {"Numbered", "2"}})
        ASSERT_TRUE(QVVariables::Set(VariableInstanceInformation(), QString::fromLatin1(name),
                                     QString::fromLatin1(value), QVVariables::kFromEngineUnitTest));
    const Case cases[] = {
        {"SCREEN(Main, Width)", "1920"},
        {"SCREEN(Main, Left, 0.5)", "960"},
        {"SCREEN(main, right)", "1920"},
        {"SCREEN(Main, MidY)", "540"},
        {"SCREENVISIBLE(Main, Top)", "25"},
        {"SCREENVISIBLE(Main, Bottom)", "1080"},
        {"SCREEN(Second, Left)", "-1280"},
        // SECOND in capitals is the seconds function, which cannot be read before a comma.
        {"SCREEN(SECOND, Left)", QString(), Kind::kSyntaxError, 13},
        {"SCREEN(1, Width)", "1280"}, // screens count from the left
        {"SCREEN(N + 1, Width)", "1920"},
        {"SCREEN(ScreenName, Height)", "1024"},
        {"SCREEN(Numbered, Width)", "1920"}, // a name holding no screen word is an index
        {"SCREEN(Missing, Width)", QString(), Kind::kUndefinedVariable, 7},
        {"SCREEN(-1, Left)", "0"},
        {"SCREEN(9, Width)", "0"}, // no such screen: an empty frame
        {"SCREEN(Main, Fuzz)", QString(), Kind::kSyntaxError, 6},
        {"SCREEN(Main, Index)", "2"},
        {"SCREENINDEX(Main)", "2"},
        {"SCREEN(Main, Index, 1)", "4"},
        {"SCREEN(9, Index)", QString(), Kind::kSyntaxError, 6},
        {"SCREENINDEX(9)", "-1"},
        {"SCREENINDEX(Mouse)", "1"},
        {"SCREENINDEX(Second) + SCREENCOUNT()", "3"},
        {"SCREEN(Main)", QString(), Kind::kSyntaxError, 11},
        {"SCREEN(Main, Purple)", QString(), Kind::kSyntaxError, 13},
        {"SCREEN Main", QString(), Kind::kSyntaxError, 7},
        {"MENUBARHEIGHT", "0"},
    };
    for (const Case& c : cases)
        Check(c);
}

TEST_F(WorldCalculations, WindowsImagesAndTheMouse)
{
    const Case cases[] = {
        {"WINDOW(1, Left)", "100"},
        {"WINDOW(Left)", "100"}, // the focused window
        {"WINDOW(2, Width)", "100"},
        {"WINDOW(-1, Left)", "400"},
        {"WINDOW(Top, 1)", "400"},
        {"WINDOW(3, Left)", "0"},
        {"WINDOW(1, Index)", QString(), Kind::kSyntaxError, 6},
        {"WINDOWCOUNT()", "2"},
        {"IMAGE(Left)", "1"},
        {"SOURCEIMAGE(Bottom)", "2"},
        {"DPI(Width)", "1"},
        {"MOUSEX", "-101"},
        {"MOUSEY()", "10"},
        {"MOUSEBUTTON()", "1"},
        {"MOUSEBUTTON(1)", "1"},
        {"MOUSEBUTTON(2)", "0"},
        {"MOUSEBUTTON(3)", "1"},
        {"MOUSEBUTTON(33)", "1"}, // only the low five bits of n - 1 count
        {"MOUSEBUTTON", QString(), Kind::kSyntaxError, 11},
        {"APPLICATIONS", "2"},
    };
    for (const Case& c : cases)
        Check(c);

    const QVariantMap context{{QStringLiteral("WINDOW"), QStringLiteral("{{5, 6}, {70, 80}}")},
                              {QStringLiteral("IMAGE"), QStringLiteral("{{10, 20}, {30, 40}}")},
                              {QStringLiteral("DPI"), QStringLiteral("{144, 72}")},
                              {QStringLiteral("Variable-Given"), QStringLiteral("second")}};
    const Case withContext[] = {
        {"WINDOW(Left)", "5"},
        {"WINDOW(Top, 1)", "86"},
        {"WINDOW(1, Left)", "100"}, // an index always measures the front application's window
        {"IMAGE(Right)", "40"},
        {"IMAGE(MidY, 0.5)", "60"},
        {"SCREEN(Given, Left)", "-1280"}, // a screen word handed in as a variable's value
        {"DPI(Width) + DPI(Height)", "216"},
        {"SOURCEDPI(X)", "1"},
    };
    for (const Case& c : withContext)
        Check(c, &context);
}

TEST_F(WorldCalculations, Pixels)
{
    // The zero screen's background at (11, 20): red 0x40, green 20, blue 11.
    const double r = 64 / 255.0, g = 20 / 255.0, b = 11 / 255.0;
    const double black = 1 - r;
    const Case cases[] = {
        {"PIXEL(Blue, 10.5, 20)", N(b)}, // halves round away from zero
        {"PIXEL(Green, 11, 19.5)", N(g)},
        {"PIXEL(red, 11, 20)", N(r)},
        {"PIXEL(Brightness, 11, 20)", N(r)},
        {"PIXEL(Saturation, 11, 20)", N((r - b) / r)},
        {"PIXEL(Hue, 11, 20)", N((g - b) / (r - b) / 6)},
        {"PIXEL(White, 11, 20)", N(0.299 * r + 0.587 * g + 0.114 * b)},
        {"PIXEL(Cyan, 11, 20)", N(0)},
        {"PIXEL(Magenta, 11, 20)", N((1 - g - black) / (1 - black))},
        {"PIXEL(Yellow, 11, 20)", N((1 - b - black) / (1 - black))},
        {"PIXEL(Black, 11, 20)", N(black)},
        {"PIXEL(Blue, -10.5, 3)", N(((-11) & 0xFF) / 255.0)}, // on the screen to the left
        {"PIXEL(Purple, 1, 1)", QString(), Kind::kSyntaxError, 6},
        {"PIXEL(Red, 1)", QString(), Kind::kSyntaxError, 12},
        // A coordinate that does not evaluate reads no pixel.
        {"PIXEL(Red, Nowhere, 1)", QString(), Kind::kSyntaxError, 5},
        {"PIXEL(Red, 1/0, 1)", QString(), Kind::kSyntaxError},
    };
    for (const Case& c : cases)
        Check(c);

    ScopedLogPreferences log({});
    mDesktop->SetPermissions(true, false);
    Check({"1 + PIXEL(Red, 11, 20)", QString(), Kind::kSyntaxError, 4});
    EXPECT_TRUE(ScopedLogPreferences::Lines().contains(QStringLiteral("Screen Recording is disabled")));
}

TEST_F(WorldCalculations, SystemValues)
{
    const Case cases[] = {
        {"PROCESSORS", "8"},
        {"MEMORY()", "17179869184"},
        {"UPTIME", "3600.5"},
        {"BATTERY", "1"},
        {"ONLINE", "0"},
        {"IDLE", "12.5"},
        {"DOUBLECLICKINTERVAL", "0.5"},
        {"KEYREPEATDELAY", "0.25"},
        {"KEYREPEATINTERVAL", "0.04"},
        {"DARKMODE", QString(), Kind::kSyntaxError, 0},
        {"SYSTEMVOLUME", QString(), Kind::kSyntaxError, 0},
        {"2 + SECUREINPUT", QString(), Kind::kSyntaxError, 4},
        {"SAFARITABCOUNT", QString(), Kind::kSyntaxError, 0},
        {"FRONTBROWSERISCOMPLETE()", QString(), Kind::kSyntaxError, 0},
        {"MAILFLAGGED", QString(), Kind::kSyntaxError, 0},
        {"MAILDATESENT()", QString(), Kind::kSyntaxError, 0},
    };
    for (const Case& c : cases)
        Check(c);
}

TEST(CalculationWorldWithoutDesktop, NothingIsMadeUp)
{
    ScopedLogPreferences log({});
    XDesktop::Install(nullptr);
    const char* const texts[] = {
        "SCREEN(Main, Left)",
        "SCREENVISIBLE(1, Width)",
        "SCREEN(Main, Index)",
        "SCREENINDEX(Main)",
        "SCREENCOUNT",
        "WINDOW(Left)",
        "WINDOW(1, Top)",
        "WINDOWCOUNT()",
        "MOUSEX",
        "MOUSEBUTTON()",
        "PIXEL(Red, 1, 1)",
        "IDLE",
        "APPLICATIONS",
        "MENUBARHEIGHT",
    };
    for (const char* text : texts)
        Check({text, QString(), Kind::kSyntaxError, 0});
    const QStringList lines = ScopedLogPreferences::Lines();
    EXPECT_FALSE(lines.filter(QStringLiteral("Listing screens is not available on this system")).isEmpty())
        << lines.join(u'\n').toStdString();
    EXPECT_FALSE(
        lines.filter(QStringLiteral("Reading the idle time is not available on this system")).isEmpty());
    // Images come from the caller, not the desktop.
    Check({"IMAGE(Width)", "1"});
}

TEST(SystemInformation, PowerSupplies)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const auto supply =
        [&](const char* name, std::initializer_list<std::pair<const char*, const char*>> values)
    {
        QDir(root.path()).mkpath(QString::fromLatin1(name));
        for (const auto& [attribute, value] : values)
        {
            QFile file(
                root.filePath(QStringLiteral("%1/%2").arg(QLatin1String(name), QLatin1String(attribute))));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(value) + '\n');
        }
    };
    using Platform::SystemInfo;
    EXPECT_EQ(SystemInfo::OnBatteryIn(root.filePath(QStringLiteral("absent"))), false); // no supplies: mains
    supply("hidpp_battery_0", {{"type", "Battery"}, {"scope", "Device"}, {"status", "Discharging"}});
    EXPECT_EQ(SystemInfo::OnBatteryIn(root.path()), false); // a mouse's battery is not the machine's
    supply("BAT0", {{"type", "Battery"}, {"status", "Discharging"}});
    supply("AC", {{"type", "Mains"}, {"online", "0"}});
    EXPECT_EQ(SystemInfo::OnBatteryIn(root.path()), true);
    supply("AC", {{"type", "Mains"}, {"online", "1"}});
    EXPECT_EQ(SystemInfo::OnBatteryIn(root.path()), false);

    // The real sources answer on any Linux machine.
    SystemInfo real;
    EXPECT_GE(real.ProcessorCount().value_or(0), 1);
    EXPECT_GT(real.PhysicalMemory().value_or(0), 0);
    EXPECT_GT(real.Uptime().value_or(0), 0);
}

} // namespace CalculationWorldTests
