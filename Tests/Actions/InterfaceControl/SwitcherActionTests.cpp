// The switcher and launcher actions: their saved settings, and how a run reaches the switcher
// windows (the same action again steps its open window; another replaces it).
#include <gtest/gtest.h>

#include <map>

#include "Actions/ActionTestSupport.h"
#include "Actions/Executor/HEngineWindows.h"
#include "Actions/InterfaceControl/AApplicationLauncher.h"
#include "Actions/InterfaceControl/AProgramSwitcher.h"
#include "Actions/InterfaceControl/AWindowSwitcher.h"
#include "XCAF/XPropertyList.h"


namespace
{

// Windows that open and step as the switcher windows do, recording what they were told.
class RecordingSwitchers : public HEngineWindows
{
public:
    QVResult<bool> TriggerFired(HSwitcherWindow window, const HBaseAction& action, const QString& uuid,
                                uint32_t modifiers) override
    {
        lastModifiers = modifiers;
        lastType = action.GetActionType();
        auto open = openFor.find(window);
        if (open != openFor.end() && open->second == uuid)
        {
            ++steps;
            return false;
        }
        openFor[window] = uuid;
        ++opened;
        return true;
    }

    std::map<HSwitcherWindow, QString> openFor;
    int opened = 0;
    int steps = 0;
    uint32_t lastModifiers = 0;
    HActionType lastType = HActionType::Comment;
};

QVariantMap Stored(const char* type, QVariantMap keys = {})
{
    keys.insert(QStringLiteral("MacroActionType"), QString::fromLatin1(type));
    return keys;
}

template <typename A>
const A& As(const std::unique_ptr<HBaseAction>& action)
{
    return static_cast<const A&>(*action);
}

QVariantMap Saved(const HBaseAction& action)
{
    QVariantMap saved;
    action.SaveToDictionary(saved);
    return saved;
}

} // namespace

TEST(SwitcherActions, SortOrdersReadByNameOrByPlaceInTheLegacyList)
{
    const struct
    {
        QVariant stored;
        PSApplicationSortOrderType order;
        const char* saved;
    } cases[] = {
        {"SortAlphabetical", kPSApplicationSortAlphabetical, "SortAlphabetical"},
        {"SortByLaunch", kPSApplicationSortByUse, "SortByUse"},
        {"SortByUse", kPSApplicationSortByUse, "SortByUse"},
        // Legacy names go by where they stand, not by what they say.
        {"ByLaunch", kPSApplicationSortAlphabetical, "SortAlphabetical"},
        {"ByAlphabetical", kPSApplicationSortByUse, "SortByUse"},
        {"ByUse", kPSApplicationSortByUse, "SortByUse"},
        {"sortalphabetical", kPSApplicationSortByUse, "SortByUse"},
        {qint64(0), kPSApplicationSortByUse, "SortByUse"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored.toString().toStdString());
        const auto action = Load(Stored("ProgramSwitcher", {{"SortOrder", c.stored}}));
        EXPECT_EQ(As<AProgramSwitcher>(action).GetSortOrder(), c.order);
        EXPECT_EQ(Saved(*action).value("SortOrder"), QVariant(c.saved));
    }
}

TEST(SwitcherActions, IconSizesColoursAndDefaults)
{
    const struct
    {
        QVariant stored;
        int size;
    } sizes[] = {{qint64(200), 64}, {qint64(16), 16}, {qint64(128), 128}, {qint64(15), 64},
                 {48.9, 48},        {"32", 64},       {QVariant(), 64},   {qint64(65536 + 100), 100}};
    for (const auto& c : sizes)
    {
        SCOPED_TRACE(c.stored.toString().toStdString());
        QVariantMap keys;
        if (c.stored.isValid())
            keys.insert("IconSize", c.stored);
        EXPECT_EQ(As<AProgramSwitcher>(Load(Stored("ProgramSwitcher", keys))).GetIconSize(), c.size);
    }

    // One bad component gives the whole default colour; the alpha stands on its own.
    const auto badRed = Load(Stored("ProgramSwitcher", {{"Red", qint64(300)}, {"Green", qint64(10)},
                                                        {"Blue", qint64(20)}, {"Alpha", qint64(40)}}));
    EXPECT_EQ(As<AProgramSwitcher>(badRed).GetColour().rgb(), QColor(0, 128, 128).rgb());
    EXPECT_NEAR(As<AProgramSwitcher>(badRed).GetColour().alphaF(), 0.40, 0.01);
    const auto badAlpha = Load(Stored("WindowSwitcher", {{"Red", qint64(1)}, {"Green", qint64(2)},
                                                         {"Blue", qint64(3)}, {"Alpha", qint64(150)}}));
    EXPECT_EQ(As<AWindowSwitcher>(badAlpha).GetColour().rgb(), QColor(1, 2, 3).rgb());
    EXPECT_NEAR(As<AWindowSwitcher>(badAlpha).GetColour().alphaF(), 0.70, 0.01);

    const auto bare = Load(Stored("WindowSwitcher"));
    const auto& windows = As<AWindowSwitcher>(bare);
    EXPECT_EQ(windows.GetColour().rgb(), QColor(0, 128, 128).rgb());
    EXPECT_NEAR(windows.GetColour().alphaF(), 0.70, 0.01);
    EXPECT_TRUE(windows.GetMouseRollover());
    EXPECT_FALSE(windows.GetSwitcherUnderMouse());
    EXPECT_FALSE(windows.GetSortAlphabetically());

    // Everything is written, always.
    const QVariantMap program = Saved(*Load(Stored("ProgramSwitcher")));
    const QVariantMap expected{{"SortOrder", "SortByUse"},
                               {"WindowType", "IconGrid"},
                               {"IconSize", qint64(64)},
                               {"SwitcherUnderMouse", false},
                               {"HideOthers", false},
                               {"MouseRollover", true},
                               {"IncludedApplications", QVariantList()},
                               {"Red", qint64(0)},
                               {"Green", qint64(128)},
                               {"Blue", qint64(128)},
                               {"Alpha", qint64(50)}};
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_TRUE(PlistEqual(program.value(it.key()), it.value())) << it.key().toStdString();

    const auto launcher = Load(Stored("ApplicationLauncher", {{"ApplicationMask", qint64(0x10005)}}));
    EXPECT_EQ(As<AApplicationLauncher>(launcher).GetApplicationMask(), 5);
    EXPECT_EQ(As<AApplicationLauncher>(Load(Stored("ApplicationLauncher"))).GetApplicationMask(), 15);
    EXPECT_EQ(Saved(*launcher).value("ExcludeRunning"), QVariant(false));
}

TEST(SwitcherActions, TheSameActionStepsItsWindowAndAnotherReplacesIt)
{
    auto windows = std::make_shared<RecordingSwitchers>();
    HEngineWindows::Install(windows);
    const auto first = Load(Stored("ProgramSwitcher"));
    const auto copy = first->Clone(); // copies keep the identity
    const auto second = Load(Stored("ProgramSwitcher"));
    EXPECT_EQ(first->DoAction(), 5);
    EXPECT_EQ(copy->DoAction(), 0.5f);
    EXPECT_EQ(windows->steps, 1);
    EXPECT_EQ(second->DoAction(), 5);
    EXPECT_EQ(windows->opened, 2);
    EXPECT_EQ(first->DoAction(), 5) << "its window was replaced";

    // Each kind has its own window.
    const auto launcher = Load(Stored("ApplicationLauncher"));
    EXPECT_EQ(launcher->DoAction(), 10);
    EXPECT_EQ(launcher->DoAction(), 0.5f);
    EXPECT_EQ(Load(Stored("WindowSwitcher"))->DoAction(), 5);
    EXPECT_EQ(first->DoAction(), 0.5f);
    HEngineWindows::Install(nullptr);

    // Without switcher windows the run fails with the reason.
    const auto lonely = Load(Stored("ProgramSwitcher"));
    EXPECT_EQ(lonely->DoAction(), 0);
    EXPECT_TRUE(lonely->ThisActionHasFailed());
}
