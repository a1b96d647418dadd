// Set Screen Resolution, Dark Mode and Hilite Location run by the executor: display modes on the
// simulated desktop, the desktop's appearance through gsettings with its keyfile back end, the
// engine's own appearance, and the highlight's settings as the window side receives them.
#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>

#include "Actions/Executor/HEngineWindows.h"
#include "Actions/Screen/ADarkMode.h"
#include "Actions/Variables/VariableActionFixture.h"
#include "DesktopTestSupport.h"
#include "Defines/QVAppearance.h"
#include "MFramework/ScreenInfo.h"
#include "OutsidePrograms.h"
#include "Platform/EngineEnvironment.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "Actions/Sources/SyncNSTask.h"
#include "TestSupport.h"

using TestSupport::OutsideProgram;

using Platform::DesktopDisplayMode;
using Platform::SimulatedDesktop;

class ScreenActions : public VariableActionFixture
{
protected:
    std::shared_ptr<SimulatedDesktop> mDesktop = std::make_shared<SimulatedDesktop>();
    ScopedDesktop mInstalled{mDesktop};
};

TEST_F(ScreenActions, SetScreenResolutionTakesTheFirstMatchingModeOrSaysWhy)
{
    mDesktop->SetDisplayModes(0,
                              {DesktopDisplayMode{1280, 720, 1280, 720, 60, true, 0},
                               DesktopDisplayMode{1920, 1080, 3840, 2160, 60, true, 0},
                               DesktopDisplayMode{1920, 1080, 1920, 1080, 30, true, 0}},
                              0);
    const auto set = [](const char* resolution, const char* screen = "0")
    {
        return QVariantMap{{"MacroActionType", "SetScreenResolution"}, {"Screen", screen}, {"Resolution", resolution}};
    };
    EXPECT_EQ(RunAction(set("1920,1080")), std::nullopt);
    EXPECT_EQ(ScreenInfo::ScreenResolution(0), "1920,1080,3840,2160,60");
    EXPECT_EQ(RunAction(set("1919.5, 1080, 0, 0, 30")), std::nullopt);
    EXPECT_EQ(ScreenInfo::ScreenResolution(0), "1920,1080,1920,1080,30");
    const struct
    {
        QVariantMap action;
        QString failure;
    } failures[] = {
        {set("1,2,3,4,5,6"), "Set Screen Resolution failed to calculate resolution for “1,2,3,4,5,6”"},
        {set(""), "Set Screen Resolution failed to calculate resolution for “”"},
        {set("1920,1080", "NOSUCH("), "Set Screen Resolution failed to calculate screen index for “NOSUCH(”"},
        {set("1024,768"), "Set Screen Resolution failed to set resolution because matching display mode not found"},
        {set("1920,1080", "7"), "Set Screen Resolution failed to set resolution because screen was not found"},
    };
    for (const auto& c : failures)
        EXPECT_EQ(RunAction(c.action), c.failure);
    EXPECT_EQ(ScreenInfo::ScreenResolution(0), "1920,1080,1920,1080,30");
}

TEST_F(ScreenActions, DarkModeSwitchesTheDesktopOrTheEngine)
{
    // Without the kind the action cannot be loaded.
    EXPECT_THROW(HBaseAction::CreateFromPropertyList(QVariantMap{{"MacroActionType", "DarkMode"}}), XException);

    // The desktop's setting, kept in a keyfile of the test's own.
    Platform::EngineEnvironment::SetValue("GSETTINGS_BACKEND", "keyfile");
    const auto scheme = []
    {
        const QString program = QStandardPaths::findExecutable(OutsideProgram("gsettings"));
        if (program.isEmpty())
            return QString("(none)");
        return SyncNSTask::StringFromTask(program, {"get", ADarkMode::kSchema, ADarkMode::kSchemeKey})
            .value_or("(none)")
            .trimmed();
    };
    if (scheme().isEmpty() || scheme() == "(none)")
    {
        Platform::EngineEnvironment::Unset("GSETTINGS_BACKEND");
        GTEST_SKIP() << "the desktop's interface settings are not installed";
    }
    const auto dark = [](const char* kind) { return QVariantMap{{"MacroActionType", "DarkMode"}, {"DarkModeAction", kind}}; };
    const struct
    {
        const char* kind;
        const char* after;
    } steps[] = {{"Dark", "'prefer-dark'"}, {"Toggle", "'default'"}, {"Toggle", "'prefer-dark'"}, {"Light", "'default'"}};
    for (const auto& step : steps)
    {
        EXPECT_EQ(RunAction(dark(step.kind)), std::nullopt);
        EXPECT_EQ(scheme(), step.after) << step.kind;
    }
    // Where the program is not there, the failure is recorded and the macro goes on.
    const QString path = Platform::EngineEnvironment::Value("PATH").value_or(QString());
    Platform::EngineEnvironment::SetValue("PATH", TestSupport::TestRoot());
    EXPECT_EQ(RunAction(dark("Toggle")), "Switching the system appearance is not available on this system");
    Platform::EngineEnvironment::SetValue("PATH", path);
    Platform::EngineEnvironment::Unset("GSETTINGS_BACKEND");

    // The engine's own: stored at once, applied when the message comes back; a toggle goes
    // from what shows now.
    const struct
    {
        const char* kind;
        QVAppearancePreference stored;
    } own[] = {{"QVDark", QVAppearancePreference::Dark},
               {"QVLight", QVAppearancePreference::Light},
               {"QVSystem", QVAppearancePreference::System},
               {"QVToggle", QVAppearance::IsDarkMode() ? QVAppearancePreference::Light : QVAppearancePreference::Dark}};
    for (const auto& c : own)
    {
        EXPECT_EQ(RunAction(dark(c.kind)), std::nullopt);
        EXPECT_EQ(QVAppearance::GetPreference(), c.stored) << c.kind;
    }
}

namespace ScreenActionTests
{
struct ShownHilite
{
    HHiliteStyle style;
    QRectF frame;
    double displayTime;
    bool animate;
    bool closed = false;
    bool displaying = true;
};

class FakeHilite final : public HHiliteController
{
public:
    explicit FakeHilite(std::shared_ptr<ShownHilite> shown) : mShown(std::move(shown)) {}
    bool Displaying() const override { return mShown->displaying && !mShown->closed; }
    void Close() override { mShown->closed = true; }

private:
    std::shared_ptr<ShownHilite> mShown;
    // Whether a highlight shows until the test ends it; otherwise it has faded at once.
    bool mKeepsShowing = false;
};

class HiliteActions : public ScreenActions
{
protected:
    void SetUp() override
    {
        ScreenActions::SetUp();
        HEngineWindows::SetHiliteHook(
            [this](HHiliteStyle style, const QRectF& frame, double displayTime, bool animate)
            {
                mShown = std::make_shared<ShownHilite>(ShownHilite{style, frame, displayTime, animate});
                mShown->displaying = mKeepsShowing;
                return std::make_unique<FakeHilite>(mShown);
            });
    }
    void TearDown() override
    {
        HEngineWindows::SetHiliteHook(nullptr);
        ScreenActions::TearDown();
    }
    static QVariantMap Hilite(QVariantMap keys)
    {
        keys.insert("MacroActionType", "HiliteLocation");
        return keys;
    }
    std::shared_ptr<ShownHilite> mShown;
    // Whether a highlight shows until the test ends it; otherwise it has faded at once.
    bool mKeepsShowing = false;
};

TEST_F(HiliteActions, ClampsTheTimeAndSizeAndCentresRoundShapes)
{
    mDesktop->SetMouseLocation(QPointF(300, 200));
    const struct
    {
        const char* name;
        QVariantMap keys;
        HHiliteStyle style;
        QRectF frame;
        double displayTime;
    } cases[] = {
        {"the defaults: a target on the mouse", {}, HHiliteStyle::Target, QRectF(250, 150, 100, 100), 5},
        {"display time 1000", {{"DisplayTime", "1000"}}, HHiliteStyle::Target, QRectF(250, 150, 100, 100), 600},
        {"display time -3", {{"DisplayTime", "-3"}}, HHiliteStyle::Target, QRectF(250, 150, 100, 100), 0},
        {"a rectangle from its corner, width 0",
         {{"Style", "Rectangle"}, {"Left", "10.5"}, {"Top", "20"}, {"Width", "0"}, {"Height", "30"}},
         HHiliteStyle::Rectangle, QRectF(11, 20, 1, 30), 5},
        {"an oval round its centre", {{"Style", "Oval"}, {"Left", "100"}, {"Top", "100"}, {"Width", "41"}},
         HHiliteStyle::Oval, QRectF(80, 50, 41, 100), 5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        QVariantMap keys = c.keys;
        mShown.reset();
        EXPECT_EQ(RunAction(Hilite(keys)), std::nullopt);
        ASSERT_TRUE(mShown);
        EXPECT_EQ(mShown->style, c.style);
        EXPECT_EQ(mShown->frame, c.frame);
        EXPECT_EQ(mShown->displayTime, c.displayTime);
        EXPECT_TRUE(mShown->animate);
    }
    EXPECT_EQ(RunAction(Hilite({{"Left", "NOSUCH("}})), "Hilite Location failed to evaluate NOSUCH(");
}

TEST_F(HiliteActions, TheMacroWaitsWhileItShowsAndAnAbortClosesIt)
{
    mKeepsShowing = true;
    auto list = std::make_shared<HActionList>();
    list->AppendAction(Load(Hilite({})));
    const QUuid tracking = QUuid::createUuid();
    Run(list, tracking);
    ASSERT_TRUE(TickUntil([&] { return mShown != nullptr; }));
    Ticks(20);
    EXPECT_TRUE(HExecuteActionListManager::IsExecuting());
    EXPECT_FALSE(mShown->closed);
    HExecuteActionListManager::CancelExecution(tracking);
    ASSERT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }));
    EXPECT_TRUE(mShown->closed);

    // Once it has faded the macro goes on.
    Run(list);
    ASSERT_TRUE(TickUntil([&] { return mShown != nullptr && !mShown->closed; }));
    mShown->displaying = false;
    EXPECT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }));
}

TEST_F(ScreenActions, HiliteWithoutWindowsFails)
{
    EXPECT_EQ(RunAction({{"MacroActionType", "HiliteLocation"}}), "The highlight window is not available on this system");
}

} // namespace ScreenActionTests
