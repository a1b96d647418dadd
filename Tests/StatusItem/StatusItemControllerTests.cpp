// The engine's status item built over a real macro model, the desktop simulated: the menu as it
// is rebuilt on opening, with its warning items, its macros' pictures and marks, and its
// application submenus.
#include <QApplication>
#include <QMenu>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "Defines/QVPreferences.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVMenuLoader.h"
#include "HIFramework/QVSelector.h"
#include "MFramework/CopyAllApplications.h"
#include "MFramework/XRecentApplicationsList.h"
#include "XCAF/XRunningApplicationsList.h"
#include "StatusItem/StatusMenuModifiers.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroPreferenceFile.h"
#include "Macros/MacroMarks.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "StatusItem/StatusItemController.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "XCAF/XPropertyList.h"
#include "FreshVariableStoreTest.h"
#include "TestSupport.h"

namespace
{

struct ShownItem
{
    QString text;
    bool hasIcon = false;
    bool checked = false;
};

// The visible items of a menu, separators as "-".
std::vector<ShownItem> Shown(QMenu* menu)
{
    std::vector<ShownItem> items;
    for (QAction* action : menu->actions())
        if (action->isVisible())
            items.push_back({action->isSeparator() ? QStringLiteral("-") : action->text(), !action->icon().isNull(),
                             action->isChecked()});
    return items;
}

const ShownItem* FindShown(const std::vector<ShownItem>& items, const QString& text)
{
    for (const ShownItem& item : items)
        if (item.text == text)
            return &item;
    return nullptr;
}

// A desktop entry of the test's own application folders.
QString StatusMenuAppEntry(const QString& folder, const QString& id, const QString& name, bool utility = false)
{
    QDir().mkpath(folder);
    const QString path = folder + u'/' + id + QStringLiteral(".desktop");
    EXPECT_TRUE(TestSupport::WriteFile(path, QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=/bin/false\n%2")
                                                  .arg(name, utility ? QStringLiteral("Categories=Utility;\n") : QString())
                                                  .toUtf8()));
    return path;
}

QAction* ActionTitled(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

QStringList Titles(QMenu* menu)
{
    QStringList titles;
    for (const ShownItem& item : Shown(menu))
        titles << item.text;
    return titles;
}

QVariantMap MenuMacro(const QString& name, const QString& uid)
{
    return {{QStringLiteral("Name"), name},
            {QStringLiteral("UID"), uid},
            {QStringLiteral("Triggers"), QVariantList{QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("StatusMenu")}}}},
            {QStringLiteral("Actions"), QVariantList{QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Log")},
                                                                 {QStringLiteral("Text"), name}}}}};
}

QVariantMap MenuGroup(const QString& name, const QString& uid, const QVariantList& macros)
{
    return {{QStringLiteral("Name"), name}, {QStringLiteral("UID"), uid}, {QStringLiteral("Macros"), macros}};
}

class StatusItemMenus : public FreshVariableStoreTest
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_PRIVATE_BUS();
        FreshVariableStoreTest::SetUp();
        mDesktop = std::make_shared<Platform::SimulatedDesktop>();
        Platform::XDesktop::Install(mDesktop);
        TTriggerManagerDomain::CreateTriggerManagers();
        mDomain = std::make_unique<MMacroDomain>();
    }
    void TearDown() override
    {
        if (!mDesktop)
            return;
        mController.reset();
        MacroMarks::Stop();
        MacroMarks::SetFilePathForTesting(QString());
        QVPreferences::Remove(QVPreferences::kStatusMenuIncludeIconsID);
        if (mApplicationsStarted)
        {
            XRunningApplicationsList::Stop();
            CopyAllApplications::SetFoldersForTesting(std::nullopt);
            CopyAllApplications::ForgetCacheForTesting();
        }
        for (const QVPreferences::PreferenceID* id :
             std::initializer_list<const QVPreferences::PreferenceID*>{
                 &QVPreferences::kFakeAccessibilityPermissionID, &QVPreferences::kFakeSecureInputID,
                 &QVPreferences::kFakeScreenRecordingPermissionID, &QVPreferences::kFakeTranslocationID,
                 &QVPreferences::kReportNewVersionID})
            QVPreferences::Remove(*id);
        mDomain.reset();
        TTriggerManagerDomain::Terminate();
        Platform::XDesktop::Install(nullptr);
        FreshVariableStoreTest::TearDown();
    }

    void Load(const QVariantList& groups)
    {
        const QByteArray bytes = *PlistToData(QVariantMap{{QStringLiteral("MacroGroups"), groups}});
        MMacroPreferenceFile::LoadOrReloadAllMacros(&bytes);
        ASSERT_TRUE(TestSupport::DrainBus());
    }
    // The main menu as a panel's opening rebuilds it.
    std::vector<ShownItem> Open()
    {
        if (!mController)
            mController = StatusItemController::Create();
        emit mController->mainMenu()->aboutToShow();
        std::vector<ShownItem> items = Shown(mController->mainMenu());
        emit mController->mainMenu()->aboutToHide();
        return items;
    }

    // Application folders of the test's own, and the running and recent lists kept.
    void StartApplications()
    {
        const QString root = TestSupport::TestRoot() + QStringLiteral("/status-apps");
        QDir(root).removeRecursively();
        mUserApps = root + QStringLiteral("/user/applications");
        mSystemApps = root + QStringLiteral("/system/applications");
        // The fixtures live in the temporary folder, where a path reads as a translocated one.
        QVPreferences::SetBoolean(QVPreferences::kFakeTranslocationID, false);
        CopyAllApplications::SetFoldersForTesting(QStringList{mUserApps, mSystemApps});
        CopyAllApplications::ForgetCacheForTesting();
        QFile::remove(XRecentApplicationsList::FilePath());
        XRunningApplicationsList::Start();
        mApplicationsStarted = true;
    }
    qint64 Run(const QString& name, const QString& path)
    {
        Platform::DesktopApplication application;
        application.name = name;
        application.path = path;
        application.bundleIdentifier = QFileInfo(path).completeBaseName();
        const qint64 pid = mDesktop->LaunchInFront(application);
        TestSupport::RunPendingEvents();
        return pid;
    }
    // A submenu as the panel's opening of it refills it.
    QMenu* OpenSubmenu(long kind)
    {
        QMenu* menu = mController->applicationsMenu(kind);
        emit menu->aboutToShow();
        return menu;
    }
    bool IsRunning(const QString& path)
    {
        const auto running = mDesktop->RunningApplications();
        return running && std::any_of(running->begin(), running->end(),
                                      [&](const Platform::DesktopApplication& app) { return app.path == path; });
    }

    std::shared_ptr<Platform::SimulatedDesktop> mDesktop;
    std::unique_ptr<MMacroDomain> mDomain;
    std::unique_ptr<StatusItemController> mController;
    QString mUserApps, mSystemApps;
    bool mApplicationsStarted = false;
};

TEST_F(StatusItemMenus, WarningItemsShowWhileTheirConditionHolds)
{
    const QString accessibility = QStringLiteral("Accessibility Is Off…");
    const QString secureInput = QStringLiteral("Secure Input Is On…");
    const QString screen = QStringLiteral("Screen Recording Is Not Allowed…");
    const QString translocated = QStringLiteral("Quavrel Runs from a Read-Only Copy…");
    struct Case
    {
        const char* label;
        bool accessibilityGranted, secureInputOn, screenPermitted, translocatedCopy;
        QStringList shown;
    };
    const Case cases[] = {
        {"all well", true, false, true, false, {}},
        {"accessibility off", false, false, true, false, {accessibility}},
        {"secure input, holder unknown", true, true, true, false, {secureInput}},
        {"screen recording refused", true, false, false, false, {screen}},
        {"translocated", true, false, true, true, {translocated}},
        {"everything at once", false, true, false, true, {accessibility, secureInput, screen, translocated}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        QVPreferences::SetBoolean(QVPreferences::kFakeAccessibilityPermissionID, c.accessibilityGranted);
        QVPreferences::SetBoolean(QVPreferences::kFakeSecureInputID, c.secureInputOn);
        QVPreferences::SetBoolean(QVPreferences::kFakeScreenRecordingPermissionID, c.screenPermitted);
        QVPreferences::SetBoolean(QVPreferences::kFakeTranslocationID, c.translocatedCopy);
        const std::vector<ShownItem> items = Open();
        QStringList warnings;
        for (const QString& title : {accessibility, secureInput, screen, translocated})
            if (const ShownItem* item = FindShown(items, title))
            {
                warnings << title;
                EXPECT_TRUE(item->hasIcon) << title.toStdString();
            }
        EXPECT_EQ(warnings, c.shown);
        // The warnings stand apart from the macros below them, and nothing separates no warnings.
        if (c.shown.isEmpty())
            EXPECT_NE(items.front().text, QStringLiteral("-"));
        else
            EXPECT_EQ(items.at(size_t(c.shown.size())).text, QStringLiteral("-"));
    }
}

TEST_F(StatusItemMenus, TheNewVersionItemShowsWhileAVersionIsReported)
{
    struct Case
    {
        const char* label;
        QString reported;
        QString shown;
    };
    const Case cases[] = {
        {"nothing reported", QString(), QString()},
        {"a version", QStringLiteral("11.2"), QStringLiteral("Quavrel 11.2 Is Available…")},
        {"an ampersand stays text", QStringLiteral("11 & 12"), QStringLiteral("Quavrel 11 && 12 Is Available…")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        QVPreferences::SetBoolean(QVPreferences::kFakeAccessibilityPermissionID, true);
        QVPreferences::SetBoolean(QVPreferences::kFakeSecureInputID, false);
        QVPreferences::SetBoolean(QVPreferences::kFakeScreenRecordingPermissionID, true);
        QVPreferences::SetBoolean(QVPreferences::kFakeTranslocationID, false);
        QVPreferences::Set(QVPreferences::kReportNewVersionID, c.reported);
        const std::vector<ShownItem> items = Open();
        QStringList versions;
        for (const ShownItem& item : items)
            if (item.text.contains(QStringLiteral("Is Available")))
            {
                versions << item.text;
                EXPECT_TRUE(item.hasIcon);
            }
        EXPECT_EQ(versions, c.shown.isEmpty() ? QStringList() : QStringList{c.shown});
        if (!c.shown.isEmpty())
        {
            EXPECT_EQ(items.at(1).text, QStringLiteral("-"));
        }
    }
}

TEST_F(StatusItemMenus, ApplicationSubmenusListEachKindAndOpenWhatIsChosen)
{
    StartApplications();
    const QString writer = StatusMenuAppEntry(mUserApps, QStringLiteral("writer"), QStringLiteral("Writer"));
    const QString viewer = StatusMenuAppEntry(mSystemApps, QStringLiteral("viewer"), QStringLiteral("Viewer"));
    const QString calc = StatusMenuAppEntry(mUserApps, QStringLiteral("calc"), QStringLiteral("Calc & Sums"), true);
    StatusMenuAppEntry(mSystemApps, QStringLiteral("archiver"), QStringLiteral("Archiver"));
    // Viewer was in front and quit: it is recent. Writer runs.
    const qint64 viewerProcess = Run(QStringLiteral("Viewer"), viewer);
    Run(QStringLiteral("Writer"), writer);
    ASSERT_TRUE(mDesktop->Quit(viewerProcess));
    TestSupport::RunPendingEvents();

    const std::vector<ShownItem> main = Open();
    ASSERT_TRUE(FindShown(main, QStringLiteral("Open an Application")));
    EXPECT_TRUE(FindShown(main, QStringLiteral("   Applications Palette")));
    struct Case
    {
        const char* label;
        long kind;
        QStringList titles;
    };
    const Case cases[] = {
        {"recent, its fixed items after", CopyAllApplications::kRecent, {"Viewer", "-", "Clear Menu"}},
        {"running", CopyAllApplications::kRunning, {"Writer"}},
        {"installed, sorted", CopyAllApplications::kApplications, {"Archiver", "Viewer", "Writer"}},
        {"utilities, the ampersand as text", CopyAllApplications::kUtilities, {"Calc && Sums"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Twice: a second opening replaces the list rather than adding to it.
        OpenSubmenu(c.kind);
        EXPECT_EQ(Titles(OpenSubmenu(c.kind)), c.titles);
        EXPECT_TRUE(mController->applicationsMenu(c.kind)->menuAction()->isVisible());
    }
    EXPECT_TRUE(ActionTitled(mController->applicationsMenu(CopyAllApplications::kRecent), QStringLiteral("Clear Menu"))->isEnabled());

    // Choosing an installed application opens it.
    QAction* archiver = ActionTitled(OpenSubmenu(CopyAllApplications::kApplications), QStringLiteral("Archiver"));
    ASSERT_TRUE(archiver);
    EXPECT_FALSE(archiver->icon().isNull());
    archiver->trigger();
    EXPECT_TRUE(IsRunning(mSystemApps + QStringLiteral("/archiver.desktop")));

    // Option held takes a recent application off the list instead of opening it.
    mDesktop->SetModifierFlags(StatusMenuModifiers::kOption);
    ActionTitled(OpenSubmenu(CopyAllApplications::kRecent), QStringLiteral("Viewer"))->trigger();
    mDesktop->SetModifierFlags(0);
    EXPECT_FALSE(IsRunning(viewer));
    EXPECT_TRUE(XRecentApplicationsList::Paths().isEmpty());
    EXPECT_EQ(Titles(OpenSubmenu(CopyAllApplications::kRecent)), QStringList({"-", "Clear Menu"}));
    EXPECT_FALSE(ActionTitled(mController->applicationsMenu(CopyAllApplications::kRecent), QStringLiteral("Clear Menu"))->isEnabled());

    // Without the section the submenus go and the palette's toggle is not indented.
    QVPreferences::SetBoolean(QVPreferences::kStatusMenuIncludeApplicationsID, false);
    const std::vector<ShownItem> without = Open();
    EXPECT_FALSE(FindShown(without, QStringLiteral("Open an Application")));
    EXPECT_TRUE(FindShown(without, QStringLiteral("Applications Palette")));
    for (const long kind : {CopyAllApplications::kRecent, CopyAllApplications::kRunning,
                            CopyAllApplications::kApplications, CopyAllApplications::kUtilities})
        EXPECT_FALSE(FindShown(without, mController->applicationsMenu(kind)->title()));
    QVPreferences::Remove(QVPreferences::kStatusMenuIncludeApplicationsID);
}

TEST_F(StatusItemMenus, MacroItemsCarryPicturesWhenAskedAndMarksAlways)
{
    MacroMarks::SetFilePathForTesting(TestSupport::TestRoot() + QStringLiteral("/status-marks.plist"));
    Load({MenuGroup(QStringLiteral("01)Tools"), QStringLiteral("G-TOOLS"),
                    {MenuMacro(QStringLiteral("Plain"), QStringLiteral("M-PLAIN")),
                     MenuMacro(QStringLiteral("Ticked"), QStringLiteral("M-TICKED"))})});
    MacroMarks::SetMarked(QStringLiteral("M-TICKED"), true);
    struct Case
    {
        const char* label;
        std::optional<QString> displayType;
        bool icons;
        bool edit;
        // Title, has a picture, checked, for the group's row and the two macros.
        std::vector<ShownItem> expect;
    };
    const Case cases[] = {
        {"by group, no pictures", std::nullopt, false, false,
         {{"Tools", false, false}, {"   Plain", false, false}, {"   Ticked", false, true}}},
        {"by group, pictures", std::nullopt, true, false,
         {{"Tools", true, false}, {"   Plain", true, false}, {"   Ticked", true, true}}},
        {"alphabetical, pictures", QStringLiteral("Alphabetical"), true, false,
         {{"Plain", true, false}, {"Ticked", true, true}}},
        {"edit mode: the group keeps its picture, the edit items have none", std::nullopt, true, true,
         {{"Tools", true, false}, {"   Edit: Plain", false, false}, {"   Edit: Ticked", false, false}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        if (c.displayType)
            QVPreferences::Set(QVPreferences::kStatusMenuDisplayType2ID, *c.displayType);
        else
            QVPreferences::Remove(QVPreferences::kStatusMenuDisplayType2ID);
        QVPreferences::SetBoolean(QVPreferences::kStatusMenuIncludeIconsID, c.icons);
        mDesktop->SetModifierFlags(c.edit ? StatusMenuModifiers::kOption : 0);
        const std::vector<ShownItem> items = Open();
        mDesktop->SetModifierFlags(0);
        for (const ShownItem& expected : c.expect)
        {
            SCOPED_TRACE(expected.text.toStdString());
            const ShownItem* item = FindShown(items, expected.text);
            ASSERT_TRUE(item);
            EXPECT_EQ(item->hasIcon, expected.hasIcon);
            EXPECT_EQ(item->checked, expected.checked);
        }
    }
    QVPreferences::Remove(QVPreferences::kStatusMenuDisplayType2ID);
}

TEST_F(StatusItemMenus, HierarchicalGroupSubmenusCarryTheGroupPicture)
{
    QVPreferences::Set(QVPreferences::kStatusMenuDisplayType2ID, QStringLiteral("Hierarchical"));
    Load({MenuGroup(QStringLiteral("01)Tools"), QStringLiteral("G-TOOLS"),
                    {MenuMacro(QStringLiteral("Plain"), QStringLiteral("M-PLAIN"))})});
    for (const bool icons : {false, true})
    {
        SCOPED_TRACE(icons ? "pictures" : "no pictures");
        QVPreferences::SetBoolean(QVPreferences::kStatusMenuIncludeIconsID, icons);
        const std::vector<ShownItem> items = Open();
        const ShownItem* group = FindShown(items, QStringLiteral("Tools"));
        ASSERT_TRUE(group);
        EXPECT_EQ(group->hasIcon, icons);
        QMenu* submenu = nullptr;
        for (QAction* action : mController->mainMenu()->actions())
            if (action->text() == QStringLiteral("Tools"))
                submenu = action->menu();
        ASSERT_TRUE(submenu);
        const std::vector<ShownItem> macros = Shown(submenu);
        ASSERT_EQ(macros.size(), 1u);
        EXPECT_EQ(macros[0].text, QStringLiteral("Plain"));
        EXPECT_EQ(macros[0].hasIcon, icons);
    }
    QVPreferences::Remove(QVPreferences::kStatusMenuDisplayType2ID);
}

} // namespace

// The layout's items each name an action that the controller answers, and each acts on it.
TEST(StatusItemLayout, EveryItemNamesAnActionOfTheController)
{
    const QByteArray json = QVMenuLoader::Read(QStringLiteral("StatusItem"));
    ASSERT_FALSE(json.isEmpty());
    EXPECT_EQ(QVMenuLoader::Lint(QStringLiteral("StatusItem"), json,
                                 [](const QByteArray& action)
                                 { return QVSelector::FindInClass(&StatusItemController::staticMetaObject, action).isValid(); }),
              QStringList());

    const std::unique_ptr<StatusItemController> controller = StatusItemController::Create();
    ASSERT_TRUE(controller);
    std::function<void(QMenu*)> check = [&](QMenu* menu) {
        for (QAction* action : menu->actions())
            if (auto* item = qobject_cast<QVMenuItem*>(action); item && !item->isSeparator())
            {
                SCOPED_TRACE(item->text().toStdString());
                EXPECT_EQ(item->target(), controller.get());
                if (QVMenu* submenu = item->submenu())
                    check(submenu);
            }
    };
    check(controller->mainMenu());
    // The two titles that are formats keep their "%@" for the menu to fill.
    QStringList formats;
    for (QAction* action : controller->mainMenu()->actions())
        if (action->text().contains(QLatin1String("%@")))
            formats << action->text();
    EXPECT_EQ(formats, (QStringList{QStringLiteral("Secure Input Is On (by %@)"), QStringLiteral("Quavrel %@ Is Available…")}));
}
