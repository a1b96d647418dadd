// A Macros window's back and forward history: the steps, the limit, deleted macros, the two
// menus and choosing from them, the saved settings and the history older editors kept.
#include <gtest/gtest.h>

#include <QTest>
#include <QToolButton>

#include "Defines/QVPreferences.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVSegmentedControl.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "MacrosWindow/MacroHistoryController.h"
#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "TestSupport.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "UITestSupport.h"

namespace
{
QString HistoryUID(int n)
{
    return QStringLiteral("415E0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}
// Macros A … by number: 1 is "A", 2 is "B" …
QString HistoryName(int n)
{
    return QString(QChar(u'A' + n - 1));
}

class MacroHistoryTest : public ::testing::Test, public MacroHistoryControllerProtocol
{
protected:
    void SetUp() override
    {
        Platform::SetProcessRole(Platform::ProcessRole::Editor);
        TTriggerManagerDomain::CreateTriggerManagers();
        QVariantList macros;
        for (int n = 1; n <= 22; ++n)
            macros.append(QVariantMap{{QStringLiteral("UID"), HistoryUID(n)},
                                      {QStringLiteral("Name"), HistoryName(n)},
                                      {QStringLiteral("Actions"), QVariantList()},
                                      {QStringLiteral("Triggers"), QVariantList()}});
        mDomain = std::make_unique<MMacroDomain>();
        mDomain->LoadFromPropertyList(
            QVariantMap{{QStringLiteral("MacroGroups"),
                         QVariantList{QVariantMap{{QStringLiteral("UID"), HistoryUID(100)},
                                                  {QStringLiteral("Name"), u"Group"_qs},
                                                  {QStringLiteral("Macros"), macros}}}}},
            std::nullopt);
        mControl = std::make_unique<QVSegmentedControl>();
        mControl->setSegmentCount(2);
        MacroHistoryController::setMaxPastForTesting(20);
        mHistory = std::make_unique<MacroHistoryController>(mControl.get(), this);
        mHistory->awakeFromNib();
    }
    void TearDown() override
    {
        mHistory.reset();
        mDomain.reset();
        for (const auto* id : {&QVPreferences::kMacroHistorySavedPastID, &QVPreferences::kMacroHistorySavedFutureID})
            QVPreferences::Remove(*id);
        QVPreferences::Remove(QVPreferences::kMacroHistorySavedCurrentID);
        QVPreferences::Remove(QVPreferences::kMacroScrollPositionID);
        TTriggerManagerDomain::Terminate();
        Platform::SetProcessRole(Platform::ProcessRole::Engine);
    }

    void Show(std::initializer_list<int> macros)
    {
        for (int n : macros)
            mHistory->selectionChanged(n ? std::optional<QString>(HistoryUID(n)) : std::nullopt);
    }
    static QStringList UIDs(std::initializer_list<int> macros)
    {
        QStringList uids;
        for (int n : macros)
            uids.append(HistoryUID(n));
        return uids;
    }
    void ExpectState(std::initializer_list<int> past, std::optional<int> current, std::initializer_list<int> future)
    {
        EXPECT_EQ(mHistory->past(), UIDs(past));
        EXPECT_EQ(mHistory->current(), current ? std::optional<QString>(HistoryUID(*current)) : std::nullopt);
        EXPECT_EQ(mHistory->future(), UIDs(future));
        EXPECT_EQ(mControl->buttonForSegment(0)->isEnabled(), past.size() > 0);
        EXPECT_EQ(mControl->buttonForSegment(1)->isEnabled(), future.size() > 0);
    }
    static QStringList Titles(QVMenu* menu)
    {
        QStringList titles;
        for (QVMenuItem* item : menu->items())
            titles.append(item->title());
        return titles;
    }

    void macroHistoryControllerSelectMacroUID(const QString& uid) override { mSelected.append(uid); }

    std::unique_ptr<MMacroDomain> mDomain;
    std::unique_ptr<QVSegmentedControl> mControl;
    std::unique_ptr<MacroHistoryController> mHistory;
    QStringList mSelected;
};

TEST_F(MacroHistoryTest, StepsBackAndAShownMacroEndsTheWayForward)
{
    Show({1, 2, 3});
    ExpectState({1, 2}, 3, {});
    mHistory->doBackward();
    ExpectState({1}, 2, {3});
    EXPECT_EQ(mSelected, UIDs({2}));
    mHistory->doForward();
    ExpectState({1, 2}, 3, {});
    mHistory->doBackward();
    Show({4});
    ExpectState({1, 2}, 4, {});
}

TEST_F(MacroHistoryTest, AMacroShownAgainLeavesThePast)
{
    Show({1, 2, 1});
    ExpectState({2}, 1, {});
}

TEST_F(MacroHistoryTest, ShowingNoMacroKeepsTheFutureAndGoesBackWithoutAddingToIt)
{
    Show({1, 2});
    mHistory->doBackward();
    ExpectState({}, 1, {2});
    Show({0});
    ExpectState({1}, std::nullopt, {2});
    mHistory->doBackward();
    ExpectState({}, 1, {2});
}

TEST_F(MacroHistoryTest, ThePastHoldsAtMostTheLimit)
{
    for (int n = 1; n <= 22; ++n)
        Show({n});
    QStringList expected;
    for (int n = 2; n <= 21; ++n)
        expected.append(HistoryUID(n));
    EXPECT_EQ(mHistory->past(), expected);
    EXPECT_EQ(mHistory->current(), HistoryUID(22));
}

TEST_F(MacroHistoryTest, ADeletedMacroLeavesBothListsAndTheMenus)
{
    Show({1, 2, 3, 4});
    mHistory->doBackward();
    mHistory->doBackward();
    // Past [A], current B, future [D, C].
    for (int n : {1, 2, 4})
    {
        MMacro* macro = MMacroSerializedObject::FindMacroByUID(HistoryUID(n));
        macro->GetOwningGroup()->RemoveMacro(macro);
        delete macro;
    }
    mHistory->forwardBackwardMenuNeedsUpdate(mHistory->futureMenu());
    EXPECT_EQ(Titles(mHistory->futureMenu()), QStringList{u"C"_qs});
    mHistory->validateEntries();
    EXPECT_TRUE(mHistory->past().isEmpty());
    EXPECT_EQ(mHistory->current(), std::nullopt);
    EXPECT_EQ(mHistory->future(), UIDs({3}));
}

TEST_F(MacroHistoryTest, TheMenusListEachDirectionAndChoosingJumpsThere)
{
    // Past [A, B], current C, future [E, D]: D is next.
    mHistory->restoreFromSettings(QVariantMap{{QStringLiteral("Past"), QVariantList{HistoryUID(1), HistoryUID(2)}},
                                              {QStringLiteral("Current"), HistoryUID(3)},
                                              {QStringLiteral("Future"), QVariantList{HistoryUID(5), HistoryUID(4)}}});
    ExpectState({1, 2}, 3, {5, 4});
    mHistory->forwardBackwardMenuNeedsUpdate(mHistory->pastMenu());
    EXPECT_EQ(Titles(mHistory->pastMenu()), (QStringList{u"B"_qs, u"A"_qs}));
    mHistory->forwardBackwardMenuNeedsUpdate(mHistory->futureMenu());
    EXPECT_EQ(Titles(mHistory->futureMenu()), (QStringList{u"D"_qs, u"E"_qs}));

    mHistory->doSelectEntry(mHistory->futureMenu()->items().back());
    ExpectState({1, 2, 3, 4}, 5, {});
    EXPECT_EQ(mSelected, UIDs({5}));
}

TEST_F(MacroHistoryTest, AStaleMenuItemChangesNothing)
{
    Show({1, 2});
    mHistory->forwardBackwardMenuNeedsUpdate(mHistory->pastMenu());
    QVMenuItem* item = mHistory->pastMenu()->items().front();
    MMacro* macro = MMacroSerializedObject::FindMacroByUID(HistoryUID(1));
    macro->GetOwningGroup()->RemoveMacro(macro);
    delete macro;
    mHistory->doSelectEntry(item);
    QVMenuItem bad(u"bad"_qs);
    bad.setRepresentedObject(QVariant::fromValue(MacroHistoryRepresentation{UIDs({2}), 5}));
    mHistory->doSelectEntry(&bad);
    EXPECT_TRUE(mSelected.isEmpty());
    EXPECT_EQ(mHistory->current(), HistoryUID(2));
}

TEST_F(MacroHistoryTest, SettingsRoundTripAndIgnoreWrongTypes)
{
    Show({1, 2, 3});
    mHistory->doBackward();
    mHistory->setMacroScrollPosition(42.5f, HistoryUID(2));
    mHistory->setMacroScrollPosition(7.f, u"gone"_qs);
    const QVariantMap saved = mHistory->settings();
    EXPECT_EQ(saved.value(QStringLiteral("ScrollPositions")).toMap().keys(), QStringList{HistoryUID(2)});

    MacroHistoryController restored;
    restored.restoreFromSettings(saved);
    EXPECT_EQ(restored.past(), UIDs({1}));
    EXPECT_EQ(restored.current(), HistoryUID(2));
    EXPECT_EQ(restored.future(), UIDs({3}));
    EXPECT_FLOAT_EQ(restored.macroScrollPositionForMacro(HistoryUID(2)), 42.5f);
    EXPECT_FLOAT_EQ(restored.macroScrollPositionForMacro(HistoryUID(3)), 0.f);

    MacroHistoryController malformed;
    malformed.restoreFromSettings(QVariantMap{{QStringLiteral("Past"), HistoryUID(1)},
                                              {QStringLiteral("Current"), QString()}});
    EXPECT_TRUE(malformed.past().isEmpty());
    EXPECT_EQ(malformed.current(), std::nullopt);
}

TEST_F(MacroHistoryTest, OlderEditorsHistoryLoadsFromThePreferences)
{
    QVPreferences::Set(QVPreferences::kMacroHistorySavedPastID, QVariant(QVariantList{HistoryUID(1), u"gone"_qs}));
    QVPreferences::Set(QVPreferences::kMacroHistorySavedFutureID, QVariant(QVariantList{HistoryUID(3)}));
    QVPreferences::Set(QVPreferences::kMacroHistorySavedCurrentID, HistoryUID(2));
    MacroHistoryController loaded;
    loaded.load();
    EXPECT_EQ(loaded.past(), UIDs({1}));
    EXPECT_EQ(loaded.current(), HistoryUID(2));
    EXPECT_EQ(loaded.future(), UIDs({3}));
}
} // namespace

namespace
{
TEST_F(MacroHistoryTest, AClickStepsAndHoldingTheSegmentDownOpensItsMenu)
{
    // As the window wires it.
    mControl->setTarget(mHistory.get());
    mControl->setAction(QByteArrayLiteral("doForwardBackward:"));
    mControl->resize(60, 24);
    mControl->show();
    auto& clock = static_cast<Platform::TestClock&>(*Platform::Clock::Current());
    Show({1, 2, 3});
    const struct
    {
        const char* name;
        int segment;
        bool hold;
        QStringList selected;
        bool menuShown;
    } cases[] = {
        {"a click on back", 0, false, {HistoryUID(2)}, false},
        {"a click on forward", 1, false, {HistoryUID(3)}, false},
        // Held down: the menu instead of a step.
        {"back held down", 0, true, {}, true},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        mSelected.clear();
        QToolButton* button = mControl->buttonForSegment(test.segment);
        QVMenu* menu = test.segment == 0 ? mHistory->pastMenu() : mHistory->futureMenu();
        QTest::mousePress(button, Qt::LeftButton);
        if (test.hold)
        {
            clock.Advance(QVSegmentedControl::kMenuHoldDelay);
            EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return menu->isVisible(); }));
        }
        QTest::mouseRelease(button, Qt::LeftButton);
        // A late firing of the hold delay opens nothing after a click.
        clock.Advance(QVSegmentedControl::kMenuHoldDelay);
        TestSupport::RunPendingEvents();
        EXPECT_EQ(mSelected, test.selected);
        EXPECT_EQ(menu->isVisible(), test.menuShown);
        menu->hide();
    }
}
} // namespace
