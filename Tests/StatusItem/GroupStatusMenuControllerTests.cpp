// The status items of macro groups over a real macro model loaded as the engine loads it: the
// picture and title each group's settings give, titles followed through variables and timers on
// the test clock, the menu built on opening with its auto-run macros and edit mode, and the item
// kept across a reload. The desktop is simulated; notifications travel over the test's bus.
#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XIcon.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroPreferenceFile.h"
#include "Macros/MacroGroupDisplays.h"
#include "Palette/QVMacroGroupDisplays.h"
#include "Platform/Clock.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "StatusItem/GroupStatusItemImage.h"
#include "StatusItem/GroupStatusMenuController.h"
#include "StatusItem/StatusMenuModifiers.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"
#include "FreshVariableStoreTest.h"
#include "LogTestSupport.h"
#include "TestSupport.h"

namespace
{
Platform::TestClock& GroupItemClock()
{
    return *std::dynamic_pointer_cast<Platform::TestClock>(Platform::Clock::Current());
}

const QString kGroupUID = QStringLiteral("G-Shown");

QVariantMap LogAction(const QString& text)
{
    return {{QStringLiteral("MacroActionType"), QStringLiteral("Log")}, {QStringLiteral("Text"), text}};
}

QVariantMap GroupMenuMacro(const QString& name, const QVariantMap& trigger, const QString& logged = {})
{
    QVariantList triggers;
    if (!trigger.isEmpty())
        triggers.append(trigger);
    return {{QStringLiteral("Name"), name},
            {QStringLiteral("UID"), QStringLiteral("M-") + name},
            {QStringLiteral("Triggers"), triggers},
            {QStringLiteral("Actions"), logged.isEmpty() ? QVariantList() : QVariantList{LogAction(logged)}}};
}

QVariantMap MenuTrigger(const QString& display = {}, bool autoRun = false)
{
    QVariantMap trigger{{QStringLiteral("MacroTriggerType"), QStringLiteral("GroupStatusMenu")}};
    if (!display.isEmpty())
        trigger.insert(QStringLiteral("Display"), display);
    if (autoRun)
        trigger.insert(QStringLiteral("AutoRun"), true);
    return trigger;
}

// One group displayed in the menu bar with the given settings over "Display" true.
QByteArray ShownGroupFile(const QVariantMap& display, const QVariantList& macros = {})
{
    QVariantMap settings{{QStringLiteral("Display"), true}};
    settings.insert(display);
    const QVariantMap group{{QStringLiteral("Name"), QStringLiteral("03)Shown & Told")},
                            {QStringLiteral("UID"), kGroupUID},
                            {QStringLiteral("DisplayInMenuBar"), settings},
                            {QStringLiteral("Macros"), macros}};
    return *PlistToData(QVariantMap{{QStringLiteral("MacroGroups"), QVariantList{group}}});
}

// The same group, no longer displayed.
QByteArray HiddenGroupFile()
{
    const QVariantMap group{{QStringLiteral("Name"), QStringLiteral("03)Shown & Told")},
                            {QStringLiteral("UID"), kGroupUID},
                            {QStringLiteral("DisplayInMenuBar"), QVariantMap{{QStringLiteral("Display"), false}}}};
    return *PlistToData(QVariantMap{{QStringLiteral("MacroGroups"), QVariantList{group}}});
}

QImage ProductIconImage()
{
    const std::optional<QVImage> image = XIcon(QVIconRegistry::kQuavrel).GetImageForDisplay();
    if (!image)
        return {};
    QImage sized(18, 18, QImage::Format_ARGB32_Premultiplied);
    sized.fill(Qt::transparent);
    QPainter painter(&sized);
    image->Draw(painter, QRectF(0, 0, 18, 18), QPainter::CompositionMode_SourceOver);
    return sized;
}

// Items and controllers are deleted once the signals they may be in have returned.
bool DeletedLater(const QPointer<QObject>& object)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return object.isNull();
}

QStringList MenuTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

class GroupStatusMenus : public FreshVariableStoreTest
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_PRIVATE_BUS();
        FreshVariableStoreTest::SetUp();
        mDesktop = std::make_shared<Platform::SimulatedDesktop>();
        mDesktop->SetScreens({Platform::DesktopScreen(QRectF(0, 0, 1000, 800), true, QRectF(0, 30, 1000, 770))});
        Platform::XDesktop::Install(mDesktop);
        TTriggerManagerDomain::CreateTriggerManagers();
        MMacroGroup::ResetActivationStateForTesting();
        mDomain = std::make_unique<MMacroDomain>();
        QVMacroGroupDisplays::Install();
        mLogFrom = TestSupport::LogLines().size();
    }
    void TearDown() override
    {
        if (!mDesktop)
            return;
        TokenText::gMockNow.reset();
        mDomain.reset();
        TTriggerManagerDomain::Terminate();
        MacroGroupDisplays::Install(nullptr);
        Platform::XDesktop::Install(nullptr);
        // Items are let go on the next loop turn.
        EXPECT_TRUE(TestSupport::RunMainLoopUntil(
            [] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return !GroupStatusMenuController::ofGroupUID(kGroupUID);
            },
            5));
        FreshVariableStoreTest::TearDown();
    }

    void Reload(const QByteArray& bytes)
    {
        MMacroPreferenceFile::LoadOrReloadAllMacros(&bytes);
        ASSERT_TRUE(TestSupport::DrainBus());
    }
    static GroupStatusMenuController* Shown() { return GroupStatusMenuController::ofGroupUID(kGroupUID); }
    // Opens the menu as a panel does and closes it again.
    static void OpenAndClose(GroupStatusMenuController& controller)
    {
        emit controller.statusMenu()->aboutToShow();
        emit controller.statusMenu()->aboutToHide();
    }
    bool Logged(const QString& text) const { return !TestSupport::LogLines().mid(mLogFrom).filter(text).isEmpty(); }
    // The executor runs on the test clock: it is moved on while waiting for the macro's line.
    bool RanUntilLogged(const QString& text)
    {
        return TestSupport::RunMainLoopUntil(
            [&] {
                GroupItemClock().Advance(0.01);
                return Logged(text);
            },
            10);
    }

    std::shared_ptr<Platform::SimulatedDesktop> mDesktop;
    std::unique_ptr<MMacroDomain> mDomain;
    qsizetype mLogFrom = 0;
};

TEST_F(GroupStatusMenus, PictureAndTitleFollowTheGroupSettings)
{
    const QImage product = ProductIconImage();
    ASSERT_FALSE(product.isNull());
    struct Case
    {
        const char* name;
        QVariantMap settings;
        bool iconOnly;
        bool productIcon;
        bool noIcon;
        QString title;
    };
    const QString longTitle(300, QLatin1Char('x'));
    const Case cases[] = {
        {"no icon, no title: the product icon, square", {{"IconType", "No"}, {"TitleType", "No"}}, true, true, false, {}},
        {"no icon, empty variable title", {{"IconType", "No"}, {"TitleType", "Variable"}, {"TitleVariable", "Nothing Here"}},
         false, false, true, QStringLiteral("Quavrel")},
        {"group name without its sort prefix", {{"IconType", "No"}, {"TitleType", "MacroGroup"}}, false, false, true,
         QStringLiteral("Shown & Told")},
        {"a custom title is expanded", {{"IconType", "No"}, {"TitleType", "Custom"}, {"Title", "Up %Calculate%1+1%"}},
         false, false, true, QStringLiteral("Up 2")},
        {"a long title is cut", {{"IconType", "No"}, {"TitleType", "Custom"}, {"Title", longTitle}}, false, false, true,
         longTitle.left(200)},
        {"the group's icon beside its name", {{"IconType", "MacroGroup"}, {"TitleType", "MacroGroup"}}, false, false,
         false, QStringLiteral("Shown & Told")},
        {"a missing named clipboard: the product icon",
         {{"IconType", "NamedClipboard"}, {"IconClipboard", "NO-SUCH-CLIP"}}, true, true,
         false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Reload(ShownGroupFile(c.settings));
        GroupStatusMenuController* controller = Shown();
        ASSERT_NE(controller, nullptr);
        ASSERT_NE(controller->statusItem(), nullptr);
        EXPECT_EQ(controller->itemIsIconOnly(), c.iconOnly);
        EXPECT_EQ(controller->autosaveName(), QStringLiteral("Group Status Menu ") + kGroupUID);
        if (c.productIcon)
        {
            EXPECT_EQ(controller->shownImage().convertToFormat(QImage::Format_ARGB32), product.convertToFormat(QImage::Format_ARGB32));
        }
        EXPECT_EQ(controller->shownImage().isNull(), c.noIcon);
        EXPECT_EQ(controller->statusItem()->toolTip(), c.title);
        // A square item's pixmaps are square; a titled one's are wider, never past eight heights.
        const QList<QSize> sizes = controller->statusItem()->icon().availableSizes();
        ASSERT_FALSE(sizes.isEmpty());
        for (const QSize& size : sizes)
        {
            if (c.iconOnly)
                EXPECT_EQ(size.width(), size.height());
            else
                EXPECT_GT(size.width(), size.height());
            EXPECT_LE(size.width(), 8 * size.height());
        }
        Reload(HiddenGroupFile());
    }
}

TEST_F(GroupStatusMenus, AVariableTitleFollowsItsVariableAndConcealsAPassword)
{
    Reload(ShownGroupFile({{"IconType", "No"}, {"TitleType", "Variable"}, {"TitleVariable", "Status Word"}}));
    GroupStatusMenuController* controller = Shown();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->listeningForVariable(), QStringLiteral("Status Word"));
    ASSERT_TRUE(QVVariables::Set(VariableInstanceInformation(), QStringLiteral("Status Word"), QStringLiteral("Busy"),
                                 QStringLiteral("test")));
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return controller->statusItem()->toolTip() == QStringLiteral("Busy"); }, 5));
    // Names ignore case: a write under another spelling is a write of the same variable.
    ASSERT_TRUE(QVVariables::Set(VariableInstanceInformation(), QStringLiteral("status WORD"), QStringLiteral("Idle"),
                                 QStringLiteral("test")));
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return controller->statusItem()->toolTip() == QStringLiteral("Idle"); }, 5));

    Reload(ShownGroupFile({{"IconType", "No"}, {"TitleType", "Variable"}, {"TitleVariable", "Door PW"}}));
    controller = Shown();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(QVVariables::Set(VariableInstanceInformation(), QStringLiteral("Door PW"), QStringLiteral("hunter2"),
                                 QStringLiteral("test")));
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return controller->statusItem()->toolTip() == QVVariables::kPasswordNotVisibleValue; }, 5));
    EXPECT_FALSE(controller->statusItem()->toolTip().contains(QStringLiteral("hunter2")));

    // No longer a variable title: nothing followed any more.
    Reload(ShownGroupFile({{"IconType", "No"}, {"TitleType", "MacroGroup"}}));
    EXPECT_TRUE(Shown()->listeningForVariable().isEmpty());
}

TEST_F(GroupStatusMenus, ATitleTypeChangeReplacesTheSquareItemUnderTheSameName)
{
    Reload(ShownGroupFile({{"IconType", "MacroGroup"}, {"TitleType", "No"}}));
    GroupStatusMenuController* controller = Shown();
    ASSERT_NE(controller, nullptr);
    QPointer<QObject> square = controller->statusItem();
    ASSERT_TRUE(controller->itemIsIconOnly());

    Reload(ShownGroupFile({{"IconType", "MacroGroup"}, {"TitleType", "MacroGroup"}}));
    ASSERT_EQ(Shown(), controller);
    EXPECT_FALSE(controller->itemIsIconOnly());
    EXPECT_NE(controller->statusItem(), square.data());
    EXPECT_EQ(controller->autosaveName(), QStringLiteral("Group Status Menu ") + kGroupUID);
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return DeletedLater(square); }, 5));

    // The group unchanged: the very same item stays, never dropped.
    QPointer<QObject> titled = controller->statusItem();
    Reload(ShownGroupFile({{"IconType", "MacroGroup"}, {"TitleType", "MacroGroup"}}));
    ASSERT_EQ(Shown(), controller);
    EXPECT_EQ(controller->statusItem(), titled.data());
    EXPECT_TRUE(controller->statusItem()->isVisible());

    // A group that stops displaying loses its item once the reload ends.
    Reload(HiddenGroupFile());
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return DeletedLater(titled) && !Shown(); }, 5));
}

TEST_F(GroupStatusMenus, ACustomTitleRefreshesOnItsPeriodOnly)
{
    struct Case
    {
        const char* name;
        qint64 period;
        bool refreshed;
    };
    for (const Case& c : {Case{"period 0: shown once", 0, false}, Case{"period 2 s", 2, true}})
    {
        SCOPED_TRACE(c.name);
        Reload(ShownGroupFile({{"IconType", "No"},
                               {"TitleType", "Custom"},
                               {"Title", "%ICUDateTime%HH:mm:ss%"},
                               {"TitleRefreshPeriod", c.period}}));
        GroupStatusMenuController* controller = Shown();
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->updatingTitle(), c.refreshed);
        const QString first = controller->statusItem()->toolTip();
        GroupItemClock().Advance(1.5);
        EXPECT_EQ(controller->statusItem()->toolTip(), first);
        GroupItemClock().Advance(1);
        EXPECT_EQ(controller->statusItem()->toolTip() != first, c.refreshed);
        Reload(HiddenGroupFile());
    }
}

TEST_F(GroupStatusMenus, MenuTextsAreRetitledEveryHalfSecondAlsoAfterTheMenuCloses)
{
    Reload(ShownGroupFile({{"IconType", "MacroGroup"}},
                          {GroupMenuMacro(QStringLiteral("Clock"), MenuTrigger(QStringLiteral("At %ICUDateTime%HH:mm:ss.SSS% & now")))}));
    GroupStatusMenuController* controller = Shown();
    ASSERT_NE(controller, nullptr);
    EXPECT_FALSE(controller->updatingMenuText());
    OpenAndClose(*controller);
    ASSERT_EQ(controller->statusMenu()->actions().size(), 1);
    QAction* item = controller->statusMenu()->actions().first();
    EXPECT_TRUE(item->text().endsWith(QStringLiteral(" && now"))) << item->text().toStdString();
    EXPECT_TRUE(controller->updatingMenuText());
    for (int tick = 0; tick < 3; ++tick)
    {
        const QString before = item->text();
        GroupItemClock().Advance(0.5);
        EXPECT_NE(item->text(), before);
    }
    // Gone with the group: the timer with it.
    Reload(HiddenGroupFile());
    EXPECT_EQ(GroupItemClock().ArmedTimerCount(), 0u);
}

TEST_F(GroupStatusMenus, AutoRunMacrosRunOnOpeningExceptInEditMode)
{
    Reload(ShownGroupFile({{"IconType", "MacroGroup"}},
                          {GroupMenuMacro(QStringLiteral("02)Opener"), MenuTrigger({}, true), QStringLiteral("opener ran")),
                           GroupMenuMacro(QStringLiteral("01)Plain"), MenuTrigger(), QStringLiteral("plain ran"))}));
    GroupStatusMenuController* controller = Shown();
    ASSERT_NE(controller, nullptr);

    // Edit mode first: nothing runs, every item edits.
    mDesktop->SetModifierFlags(StatusMenuModifiers::kOption);
    OpenAndClose(*controller);
    EXPECT_EQ(MenuTexts(controller->statusMenu()),
              (QStringList{QStringLiteral("Edit: 01)Plain"), QStringLiteral("Edit: 02)Opener"), QStringLiteral("-"),
                           QStringLiteral("Edit: Macro Group “03)Shown && Told”")}));
    EXPECT_FALSE(controller->updatingMenuText());

    mDesktop->SetModifierFlags(0);
    OpenAndClose(*controller);
    EXPECT_EQ(MenuTexts(controller->statusMenu()), (QStringList{QStringLiteral("Plain"), QStringLiteral("Opener")}));
    EXPECT_TRUE(RanUntilLogged(QStringLiteral("opener ran")));
    EXPECT_FALSE(Logged(QStringLiteral("plain ran")));

    // Choosing an item runs its macro.
    controller->statusMenu()->actions().first()->trigger();
    EXPECT_TRUE(RanUntilLogged(QStringLiteral("plain ran")));
    const qsizetype openerRuns = TestSupport::LogLines().mid(mLogFrom).filter(QStringLiteral("opener ran")).size();
    mDesktop->SetModifierFlags(StatusMenuModifiers::kOption);
    OpenAndClose(*controller);
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(TestSupport::LogLines().mid(mLogFrom).filter(QStringLiteral("opener ran")).size(), openerRuns);
}

TEST_F(GroupStatusMenus, TheMenuListsTriggeredMacrosOrAllOfThem)
{
    for (const bool all : {true, false})
    {
        SCOPED_TRACE(all ? "include all" : "only triggered");
        Reload(ShownGroupFile({{"IconType", "MacroGroup"}, {"IncludeAllMacros", all}},
                              {GroupMenuMacro(QStringLiteral("Zeta"), MenuTrigger(QStringLiteral("Zeta's title"))),
                               GroupMenuMacro(QStringLiteral("Alpha"), {})}));
        GroupStatusMenuController* controller = Shown();
        ASSERT_NE(controller, nullptr);
        OpenAndClose(*controller);
        EXPECT_EQ(MenuTexts(controller->statusMenu()),
                  all ? QStringList({QStringLiteral("Alpha"), QStringLiteral("Zeta's title")})
                      : QStringList{QStringLiteral("Zeta's title")});
    }
    // No macros: the one item that opens the group.
    Reload(ShownGroupFile({{"IconType", "MacroGroup"}, {"IncludeAllMacros", false}}, {}));
    OpenAndClose(*Shown());
    EXPECT_EQ(MenuTexts(Shown()->statusMenu()), QStringList{QStringLiteral("No Macros")});
    EXPECT_FALSE(Shown()->updatingMenuText());
}

TEST_F(GroupStatusMenus, ANamedClipboardIconFallsBackToTheProductIconWhenDeleted)
{
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const QString uid = QStringLiteral("CLIP-ICON-1");
    CSClipboardDomain::InsertClipDataSet(
        CSClipboardDataSet::MakeShared(QStringLiteral("Icon Clip"), XClipboardDataSet::MakeShared(*QVImage::FromQImage(red)), uid),
        QString());
    Reload(ShownGroupFile({{"IconType", "NamedClipboard"}, {"IconClipboard", uid}}));
    GroupStatusMenuController* controller = Shown();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->listeningForNamedClipboardChanges());
    EXPECT_EQ(controller->shownImage().pixelColor(9, 9), QColor(Qt::red));

    CSClipboardDomain::DeleteClipDataSetAt(CSClipboardDomain::GetClipDataSetIndex(CSClipboardDomain::GetClipDataSetByUID(uid)));
    XNotificationCenter::PostApplicationInternalNotification(kQVClipDataChangedNotification);
    EXPECT_EQ(controller->shownImage().convertToFormat(QImage::Format_ARGB32),
              ProductIconImage().convertToFormat(QImage::Format_ARGB32));
}

} // namespace
