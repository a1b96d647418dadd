// The concrete palettes over a real macro model loaded as the engine loads it: group palettes
// kept across a reload and placed under the pointer, the launch button, live settings edits,
// the global macro palette, the active-groups palette and the applications palette. Screens,
// the pointer and the running applications come from the simulated desktop; notifications
// travel over the test's private bus.
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>

#include "Actions/Executor/MacroPaletteItemActions.h"
#include "Defines/QVPreferences.h"
#include "FakeEditor.h"
#include "HIFramework/QVEvent.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MFramework/QVExcludedApplications.h"
#include "MFramework/ThemedPaletteInfo.h"
#include "MFramework/ThemedPaletteThemes.h"
#include "MFramework/XApplicationIdentifier.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroPreferenceFile.h"
#include "Macros/MMacroSerializedObject.h"
#include "Macros/MacroGroupDisplays.h"
#include "Palette/ActiveMacroGroupsPaletteController.h"
#include "Palette/ApplicationPaletteController.h"
#include "Palette/MacroGroupPaletteController.h"
#include "Palette/MacroPaletteController.h"
#include "Palette/QVMacroGroupDisplays.h"
#include "Platform/Clock.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "Themed/HUDPanel.h"
#include "Themed/ThemedPaletteController.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"
#include "XCAF/XRunningApplicationsList.h"
#include "LogTestSupport.h"
#include "TestSupport.h"
#include "UITestSupport.h"
#include "Utility/Keyboard/Modifiers.h"

namespace
{
Platform::TestClock& TestClock()
{
    return *std::dynamic_pointer_cast<Platform::TestClock>(Platform::Clock::Current());
}

QVariantMap Macro(const QString& group, const QString& name, const QVariantList& triggers = {})
{
    return {{QStringLiteral("Name"), name},
            {QStringLiteral("UID"), QStringLiteral("M-%1-%2").arg(group, name)},
            {QStringLiteral("Triggers"), triggers},
            {QStringLiteral("Actions"), QVariantList()}};
}

// A group shown with its palette, with macros named `macros`.
QVariantMap Group(const QString& name, const QStringList& macros, const QVariantMap& extra = {})
{
    QVariantList list;
    for (const QString& macro : macros)
        list.append(Macro(name, macro));
    QVariantMap group{{QStringLiteral("Name"), name},
                      {QStringLiteral("UID"), QStringLiteral("G-") + name},
                      {QStringLiteral("Activate"), QStringLiteral("AlwaysWithPalette")},
                      {QStringLiteral("Macros"), list}};
    group.insert(extra);
    return group;
}

QVariantMap OwnSettings(bool useTrigger = false)
{
    return {{QStringLiteral("UseDefaultInstead"), false}, {QStringLiteral("UseTrigger"), useTrigger}};
}

QByteArray File(const QVariantList& groups)
{
    return *PlistToData(QVariantMap{{QStringLiteral("MacroGroups"), groups}});
}

template <typename T>
std::vector<T*> Open()
{
    std::vector<T*> open;
    for (QVWindowController* controller : qvr::windowControllersWithClass(T::staticMetaObject))
        if (auto* palette = static_cast<T*>(controller); palette->panel() && palette->panel()->isVisible())
            open.push_back(palette);
    return open;
}

QStringList Titles(ThemedPaletteWindowController& palette)
{
    QStringList titles;
    for (const MacroPaletteItem& item : palette.themedPaletteController()->macroList())
        titles << MacroPaletteItemActions::GetSortName(item);
    return titles;
}

// The simulated desktop, counting how often it is asked whether a process still runs (on this
// system a read of /proc).
struct ProcessCountingDesktop : Platform::SimulatedDesktop
{
    std::atomic<int> processQuestions{0};
    bool IsProcessRunning(qint64 processIdentifier) override
    {
        ++processQuestions;
        return SimulatedDesktop::IsProcessRunning(processIdentifier);
    }
};

class MacroPalettes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_PRIVATE_BUS();
        QVLayoutLoader::InstallToolkitClasses();
        ThemedPaletteThemeStandard::InstallThemes();
        ThemedPaletteInfo::ResetKindsForTesting();
        mDesktop = std::make_shared<ProcessCountingDesktop>();
        mDesktop->SetScreens({Platform::DesktopScreen(QRectF(0, 0, 1000, 800), true, QRectF(0, 30, 1000, 770))});
        mDesktop->SetMouseLocation(QPointF(5, 5));
        Platform::XDesktop::Install(mDesktop);
        TTriggerManagerDomain::CreateTriggerManagers();
        MMacroGroup::ResetActivationStateForTesting();
        mDomain = std::make_unique<MMacroDomain>();
        QVMacroGroupDisplays::Install();
    }
    void TearDown() override
    {
        if (!mDesktop)
            return;
        ActiveMacroGroupsPaletteController::Hide();
        ApplicationPaletteController::Stop();
        mDomain.reset();
        for (QVWindowController* controller : qvr::windowControllersWithClass(ThemedPaletteWindowController::staticMetaObject))
            if (auto* palette = static_cast<ThemedPaletteWindowController*>(controller); palette->panel())
                palette->panel()->CloseWindowNow();
        // The panels close a moment later on the clock: gone before the next test begins.
        TestClock().Advance(0.01);
        EXPECT_TRUE(TestSupport::RunMainLoopUntil(
            [] {
                if (ActiveMacroGroupsPaletteController::IsVisible())
                    return false;
                for (QVWindowController* controller :
                     qvr::windowControllersWithClass(ThemedPaletteWindowController::staticMetaObject))
                    if (auto* palette = static_cast<ThemedPaletteWindowController*>(controller);
                        palette->panel() && palette->panel()->isVisible())
                        return false;
                return true;
            },
            5));
        TTriggerManagerDomain::Terminate();
        MacroGroupDisplays::Install(nullptr);
        XRunningApplicationsList::Stop();
        Platform::XDesktop::Install(nullptr);
        QVExcludedApplications::ResetForTesting();
    }

    // Loads as the engine reloads and lets the announcements of the load arrive.
    void Reload(const QByteArray& bytes)
    {
        MMacroPreferenceFile::LoadOrReloadAllMacros(&bytes);
        ASSERT_TRUE(TestSupport::DrainBus());
    }
    static MacroGroupPaletteController* PaletteOf(const QString& group)
    {
        for (MacroGroupPaletteController* palette : Open<MacroGroupPaletteController>())
            if (palette->groupUID() == QStringLiteral("G-") + group)
                return palette;
        return nullptr;
    }

    std::shared_ptr<ProcessCountingDesktop> mDesktop;
    std::unique_ptr<MMacroDomain> mDomain;
};

TEST_F(MacroPalettes, AGroupPaletteSurvivesAReloadInPlaceAndGoesWhenItsGroupDoes)
{
    Reload(File({Group(QStringLiteral("Tools"), {QStringLiteral("Archive"), QStringLiteral("Backup")}),
                 Group(QStringLiteral("Other"), {QStringLiteral("One")})}));
    MacroGroupPaletteController* palette = PaletteOf(QStringLiteral("Tools"));
    ASSERT_NE(palette, nullptr);
    HUDPanel* panel = palette->panel();
    const WId window = panel->winId();
    panel->setFrame(QRectF(321, 222, panel->frame().width(), panel->frame().height()));
    const QRectF frame = panel->frame();
    const float expansion = palette->expansion();

    // The same file again: the same window, where it was, as it was.
    const QByteArray same = File({Group(QStringLiteral("Tools"), {QStringLiteral("Archive"), QStringLiteral("Backup")}),
                                  Group(QStringLiteral("Other"), {QStringLiteral("One")})});
    Reload(same);
    ASSERT_EQ(PaletteOf(QStringLiteral("Tools")), palette);
    EXPECT_EQ(palette->panel(), panel);
    EXPECT_EQ(panel->winId(), window);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->frame(), frame);
    EXPECT_EQ(palette->expansion(), expansion);

    // A third macro: still the same window, with the new content.
    Reload(File({Group(QStringLiteral("Tools"), {QStringLiteral("Archive"), QStringLiteral("Backup"), QStringLiteral("Copy")}),
                 Group(QStringLiteral("Other"), {QStringLiteral("One")})}));
    ASSERT_EQ(PaletteOf(QStringLiteral("Tools")), palette);
    EXPECT_EQ(panel->winId(), window);
    EXPECT_EQ(Titles(*palette), (QStringList{QStringLiteral("Archive"), QStringLiteral("Backup"), QStringLiteral("Copy")}));

    // A group that is not in the new file loses its palette once the reload ends.
    Reload(File({Group(QStringLiteral("Tools"), {QStringLiteral("Archive")})}));
    TestClock().Advance(1);
    EXPECT_EQ(PaletteOf(QStringLiteral("Other")), nullptr);
    EXPECT_EQ(PaletteOf(QStringLiteral("Tools")), palette);

    // A file that cannot be read leaves no macros: the waiting palettes close all the same.
    Reload(QByteArray("not a macro file"));
    TestClock().Advance(1);
    EXPECT_TRUE(Open<MacroGroupPaletteController>().empty());
}

TEST_F(MacroPalettes, UnderThePointerIgnoresTheSavedPlace)
{
    QVPreferences::PreferenceID id;
    QVPreferences::GetUIDLocationPreferenceID(&id, QStringLiteral("G-Tools"));
    struct Case
    {
        const char* name;
        bool underMouse;
    };
    for (const Case& c : {Case{"saved place", false}, Case{"under the pointer", true}})
    {
        SCOPED_TRACE(c.name);
        // Saved at the top left; the pointer near the middle (top-down points).
        QVPreferences::Set(id, qvr::StoredPositionFromFrame(QRectF(10, 600, 150, 100), 800));
        mDesktop->SetMouseLocation(QPointF(500, 400));
        Reload(File({Group(QStringLiteral("Tools"), {QStringLiteral("Archive"), QStringLiteral("Backup")},
                           {{QStringLiteral("PaletteUnderMouse"), c.underMouse}})}));
        MacroGroupPaletteController* palette = PaletteOf(QStringLiteral("Tools"));
        ASSERT_NE(palette, nullptr);
        const QRectF frame = palette->panel()->frame();
        const QPointF centre(frame.center().x(), 800 - frame.center().y());
        if (c.underMouse)
        {
            EXPECT_NEAR(centre.x(), 500, 1);
            EXPECT_NEAR(centre.y(), 400, 1);
        }
        else
        {
            EXPECT_LT(frame.x(), 50);
            EXPECT_GT(frame.y(), 500);
        }
        Reload(File({}));
    }
}

TEST_F(MacroPalettes, TheLaunchButtonEditsTheGroupWithOptionAndLaunchesTheEditorOtherwise)
{
    FakeEditor editor;
    const TestSupport::ServedOnPrivateBus served(&editor, QStringLiteral("/com/tollmere/quavrel/editor"),
                                                 QStringLiteral("com.tollmere.quavrel.editor"));
    ASSERT_TRUE(served);
    Reload(File({Group(QStringLiteral("Tools"), {QStringLiteral("Archive")})}));
    MacroGroupPaletteController* palette = PaletteOf(QStringLiteral("Tools"));
    ASSERT_NE(palette, nullptr);

    palette->LaunchQuavrelWithModifiers(QVEvent::ModifierFlagsFromQt(Qt::AltModifier));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !editor.requests.isEmpty(); }));
    EXPECT_EQ(editor.requests, QStringList{QStringLiteral("EditMacro G-Tools 0")});

    // A plain click starts the editor program; the test program has none beside it, which the
    // launch reports as its caller error.
    const qsizetype before = TestSupport::LogLines().filter(QStringLiteral("url")).size();
    palette->LaunchQuavrelWithModifiers(0);
    palette->LaunchQuavrelWithModifiers(QVEvent::ModifierFlagsFromQt(Qt::AltModifier | Qt::ShiftModifier));
    EXPECT_EQ(TestSupport::LogLines().filter(QStringLiteral("url")).size(), before + 2);
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(editor.requests.size(), 1);
}

TEST_F(MacroPalettes, ADefaultSettingsEditReachesOnlyThePalettesUsingTheDefault)
{
    Reload(File({Group(QStringLiteral("Plain"), {QStringLiteral("One")}),
                 Group(QStringLiteral("Own"), {QStringLiteral("Two")}, {{QStringLiteral("Theme"), OwnSettings()}})}));
    ActiveMacroGroupsPaletteController::Show();
    ActiveMacroGroupsPaletteController* active = ActiveMacroGroupsPaletteController::open();
    ASSERT_NE(active, nullptr);
    MacroGroupPaletteController* plain = PaletteOf(QStringLiteral("Plain"));
    MacroGroupPaletteController* own = PaletteOf(QStringLiteral("Own"));
    ASSERT_TRUE(plain && own);
    ASSERT_EQ(plain->themedPaletteController()->theme().mColumns, own->themedPaletteController()->theme().mColumns);
    const ThemedPaletteInfo ownBefore = own->themedPaletteController()->theme();

    XNotificationCenter::PostNotification(
        QStringLiteral("QV_ThemeEditorChanged"),
        QVariantMap{{QStringLiteral("UID"), ThemedPaletteInfo::UID(ThemedPaletteInfoKinds::kDefault)},
                    {QStringLiteral("Value"), QVariantMap{{QStringLiteral("UseDefaultInstead"), false},
                                                          {QStringLiteral("Columns"), qint64(3)}}}});
    XNotificationCenter::PostNotification(QStringLiteral("QV_ThemeEditorChangedDefaultTheme"));
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(plain->themedPaletteController()->theme().mColumns, 3);
    EXPECT_EQ(active->themedPaletteController()->theme().mColumns, 3);
    EXPECT_EQ(own->themedPaletteController()->theme(), ownBefore);
}

TEST_F(MacroPalettes, TheActiveGroupsPaletteIsOneAtMostAndListsTheActiveGroups)
{
    // Hiding with none open does nothing.
    ActiveMacroGroupsPaletteController::Hide();
    EXPECT_FALSE(ActiveMacroGroupsPaletteController::IsVisible());

    Reload(File({Group(QStringLiteral("Tools"), {QStringLiteral("A")}),
                 Group(QStringLiteral("(b) Later"), {QStringLiteral("B")}),
                 Group(QStringLiteral("Off"), {QStringLiteral("C")}, {{QStringLiteral("IsActive"), false}})}));
    ActiveMacroGroupsPaletteController::Show();
    ActiveMacroGroupsPaletteController* first = ActiveMacroGroupsPaletteController::open();
    ActiveMacroGroupsPaletteController::Show();
    EXPECT_EQ(ActiveMacroGroupsPaletteController::open(), first);
    EXPECT_EQ(Open<ActiveMacroGroupsPaletteController>().size(), 1u);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->panel()->windowTitle(), QStringLiteral("Active Macro Groups"));
    EXPECT_EQ(Titles(*first), (QStringList{QStringLiteral("(b) Later"), QStringLiteral("Tools")}));

    ActiveMacroGroupsPaletteController::Hide();
    TestClock().Advance(1);
    EXPECT_FALSE(ActiveMacroGroupsPaletteController::IsVisible());
    EXPECT_TRUE(Open<ActiveMacroGroupsPaletteController>().empty());
}

TEST_F(MacroPalettes, AGroupsEntryOpensTheGroupInTheEditorWithOrWithoutOption)
{
    FakeEditor editor;
    const TestSupport::ServedOnPrivateBus served(&editor, QStringLiteral("/com/tollmere/quavrel/editor"),
                                                 QStringLiteral("com.tollmere.quavrel.editor"));
    ASSERT_TRUE(served);
    Reload(File({Group(QStringLiteral("Tools"), {QStringLiteral("A")})}));
    ActiveMacroGroupsPaletteController::Show();
    ActiveMacroGroupsPaletteController* active = ActiveMacroGroupsPaletteController::open();
    ASSERT_NE(active, nullptr);
    ASSERT_EQ(Titles(*active), QStringList{QStringLiteral("Tools")});
    for (const bool option : {false, true})
        ASSERT_TRUE(active->FireMacroByIndex(0, 0, option));
    // The entries fire a moment later, from copies.
    TestClock().Advance(0.01);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return editor.requests.size() >= 2; }));
    EXPECT_EQ(editor.requests, (QStringList{QStringLiteral("EditMacro G-Tools 0"), QStringLiteral("EditMacro G-Tools 0")}));
}

TEST_F(MacroPalettes, AGroupsEntryKeepsItsSortingPrefixAndAMacrosLosesIt)
{
    Reload(File({Group(QStringLiteral("01)Tools"), {QStringLiteral("02)Backup"), QStringLiteral("(a)b")})}));
    ActiveMacroGroupsPaletteController::Show();
    ThemedPaletteController* content = ActiveMacroGroupsPaletteController::open()->themedPaletteController();
    ASSERT_EQ(content->filledCells().size(), 1u);
    EXPECT_EQ(content->cellTitle(content->filledCells()[0]), QStringLiteral("01)Tools"));
    MacroGroupPaletteController* palette = PaletteOf(QStringLiteral("01)Tools"));
    ASSERT_NE(palette, nullptr);
    QStringList shown;
    for (const int32_t cell : palette->themedPaletteController()->filledCells())
        shown << palette->themedPaletteController()->cellTitle(cell);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("(a)b"), QStringLiteral("Backup")}));
    EXPECT_EQ(palette->panel()->windowTitle(), QStringLiteral("Tools")) << "the palette's title loses it";
}

TEST_F(MacroPalettes, OnlyAGroupPaletteShowsAMacrosPaletteTriggerAsItsTrigger)
{
    QVPreferences::Set(QVPreferences::kGlobalMacroPaletteStyleID, OwnSettings(true));
    QVariantMap group = Group(QStringLiteral("Tools"), {}, {{QStringLiteral("Theme"), OwnSettings(true)}});
    group.insert(QStringLiteral("Macros"),
                 QVariantList{Macro(QStringLiteral("Tools"), QStringLiteral("Pinned"),
                                    {QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("MacroPalette")}}})});
    Reload(File({group}));
    MacroPaletteController* global = MacroPaletteController::sharedMacroPaletteController();
    ASSERT_NE(global, nullptr);
    global->ResyncMatrix(true);
    MacroGroupPaletteController* palette = PaletteOf(QStringLiteral("Tools"));
    ASSERT_NE(palette, nullptr);
    ASSERT_EQ(Titles(*global), QStringList{QStringLiteral("Pinned")});
    ASSERT_EQ(Titles(*palette), QStringList{QStringLiteral("Pinned")});
    EXPECT_EQ(global->themedPaletteController()->cellTrigger(0), QString());
    EXPECT_FALSE(palette->themedPaletteController()->cellTrigger(0).isEmpty());
    EXPECT_EQ(global->panel()->windowTitle(), QStringLiteral("Quavrel"));
    const auto item = global->themedPaletteController()->macroList().at(0);
    EXPECT_NE(MacroPaletteItemActions::GetMacro(item), nullptr) << item.mMacroUID.toStdString();
}

TEST_F(MacroPalettes, TheGlobalPaletteClosesByHidingAndComesBackWhereItWas)
{
    QVariantMap group = Group(QStringLiteral("Tools"), {});
    group.insert(QStringLiteral("Macros"),
                 QVariantList{Macro(QStringLiteral("Tools"), QStringLiteral("Pinned"),
                                    {QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("MacroPalette")}}})});
    group.insert(QStringLiteral("Activate"), QStringLiteral("Normal"));
    Reload(File({group}));
    MacroPaletteController* global = MacroPaletteController::sharedMacroPaletteController();
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(MacroPaletteController::sharedMacroPaletteController(), global);
    ASSERT_TRUE(global->panel()->isVisible());
    global->panel()->setFrame(QRectF(400, 300, global->panel()->frame().width(), global->panel()->frame().height()));
    const QRectF frame = global->panel()->frame();

    global->CloseWindow(nullptr);
    TestClock().Advance(1);
    EXPECT_FALSE(global->panel()->isVisible());
    EXPECT_EQ(MacroPaletteController::existing(), global) << "closing only hides it";
    MacroPaletteController::togglePalette();
    EXPECT_TRUE(global->panel()->isVisible());
    EXPECT_EQ(global->panel()->frame(), frame);
    MacroPaletteController::togglePalette();
    EXPECT_FALSE(global->panel()->isVisible());
    MacroPaletteController::showPalette();
    EXPECT_TRUE(global->panel()->isVisible());
}

TEST_F(MacroPalettes, TheGlobalPaletteTakesOnlyWellFormedEditsOfItsOwnSettings)
{
    MacroPaletteController* global = MacroPaletteController::sharedMacroPaletteController();
    ASSERT_NE(global, nullptr);
    const QString globalUID = ThemedPaletteInfo::UID(ThemedPaletteInfoKinds::kGlobal);
    const auto columns = [](qint64 n) {
        return QVariantMap{{QStringLiteral("UseDefaultInstead"), false}, {QStringLiteral("Columns"), n}};
    };
    struct Case
    {
        const char* name;
        QVariantMap info;
        int columns;
    };
    const Case cases[] = {
        {"its own", {{"UID", globalUID}, {"Value", columns(4)}}, 4},
        {"the Default kind's", {{"UID", ThemedPaletteInfo::UID(ThemedPaletteInfoKinds::kDefault)}, {"Value", columns(2)}}, 4},
        {"a UID that is a number", {{"UID", qint64(1)}, {"Value", columns(3)}}, 4},
        {"a value that is text", {{"UID", globalUID}, {"Value", "Columns=3"}}, 4},
        {"no value", {{"UID", globalUID}}, 4},
        {"its own again", {{"UID", globalUID}, {"Value", columns(5)}}, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        XNotificationCenter::PostNotification(QStringLiteral("QV_ThemeEditorChanged"), c.info);
        ASSERT_TRUE(TestSupport::DrainBus());
        EXPECT_EQ(global->themedPaletteController()->theme().mColumns, c.columns);
    }
}

// ---- The applications palette

class ApplicationsPalette : public MacroPalettes
{
protected:
    void SetUp() override
    {
        MacroPalettes::SetUp();
        if (!mDesktop)
            return;
        XRunningApplicationsList::Start();
    }
    qint64 Launch(const QString& name, bool front = false)
    {
        Platform::DesktopApplication application;
        application.name = name;
        application.bundleIdentifier = QStringLiteral("org.example.") + name;
        application.path = QStringLiteral("/opt/") + name;
        const qint64 pid = front ? mDesktop->LaunchInFront(application) : mDesktop->Launch(application);
        XRunningApplicationsList::UpdateNow();
        // Launches redraw the palette on the next turn of the loop.
        TestClock().Advance(0);
        return pid;
    }
    // An application whose program file exists (in the test's folder), launched in front.
    qint64 LaunchProgram(const QString& name)
    {
        const QString path = TestSupport::TestRoot() + QLatin1Char('/') + name;
        QFile program(path);
        if (!program.open(QIODevice::WriteOnly))
            return 0;
        Platform::DesktopApplication application;
        application.name = name;
        application.bundleIdentifier = QStringLiteral("org.example.") + name;
        application.path = path;
        const qint64 pid = mDesktop->LaunchInFront(application);
        XRunningApplicationsList::UpdateNow();
        TestClock().Advance(0);
        return pid;
    }
    static ApplicationPaletteController* Palette() { return ApplicationPaletteController::open(); }
    // The palette's cell titled `title`, -1 when none.
    static int32_t CellTitled(const QString& title)
    {
        ThemedPaletteController* content = Palette()->themedPaletteController();
        for (const int32_t cell : content->filledCells())
            if (content->cellTitle(cell) == title)
                return cell;
        return -1;
    }
    // The entry index of that cell.
    static int64_t EntryTitled(const QString& title)
    {
        const int32_t cell = CellTitled(title);
        return cell < 0 ? -1 : Palette()->themedPaletteController()->matrixMap().MatrixIndexToMacroIndex(cell);
    }
    // What the desktop logged since `from` lines.
    QStringList EventsSince(size_t from) const
    {
        QStringList lines;
        const std::vector<QString> log = mDesktop->EventLog();
        for (size_t i = from; i < log.size(); ++i)
            lines << QString(log[i]).remove(QStringLiteral("SimulatedDesktop: "));
        return lines;
    }
    static QStringList Marked()
    {
        QStringList marked;
        ThemedPaletteController* content = Palette()->themedPaletteController();
        for (const int32_t cell : content->filledCells())
            if (content->cellMarked(cell))
                marked << content->cellTitle(cell);
        return marked;
    }
};

TEST_F(ApplicationsPalette, WithoutASavedPlaceItOpensAtTheTopRightOfTheVisibleArea)
{
    Launch(QStringLiteral("Files"), true);
    ApplicationPaletteController::showPalette();
    ASSERT_NE(Palette(), nullptr);
    HUDPanel* panel = Palette()->panel();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Applications"));
    const QRectF frame = panel->frame();
    // Bottom-up: the visible area ends 30 points below the top of the 800-point screen.
    EXPECT_NEAR(frame.right(), 1000, 1);
    EXPECT_NEAR(frame.bottom(), 770, 1);
}

TEST_F(ApplicationsPalette, ListsByNameOrLaunchWithoutExcludedApplicationsAndMarksTheFront)
{
    const qint64 files = Launch(QStringLiteral("Files"), true);
    TestClock().Advance(1);
    Launch(QStringLiteral("Zebra"));
    Launch(QStringLiteral("Mail"));
    ApplicationPaletteController::showPalette();
    ASSERT_NE(Palette(), nullptr);
    EXPECT_EQ(Titles(*Palette()), (QStringList{QStringLiteral("Files"), QStringLiteral("Mail"), QStringLiteral("Zebra")}));
    EXPECT_EQ(Marked(), QStringList{QStringLiteral("Files")});

    // By launch: Files first; Mail and Zebra started together, so by name.
    QVPreferences::SetBoolean(QVPreferences::kApplicationsPaletteSortByLaunchDateID, true);
    XNotificationCenter::PostNotification(QStringLiteral("QV_ApplicationsPaletteSortByLaunchDate"));
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(Titles(*Palette()), (QStringList{QStringLiteral("Files"), QStringLiteral("Mail"), QStringLiteral("Zebra")}));
    TestClock().Advance(1);
    Launch(QStringLiteral("Atlas"));
    EXPECT_EQ(Titles(*Palette()),
              (QStringList{QStringLiteral("Files"), QStringLiteral("Mail"), QStringLiteral("Zebra"), QStringLiteral("Atlas")}));

    // Excluding an application takes it out at once.
    const auto mail = XRunningApplicationsList::FirstApplicationWithName(QStringLiteral("Mail"), 0);
    ASSERT_TRUE(mail);
    QVExcludedApplications::ExcludeApplicationFromApplicationsPalette(XApplicationIdentifier(*mail));
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_FALSE(Titles(*Palette()).contains(QStringLiteral("Mail")));

    // The mark follows the front application, without asking the system whether each entry's
    // process still runs.
    const auto zebra = XRunningApplicationsList::FirstApplicationWithName(QStringLiteral("Zebra"), 0);
    ASSERT_TRUE(zebra);
    mDesktop->processQuestions = 0;
    mDesktop->BringToFront(zebra->processIdentifier());
    XRunningApplicationsList::UpdateNow();
    EXPECT_EQ(Marked(), QStringList{QStringLiteral("Zebra")});
    mDesktop->BringToFront(files);
    XRunningApplicationsList::UpdateNow();
    EXPECT_EQ(Marked(), QStringList{QStringLiteral("Files")});
    EXPECT_EQ(mDesktop->processQuestions, 0);
}

TEST_F(ApplicationsPalette, ClosingTurnsThePreferenceOffAndSaysSoButQuittingKeepsIt)
{
    Launch(QStringLiteral("Files"), true);
    QStringList heard;
    const auto observer = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_ShowApplicationsPaletteChanged"), [&heard](const std::optional<QVariantMap>& info) {
            heard << QStringLiteral("%1 %2")
                         .arg(PlistBool(info.value_or(QVariantMap()).value(QStringLiteral("Show"))).value_or(true))
                         .arg(PlistString(info.value_or(QVariantMap()).value(QStringLiteral("From"))).value_or(QString()));
        });

    // Quitting with it open: the preference stays on and it opens at the next start.
    ApplicationPaletteController::Start();
    ASSERT_NE(Palette(), nullptr);
    ApplicationPaletteController::Stop();
    TestClock().Advance(1);
    EXPECT_EQ(Palette(), nullptr);
    EXPECT_TRUE(QVPreferences::Get(QVPreferences::kShowApplicationsPaletteID));
    ApplicationPaletteController::Start();
    ASSERT_NE(Palette(), nullptr);

    // The close button: off, announced, and the engine's own observer leaves it closed.
    Palette()->CloseWindow(nullptr);
    TestClock().Advance(2);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !heard.isEmpty(); }));
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(heard, QStringList{QStringLiteral("0 ClosedByUser")});
    EXPECT_FALSE(QVPreferences::Get(QVPreferences::kShowApplicationsPaletteID));
    EXPECT_EQ(Palette(), nullptr);
}

TEST_F(ApplicationsPalette, TheVisibilityMessageIsReadStrictly)
{
    Launch(QStringLiteral("Files"), true);
    QVPreferences::SetBoolean(QVPreferences::kShowApplicationsPaletteID, false);
    ApplicationPaletteController::Start();
    ASSERT_EQ(Palette(), nullptr);
    struct Case
    {
        const char* name;
        QVariantMap info;
        bool open;
    };
    const Case cases[] = {
        {"Show as a number", {{"Show", qint64(1)}, {"From", "StatusMenu"}}, false},
        {"Show as text", {{"Show", "true"}, {"From", "StatusMenu"}}, false},
        {"no From", {{"Show", true}}, false},
        {"From as a number", {{"Show", true}, {"From", qint64(3)}}, false},
        {"the palette's own close", {{"Show", true}, {"From", "ClosedByUser"}}, false},
        {"the status menu shows it", {{"Show", true}, {"From", "StatusMenu"}}, true},
        {"again while open", {{"Show", true}, {"From", "StatusMenu"}}, true},
        {"an action hides it", {{"Show", false}, {"From", "Action"}}, false},
    };
    ApplicationPaletteController* shown = nullptr;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        XNotificationCenter::PostNotification(QStringLiteral("QV_ShowApplicationsPaletteChanged"), c.info);
        ASSERT_TRUE(TestSupport::DrainBus());
        TestClock().Advance(1);
        EXPECT_EQ(Palette() != nullptr, c.open);
        if (c.open && shown)
        {
            EXPECT_EQ(Palette(), shown) << "a second show makes no second palette";
        }
        shown = Palette();
    }
    EXPECT_EQ(Open<ApplicationPaletteController>().size(), 0u);
}

TEST_F(ApplicationsPalette, AnEntryIsNamedWithoutItsAppSuffixAndItsClickDoesWhatTheModifiersSay)
{
    // Hiding the others lists the applications by their program files: both have one.
    const qint64 viewer = LaunchProgram(QStringLiteral("Viewer.app"));
    const qint64 files = LaunchProgram(QStringLiteral("Files"));
    ApplicationPaletteController::showPalette();
    ASSERT_NE(Palette(), nullptr);
    EXPECT_EQ(Titles(*Palette()), (QStringList{QStringLiteral("Files"), QStringLiteral("Viewer")}));
    const int64_t entry = EntryTitled(QStringLiteral("Viewer"));
    ASSERT_GE(entry, 0);
    const QString v = QStringLiteral("Viewer.app (%1)").arg(viewer);
    const QString hideFiles = QStringLiteral("hide Files (%1)").arg(files);
    // Carbon masks; Option alone with the edit flag still fires: an application is not edited.
    const struct
    {
        const char* name;
        uint64_t modifiers;
        bool edit;
        QStringList seen, notSeen;
    } cases[] = {
        {"plain", 0, false, {QStringLiteral("activate %1 all windows").arg(v)}, {hideFiles, QStringLiteral("hide ") + v}},
        {"Option alone", kCarbonOption, true, {QStringLiteral("activate %1 all windows").arg(v), hideFiles}, {}},
        {"Shift Option Command", kCarbonShift | kCarbonOption | kCarbonCommand, false, {QStringLiteral("hide ") + v},
         {QStringLiteral("activate %1 all windows").arg(v)}},
        {"Shift Command", kCarbonShift | kCarbonCommand, false, {QStringLiteral("quit ") + v}, {hideFiles}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        mDesktop->BringToFront(files);
        ASSERT_TRUE(mDesktop->SetApplicationHidden(files, false).ok());
        XRunningApplicationsList::UpdateNow();
        const size_t before = mDesktop->EventLog().size();
        ASSERT_TRUE(Palette()->themedPaletteController()->FireMacroByIndex(entry, c.modifiers, c.edit).ok());
        EXPECT_TRUE(EventsSince(before).isEmpty()) << "it acts a moment later";
        TestClock().Advance(0.01);
        // Hiding the others waits for the application to come to the front.
        XRunningApplicationsList::UpdateNow();
        // It brings the windows forward 0.1 s on, and hides the others 0.1 s after that.
        TestClock().Advance(0.15);
        TestClock().Advance(0.15);
        const QStringList seen = EventsSince(before);
        for (const QString& line : c.seen)
            EXPECT_TRUE(seen.contains(line)) << line.toStdString() << " in " << seen.join(u'\n').toStdString();
        for (const QString& line : c.notSeen)
            EXPECT_FALSE(seen.contains(line)) << line.toStdString();
    }
}

TEST_F(ApplicationsPalette, AnEntrysMenuOffersEveryClickResultAndThePalettesOptions)
{
    Launch(QStringLiteral("Files"), true);
    Launch(QStringLiteral("Mail"));
    ApplicationPaletteController::showPalette();
    ASSERT_NE(Palette(), nullptr);
    ThemedPaletteController* content = Palette()->themedPaletteController();
    const auto menuRows = [](const TestSupport::MenuDriver& driver) {
        QStringList rows;
        for (const TestSupport::MenuDriver::Item& item : driver.Items())
            rows << (item.separator ? QStringLiteral("-") : item.title + (item.state ? QStringLiteral(" [on]") : QString()));
        return rows;
    };
    QVMenu* menu = content->menuForCell(CellTitled(QStringLiteral("Mail")));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(content->menuForCell(CellTitled(QStringLiteral("Mail"))), menu) << "asked for once";
    // A right click on the cell pops it up.
    {
        const QPoint at = content->cellFrame(CellTitled(QStringLiteral("Mail"))).center().toPoint();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, content->contentView()->mapToGlobal(at));
        QApplication::sendEvent(content->contentView(), &click);
        EXPECT_TRUE(click.isAccepted());
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return menu->isVisible(); }, 10));
        EXPECT_EQ(menu->items().size(), 16) << "filled as it opened";
        menu->close();
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !menu->isVisible(); }, 10));
    }
    {
        TestSupport::MenuDriver driver(menu);
        ASSERT_TRUE(driver.Open());
        // The items' own texts: "&&" shows as one "&".
        EXPECT_EQ(menuRows(driver),
                  (QStringList{QStringLiteral("Activate"), QStringLiteral("Activate Without New (\u21E7)"),
                               QStringLiteral("Activate && Hide Others (\u2325)"),
                               QStringLiteral("Activate && Hide Others Without New (\u2325\u21E7)"),
                               QStringLiteral("Hide (\u2325\u21E7\u2318)"), QStringLiteral("-"),
                               QStringLiteral("Get Info (\u2325\u2318)"), QStringLiteral("Reveal (\u2318)"),
                               QStringLiteral("-"), QStringLiteral("Quit (\u21E7\u2318)"), QStringLiteral("-"),
                               QStringLiteral("Exclude from Applications Palette"),
                               QStringLiteral("Restore Excluded Applications\u2026"), QStringLiteral("-"),
                               QStringLiteral("Sort by Launch Date"), QStringLiteral("Hide Others When Switching")}));
        ASSERT_TRUE(driver.Choose(QStringLiteral("Hide Others When Switching")));
    }
    EXPECT_TRUE(QVPreferences::Get(QVPreferences::kApplicationsPaletteHideOthersWhenSwitchingID));
    {
        // The titles follow the option: a plain click now hides the others.
        TestSupport::MenuDriver driver(menu);
        ASSERT_TRUE(driver.Open());
        const QStringList rows = menuRows(driver);
        ASSERT_EQ(rows.size(), 16);
        EXPECT_EQ(rows[0], QStringLiteral("Activate (\u2325)"));
        EXPECT_EQ(rows[2], QStringLiteral("Activate && Hide Others"));
        EXPECT_EQ(rows[15], QStringLiteral("Hide Others When Switching [on]"));
        const size_t before = mDesktop->EventLog().size();
        ASSERT_TRUE(driver.Choose(QStringLiteral("Hide (\u2325\u21E7\u2318)")));
        EXPECT_TRUE(EventsSince(before).filter(QStringLiteral("hide Mail")).size() == 1) << EventsSince(before).join(u'\n').toStdString();
    }
    {
        TestSupport::MenuDriver driver(menu);
        ASSERT_TRUE(driver.Open());
        ASSERT_TRUE(driver.Choose(QStringLiteral("Sort by Launch Date")));
    }
    EXPECT_TRUE(QVPreferences::Get(QVPreferences::kApplicationsPaletteSortByLaunchDateID));
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(Titles(*Palette()), (QStringList{QStringLiteral("Files"), QStringLiteral("Mail")}))
        << "launched together: by name";

    // Excluding from the menu takes the entry out at once.
    menu = content->menuForCell(CellTitled(QStringLiteral("Mail")));
    ASSERT_NE(menu, nullptr);
    {
        TestSupport::MenuDriver driver(menu);
        ASSERT_TRUE(driver.Open());
        ASSERT_TRUE(driver.Choose(QStringLiteral("Exclude from Applications Palette")));
    }
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(Titles(*Palette()), QStringList{QStringLiteral("Files")});
}

TEST_F(ApplicationsPalette, FilesDroppedOnAnEntryOpenWithThatApplication)
{
    ASSERT_GT(LaunchProgram(QStringLiteral("Viewer")), 0);
    ApplicationPaletteController::showPalette();
    ASSERT_NE(Palette(), nullptr);
    const MacroPaletteItem item =
        Palette()->themedPaletteController()->macroList().at(size_t(EntryTitled(QStringLiteral("Viewer"))));
    EXPECT_TRUE(MacroPaletteItemActions::AcceptDraggedFiles(item));
    const size_t before = mDesktop->EventLog().size();
    // Paths are handed over as they are, never through a shell.
    EXPECT_TRUE(MacroPaletteItemActions::AcceptDraggedPaths(
        item, {QStringLiteral("/tmp/a b"), QStringLiteral("/tmp/$(touch x)")}));
    EXPECT_EQ(EventsSince(before).filter(QStringLiteral("open ")),
              QStringList{QStringLiteral("open /tmp/a b /tmp/$(touch x) with Viewer")});
}
} // namespace
