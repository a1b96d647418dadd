// The editor's main menu from its resource: the file is sound and every action has a receiver;
// which items are enabled, marked or hidden (Launch and Quit Engine one at a time, the tool
// windows only once their part is installed); submenus refilled as they open, keeping their fixed
// items; and the commands that change preferences or post to the engine.
#include <gtest/gtest.h>

#include <utility>

#include <QCoreApplication>
#include <QEvent>
#include <QMenuBar>

#include "App/QVAboutController.h"
#include "App/QVAppDelegate.h"
#include "Defines/QVPreferences.h"
#include "EditorKit/EditorCommands.h"
#include "HIFramework/QVApplication.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVMenuLoader.h"
#include "HIFramework/QVSelector.h"
#include "HIFramework/QVWindow.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "MacrosWindow/MacrosWindowUndo.h"
#include "Platform/Clock.h"
#include "TestSupport.h"
#include "UITestSupport.h"
#include "XCAF/XNotificationCenter.h"

using TestSupport::RunMainLoopUntil;

namespace MainMenuTests
{
class MainMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVLayoutLoader::InstallToolkitClasses();
        mDelegate = std::make_unique<QVAppDelegate>();
        QVApplication::shared()->setDelegate(mDelegate.get());
        QVAppDelegate::SetEngineRunsForTesting([this] { return mEngineRuns; });
        mWindow = std::make_unique<QVWindow>(QRectF(100, 100, 600, 400));
        mWindow->setMenuBar(mDelegate->newMenuBar());
        // The parts these tests take as not installed, whatever an earlier test of the program
        // installed (the editor's hooks install them all).
        static const std::pair<const char*, const char*> kNotInstalled[] = {
            {"applicationMenu", "Preferences…"}, {"windowMenu", "Icon Chooser"}, {"fileMenu", "Import Actions…"},
            {"editMenu", "Start Editing"}, {"fileMenu", "Start Sharing Macros…"}};
        for (const auto& [menu, title] : kNotInstalled)
        {
            QVMenuItem* item = Item(QString::fromLatin1(menu), QString::fromUtf8(title));
            ASSERT_TRUE(item) << title;
            EditorCommands::Set(item->action(), {});
        }
        // Nothing to undo yet, whatever an earlier test changed.
        MacrosWindowUndo::ResetForTesting();
        ASSERT_TRUE(TestSupport::ActivateForTest(mWindow.get()));
    }
    void TearDown() override
    {
        QVAppDelegate::SetEngineRunsForTesting({});
        QVApplication::shared()->setDelegate(nullptr);
        mWindow.reset();
        mDelegate.reset();
    }

    QVMenuItem* Item(const QString& menu, const QString& title)
    {
        QVMenu* found = mDelegate->mainMenuNamed(menu);
        return found ? found->itemWithTitle(title) : nullptr;
    }

    std::unique_ptr<QVAppDelegate> mDelegate;
    std::unique_ptr<QVWindow> mWindow;
    bool mEngineRuns = true;
};

TEST_F(MainMenuTest, TheMenuFileIsSoundAndEveryActionHasAReceiver)
{
    const QByteArray json = QVMenuLoader::Read(QStringLiteral("MainMenu"));
    ASSERT_FALSE(json.isEmpty());
    // The delegate, or the Macros window that is on the responder chain when it is in front.
    const auto knownAction = [this](const QByteArray& action) {
        return QVSelector::Find(mDelegate.get(), action).isValid() ||
               QVSelector::FindInClass(&MacrosWindowController::staticMetaObject, action).isValid();
    };
    EXPECT_EQ(QVMenuLoader::Lint(QStringLiteral("MainMenu"), json, knownAction).join(u'\n').toStdString(), "");
    // What the check rejects.
    const QByteArray planted = R"({"menus": [{"title": "T", "items": [
        {"title": "A", "action": "noSuchCommand:"}, {"title": "", "action": "terminate:"},
        {"title": "B", "action": "terminate:", "key": "ab", "colour": 1},
        {"title": "C", "submenu": {"id": "same", "items": []}}, {"title": "D", "submenu": {"id": "same", "items": []}},
        {"title": "E"}]}]})";
    const QStringList problems = QVMenuLoader::Lint(QStringLiteral("Planted"), planted, knownAction);
    for (const char* expected : {"no receiver for \"noSuchCommand:\"", "no title", "is not one character",
                                 "unknown key \"colour\"", "id \"same\" is used twice", "neither an action nor a submenu"})
        EXPECT_TRUE(problems.join(u'\n').contains(QLatin1String(expected))) << expected;
    EXPECT_EQ(mWindow->menuBar()->actions().size(), qsizetype(mDelegate->mainMenus().size()));
}

TEST_F(MainMenuTest, ValidationOfTheDelegatesItems)
{
    const QVPreferences::PreferenceID completion{QString::fromLatin1(QVPreferences::kEditorDomain),
                                                 QStringLiteral("AutomaticCompletion")};
    const QVPreferences::PreferenceID evaluate{QString::fromLatin1(QVPreferences::kEditorDomain),
                                               QStringLiteral("EvaluateConditionResults")};
    QVPreferences::Remove(completion);
    QVPreferences::Remove(evaluate);
    bool libraryOpen = false;
    EditorCommands::Set("openLibraryWindow:", {.perform = [&](QVMenuItem*) { libraryOpen = !libraryOpen; },
                                               .checked = [&] { return libraryOpen; }});
    const struct
    {
        const char* menu;
        const char* title;
        bool engineRuns;
        bool enabled;
        bool visible;
        int state;
    } rows[] = {
        {"applicationMenu", "Quit Engine", true, true, true, 0},
        {"applicationMenu", "Launch Engine", true, false, false, 0},
        {"applicationMenu", "Quit Engine", false, false, false, 0},
        {"applicationMenu", "Launch Engine", false, true, true, 0},
        {"applicationMenu", "About Quavrel Editor", true, true, true, 0},
        {"applicationMenu", "Check for Updates…", false, true, true, 0},
        // Defaults: completion off, condition results on.
        {"editMenu", "Automatic Completion", true, true, true, 1 - 1},
        {"editMenu", "Evaluate Condition Results", true, true, true, 1},
        // Not sharing: start needs its part, stop and reveal are off.
        {"fileMenu", "Stop Sharing Macros", true, false, true, 0},
        {"fileMenu", "Show Shared File", true, false, true, 0},
        {"fileMenu", "Start Sharing Macros…", true, false, true, 0},
        // Parts not installed: disabled.
        {"applicationMenu", "Preferences…", true, false, true, 0},
        {"windowMenu", "Icon Chooser", true, false, true, 0},
        {"fileMenu", "Import Actions…", true, false, true, 0},
        {"editMenu", "Start Editing", true, false, true, 0},
        // No change made yet: nothing to undo or redo in the macro file.
        {"editMenu", "Undo", true, false, true, 0},
        {"editMenu", "Redo", true, false, true, 0},
        // Installed: enabled, marked as its part says.
        {"windowMenu", "Library", true, true, true, 0},
        {"helpMenu", "Support", true, true, true, 0},
        {"helpMenu", "Licenses", true, true, true, 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.title << (row.engineRuns ? " (engine runs)" : " (no engine)"));
        mEngineRuns = row.engineRuns;
        QVMenuItem* item = Item(QString::fromLatin1(row.menu), QString::fromUtf8(row.title));
        ASSERT_TRUE(item);
        EXPECT_EQ(QVMenu::ValidateItem(item), row.enabled);
        EXPECT_EQ(item->isVisible(), row.visible);
        EXPECT_EQ(item->state(), row.state);
    }
    EXPECT_EQ(Item(QStringLiteral("editMenu"), QStringLiteral("Undo"))->tag(), 7001);
    EXPECT_EQ(Item(QStringLiteral("editMenu"), QStringLiteral("Redo"))->tag(), 7003);
    // The library's mark follows its window.
    QVMenuItem* library = Item(QStringLiteral("windowMenu"), QStringLiteral("Library"));
    SendAction(library->action(), nullptr, library);
    EXPECT_TRUE(libraryOpen);
    EXPECT_TRUE(QVMenu::ValidateItem(library));
    EXPECT_EQ(library->state(), int(QVMenuItem::OnState));
    SendAction(library->action(), nullptr, library);
    QVMenu::ValidateItem(library);
    EXPECT_EQ(library->state(), int(QVMenuItem::OffState));
    EditorCommands::Set("openLibraryWindow:", {});

    // The About window in front: its item is off.
    QVAboutController::showAboutWindow();
    ASSERT_TRUE(QVAboutController::Shown());
    ASSERT_TRUE(TestSupport::ActivateForTest(QVAboutController::Shown()->window()));
    EXPECT_FALSE(QVMenu::ValidateItem(Item(QStringLiteral("applicationMenu"), QStringLiteral("About Quavrel Editor"))));
    QVAboutController::Shown()->window()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(MainMenuTest, OnlyOneOfLaunchAndQuitEngineShowsInTheOpenMenu)
{
    for (const bool runs : {true, false})
    {
        SCOPED_TRACE(runs ? "engine runs" : "no engine");
        mEngineRuns = runs;
        TestSupport::MenuDriver driver(mDelegate->mainMenuNamed(QStringLiteral("applicationMenu")));
        ASSERT_TRUE(driver.Open());
        QStringList shown;
        for (const auto& item : driver.Items())
            shown << item.title;
        EXPECT_EQ(shown.contains(QStringLiteral("Quit Engine")), runs);
        EXPECT_EQ(shown.contains(QStringLiteral("Launch Engine")), !runs);
        driver.Close();
    }
}

TEST_F(MainMenuTest, SubmenusAreRefilledAsTheyOpenKeepingTheirFixedItems)
{
    int fills = 0;
    QVAppDelegate::SetSubmenuFiller(QStringLiteral("insertTokenMenu"), [&](QVMenu* menu) {
        ++fills;
        menu->addItemWithTitle(QStringLiteral("Token %1").arg(fills), "doInsertTokenTextMenuItem:");
    });
    int dateFills = 0;
    QVAppDelegate::SetSubmenuFiller(QStringLiteral("insertICUDateFieldMenu"), [&](QVMenu* menu) {
        ++dateFills;
        menu->addItemWithTitle(QStringLiteral("Year"), "doInsertICUDateField:");
    });
    QVMenu* tokens = mDelegate->mainMenuNamed(QStringLiteral("insertTokenMenu"));
    QVMenu* dates = mDelegate->mainMenuNamed(QStringLiteral("insertICUDateFieldMenu"));
    ASSERT_TRUE(tokens && dates);
    const auto titles = [](QVMenu* menu) {
        QStringList list;
        for (QVMenuItem* item : menu->items())
            if (!item->isSeparator())
                list << item->title();
        return list;
    };
    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE(round);
        TestSupport::MenuDriver tokenDriver(tokens);
        ASSERT_TRUE(tokenDriver.Open());
        tokenDriver.Close();
        EXPECT_EQ(titles(tokens), (QStringList{QStringLiteral("Token Help"), QStringLiteral("Token %1").arg(round)}));
        TestSupport::MenuDriver dateDriver(dates);
        ASSERT_TRUE(dateDriver.Open());
        dateDriver.Close();
        // Built the first time only.
        EXPECT_EQ(dateFills, 1);
        EXPECT_EQ(titles(dates), (QStringList{QStringLiteral("Date Format Reference"), QStringLiteral("Year")}));
    }
    QVAppDelegate::SetSubmenuFiller(QStringLiteral("insertTokenMenu"), {});
    QVAppDelegate::SetSubmenuFiller(QStringLiteral("insertICUDateFieldMenu"), {});
}

TEST_F(MainMenuTest, CommandsThatChangePreferencesOrTellTheEngine)
{
    QV_REQUIRE_PRIVATE_BUS();
    const QVPreferences::PreferenceID completion{QString::fromLatin1(QVPreferences::kEditorDomain),
                                                 QStringLiteral("AutomaticCompletion")};
    QVPreferences::Remove(completion);
    QVMenuItem* toggle = Item(QStringLiteral("editMenu"), QStringLiteral("Automatic Completion"));
    ASSERT_TRUE(SendAction(toggle->action(), nullptr, toggle));
    EXPECT_TRUE(QVPreferences::GetBoolean(completion, false));
    ASSERT_TRUE(SendAction(toggle->action(), nullptr, toggle));
    EXPECT_FALSE(QVPreferences::GetBoolean(completion, true));

    QStringList heard;
    std::vector<std::shared_ptr<BlockNotificationObserver>> observers;
    for (const char* name : {"QV_QuitEngine", "QV_ShowActiveMacroGroups", "QV_ManualUVCKCheck"})
        observers.push_back(BlockNotificationObserver::blockNotificationObserver(
            QString::fromLatin1(name), [&heard, name](const std::optional<QVariantMap>&) { heard << QString::fromLatin1(name); }));
    for (const char* title : {"Quit Engine", "Show Active Macro Groups", "Check for Updates…"})
    {
        QVMenuItem* item = Item(QStringLiteral("applicationMenu"), QString::fromUtf8(title));
        ASSERT_TRUE(SendAction(item->action(), nullptr, item)) << title;
    }
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(heard, (QStringList{QStringLiteral("QV_QuitEngine"), QStringLiteral("QV_ShowActiveMacroGroups"),
                                  QStringLiteral("QV_ManualUVCKCheck")}));
    // A command carried out elsewhere, not installed: it says so and does nothing else.
    QVMenuItem* preferences = Item(QStringLiteral("applicationMenu"), QStringLiteral("Preferences…"));
    EXPECT_TRUE(SendAction(preferences->action(), nullptr, preferences));
}

} // namespace MainMenuTests
