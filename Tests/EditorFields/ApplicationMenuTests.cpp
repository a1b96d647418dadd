// The application menus: the pop-up of the application panes and the "Send To" submenu, over
// fixture desktop entries, simulated running applications and a recently quit one, opened and
// chosen through the real menu path, with the open panel for another application driven
// through its dialog.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "Defines/QVPreferences.h"
#include "EditorFields/Popups/ActionApplicationMenuController.h"
#include "EditorFields/Popups/ApplicationMenuController.h"
#include "EditorFields/Popups/ApplicationPopupMenuController.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVOpenPanel.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MFramework/CopyAllApplications.h"
#include "MFramework/XRecentApplicationsList.h"
#include "Platform/Platform.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "PopupsTestSupport.h"
#include "TestSupport.h"
#include "UITestSupport.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XRunningApplicationsList.h"

using TestSupport::MenuDriver;
using TestSupport::RunMainLoopUntil;

namespace ApplicationMenuTests
{
QString AppMenuEntry(const QString& folder, const QString& id, const QString& name)
{
    QDir().mkpath(folder);
    const QString path = folder + u'/' + id + QStringLiteral(".desktop");
    EXPECT_TRUE(TestSupport::WriteFile(
        path,
        QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=/bin/false\n").arg(name).toUtf8()));
    return path;
}

// Clicks an item of the open menu, for items whose action opens the menu again at once.
void ClickAppMenuItem(QVMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions())
        if (action->text() == title)
        {
            const QRect rect = menu->actionGeometry(action);
            QTest::mouseMove(menu, rect.center());
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, rect.center());
            return;
        }
    ADD_FAILURE() << "no item " << title.toStdString();
}

QString L(const char* key)
{
    return qvr::localized(QString::fromLatin1(key));
}

// An owner as the panes are: it stores each choice and shows it again in the pop-up.
class AppPopupOwner : public QObject, public ApplicationPopupMenuProtocol
{
public:
    void applicationPopupMenuSelectApplication(ApplicationPopupMenuController* popup,
                                               const XApplicationIdentifier& application) override
    {
        chosen.push_back(application);
        popup->setApplication(application);
    }
    std::optional<QString>
    applicationPopupMenuSelectFrontApplicationName(ApplicationPopupMenuController*) override
    {
        return frontName;
    }
    bool applicationPopupMenuSelectsMultipleApplications() const override { return multiple; }
    void applicationPopupMenuSelectMultipleApplications(ApplicationPopupMenuController*,
                                                        const QStringList& paths,
                                                        ApplicationIdentifierMatchType match) override
    {
        multipleCalls.push_back({paths, match});
    }
    void applicationPopupMenuSelectFrontApplicationEntry(ApplicationPopupMenuController* popup) override
    {
        ++frontChosen;
        popup->selectFrontApplicationEntry();
    }

    std::optional<QString> frontName;
    bool multiple = false;
    std::vector<XApplicationIdentifier> chosen;
    std::vector<std::pair<QStringList, ApplicationIdentifierMatchType>> multipleCalls;
    int frontChosen = 0;
};

class SendToOwner : public QObject, public ActionApplicationMenuProtocol
{
public:
    XApplicationIdentifier actionApplicationMenuCurrentEntry(ActionApplicationMenuController*) override
    {
        return current;
    }
    void actionApplicationMenuSelectApplication(ActionApplicationMenuController*,
                                                const XApplicationIdentifier& application) override
    {
        chosen.push_back(application);
        current = application;
    }
    void actionApplicationMenuSelectFrontApplicationEntry(ActionApplicationMenuController*) override
    {
        current.Reset();
    }
    QVWindow* actionApplicationMenuParentWindow() override { return window; }
    bool listAllApplications() const override { return all; }
    void setListAllApplications(bool value) override { all = value; }

    XApplicationIdentifier current;
    std::vector<XApplicationIdentifier> chosen;
    QVWindow* window = nullptr;
    bool all = false;
};

class ApplicationMenus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mUser = TestSupport::TestRoot() + QStringLiteral("/appmenu-user/applications");
        mSystem = TestSupport::TestRoot() + QStringLiteral("/appmenu-system/applications");
        QDir(mUser).removeRecursively();
        QDir(mSystem).removeRecursively();
        // The fixtures live in the temporary folder, where a path reads as a translocated one.
        QVPreferences::SetBoolean(QVPreferences::kFakeTranslocationID, false);
        CopyAllApplications::SetFoldersForTesting(QStringList{mUser, mSystem});
        CopyAllApplications::ForgetCacheForTesting();
        mWriter = AppMenuEntry(mUser, QStringLiteral("writer"), QStringLiteral("Writer"));
        mOtherWriter = AppMenuEntry(mSystem, QStringLiteral("writer-classic"), QStringLiteral("Writer"));
        mViewer = AppMenuEntry(mSystem, QStringLiteral("viewer"), QStringLiteral("Viewer"));
        mCalc = AppMenuEntry(mUser, QStringLiteral("calc"), QStringLiteral("Calc"));
        QFile::remove(XRecentApplicationsList::FilePath());
        Platform::XDesktop::Install(mDesktop);
        XRunningApplicationsList::Start();
        mWindow = new QVWindow(QRectF(100, 100, 420, 200));
        ASSERT_TRUE(TestSupport::ActivateForTest(mWindow));
        mButton = new QVPopUpButton(QRectF(10, 10, 200, 24));
        mWindow->contentView()->addSubview(mButton);
        mPopup = std::make_unique<ApplicationPopupMenuController>(mButton, &mOwner);
    }
    void TearDown() override
    {
        mPopup.reset();
        delete mWindow;
        XRunningApplicationsList::Stop();
        Platform::XDesktop::Install(nullptr);
        CopyAllApplications::SetFoldersForTesting(std::nullopt);
        CopyAllApplications::ForgetCacheForTesting();
        QVPreferences::Remove(QVPreferences::kFakeTranslocationID);
    }
    qint64 Run(const QString& name, const QString& path)
    {
        Platform::DesktopApplication application;
        application.name = name;
        application.path = path;
        // As the desktop reports a program started from its entry: by the entry's ID.
        application.bundleIdentifier = QFileInfo(path).completeBaseName();
        const qint64 pid = mDesktop->LaunchInFront(application);
        TestSupport::RunPendingEvents();
        return pid;
    }
    // Opens the pop-up as a click does; the titles it shows, separators as "-", submenus as
    // "title>".
    QStringList OpenPopup(MenuDriver& driver)
    {
        mButton->performClick(nullptr);
        QStringList titles;
        if (!RunMainLoopUntil([&] { return mButton->menu()->isVisible(); }, 5))
        {
            ADD_FAILURE() << "the pop-up did not open";
            return titles;
        }
        for (const MenuDriver::Item& item : driver.Items())
            titles << (item.separator ? QStringLiteral("-")
                                      : item.title + (item.submenu ? QStringLiteral(">") : QString()));
        return titles;
    }
    QStringList MatchItems() const
    {
        return {L("MenuMatchDefault"), L("MenuMatchPath"), L("MenuMatchBundleID")};
    }

    std::shared_ptr<Platform::SimulatedDesktop> mDesktop = std::make_shared<Platform::SimulatedDesktop>();
    QString mUser, mSystem, mWriter, mOtherWriter, mViewer, mCalc;
    QVWindow* mWindow = nullptr;
    QVPopUpButton* mButton = nullptr;
    AppPopupOwner mOwner;
    std::unique_ptr<ApplicationPopupMenuController> mPopup;
};

TEST_F(ApplicationMenus, RunningApplicationsThenMoreListsEveryApplicationForGood)
{
    Run(QStringLiteral("Viewer"), mViewer);
    mOwner.frontName = QStringLiteral("Front Application");
    mPopup->selectFrontApplicationEntry();
    EXPECT_EQ(mButton->itemTitles(), QStringList{QStringLiteral("Front Application")});

    MenuDriver driver(mButton->menu());
    // No application quit yet: no recent submenu, and more applications is offered.
    EXPECT_EQ(OpenPopup(driver),
              QStringList({QStringLiteral("Front Application"), "-", QStringLiteral("Viewer"), "-",
                           L("kApplicationMenuMore"), L("kApplicationMenuOther"), "-"}) +
                  MatchItems());
    EXPECT_EQ(mButton->indexOfSelectedItem(), 0);
    PopupsTest::SaveScreen(mButton->menu(), QStringLiteral("ApplicationMenuRunning"));
    ClickAppMenuItem(mButton->menu(), L("kApplicationMenuMore"));
    // The menu opens again by itself, with every application.
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        { return mButton->menu()->isVisible() && mButton->menu()->itemWithTitle(QStringLiteral("Calc")); },
        5));
    QStringList all;
    for (const MenuDriver::Item& item : driver.Items())
        all << (item.separator ? QStringLiteral("-") : item.title);
    const QString writer = QStringLiteral("Writer (%1)").arg(mWriter);
    const QString otherWriter = QStringLiteral("Writer (%1)").arg(mOtherWriter);
    ASSERT_GE(all.size(), 6);
    EXPECT_EQ(all.mid(0, 3), QStringList({QStringLiteral("Front Application"), "-", QStringLiteral("Calc")}));
    EXPECT_EQ(all.mid(3, 3).contains(QStringLiteral("Viewer")), true);
    EXPECT_TRUE(all.contains(writer) && all.contains(otherWriter)) << all.join(u'|').toStdString();
    EXPECT_FALSE(all.contains(L("kApplicationMenuMore")));
    EXPECT_TRUE(mPopup->listsAllApplications());
    PopupsTest::SaveScreen(mButton->menu(), QStringLiteral("ApplicationMenuAll"));

    // Two entries of one name show their paths; once one is chosen the button shows the name.
    ASSERT_TRUE(driver.Choose(otherWriter));
    ASSERT_EQ(mOwner.chosen.size(), 1u);
    EXPECT_EQ(mOwner.chosen[0].GetPath(), mOtherWriter);
    EXPECT_EQ(mButton->titleOfSelectedItem(), QStringLiteral("Writer"));
    EXPECT_EQ(mButton->itemTitles(), QStringList{QStringLiteral("Writer")});
    // The next opening still lists everything, the chosen one selected.
    all = OpenPopup(driver);
    EXPECT_EQ(mButton->titleOfSelectedItem(), otherWriter);
    EXPECT_FALSE(all.contains(L("kApplicationMenuMore")));
    driver.Close();
}

TEST_F(ApplicationMenus, TheChoiceStaysListedAndSelectedOnceUninstalled)
{
    const QString gone = AppMenuEntry(mUser, QStringLiteral("gone"), QStringLiteral("Gone"));
    const XApplicationIdentifier chosen(gone, kApplicationIdentifierMatchPath);
    ASSERT_TRUE(QFile::remove(gone));
    Run(QStringLiteral("Calc"), mCalc);
    mPopup->setApplication(chosen);
    EXPECT_EQ(mPopup->matchType(), kApplicationIdentifierMatchPath);
    MenuDriver driver(mButton->menu());
    const QStringList titles = OpenPopup(driver);
    EXPECT_EQ(titles.mid(0, 2), QStringList({QStringLiteral("Calc"), QStringLiteral("Gone")}));
    EXPECT_EQ(mButton->titleOfSelectedItem(), QStringLiteral("Gone"));
    EXPECT_EQ(mButton->selectedItem()->representedObject().toString(), gone);
    // The match type in force is the choice's.
    auto* path = mButton->menu()->itemWithTitle(L("MenuMatchPath"));
    ASSERT_TRUE(path);
    EXPECT_EQ(path->state(), QVMenuItem::OnState);
    driver.Close();
}

TEST_F(ApplicationMenus, WithoutAFrontNameAnEmptyChoiceSelectsTheFirstApplication)
{
    Run(QStringLiteral("Viewer"), mViewer);
    Run(QStringLiteral("Calc"), mCalc);
    MenuDriver driver(mButton->menu());
    const QStringList titles = OpenPopup(driver);
    EXPECT_EQ(titles.value(0), QStringLiteral("Calc"));
    EXPECT_EQ(mButton->indexOfSelectedItem(), 0);
    driver.Close();
}

TEST_F(ApplicationMenus, RecentlyQuitApplicationsHaveASubmenuThatClears)
{
    const qint64 viewer = Run(QStringLiteral("Viewer"), mViewer);
    Run(QStringLiteral("Calc"), mCalc);
    ASSERT_TRUE(mDesktop->Quit(viewer));
    TestSupport::RunPendingEvents();
    MenuDriver driver(mButton->menu());
    const QStringList titles = OpenPopup(driver);
    EXPECT_EQ(titles, QStringList({QStringLiteral("Calc"), "-", L("kApplicationMenuRecent") + u'>',
                                   L("kApplicationMenuMore"), L("kApplicationMenuOther"), "-"}) +
                          MatchItems());
    QVMenu* recent = driver.OpenSubmenu(L("kApplicationMenuRecent"));
    ASSERT_TRUE(recent);
    MenuDriver recentDriver(recent);
    QStringList recentTitles;
    for (const MenuDriver::Item& item : recentDriver.Items())
        recentTitles << (item.separator ? QStringLiteral("-") : item.title);
    EXPECT_EQ(recentTitles, QStringList({QStringLiteral("Viewer"), "-", L("kApplicationMenuClearMenu")}));
    ASSERT_TRUE(recentDriver.Choose(L("kApplicationMenuClearMenu")));
    RunMainLoopUntil([&] { return !mButton->menu()->isVisible(); }, 5);
    EXPECT_FALSE(OpenPopup(driver).contains(L("kApplicationMenuRecent") + u'>'));
    driver.Close();
}

TEST_F(ApplicationMenus, AMatchTypeWithoutAnApplicationChangesOnlyTheController)
{
    Run(QStringLiteral("Calc"), mCalc);
    MenuDriver driver(mButton->menu());
    OpenPopup(driver);
    ASSERT_TRUE(driver.Choose(L("MenuMatchBundleID")));
    EXPECT_EQ(mPopup->matchType(), kApplicationIdentifierMatchBundleID);
    EXPECT_TRUE(mOwner.chosen.empty());
    // Later choices take it.
    OpenPopup(driver);
    ASSERT_TRUE(driver.Choose(QStringLiteral("Calc")));
    ASSERT_EQ(mOwner.chosen.size(), 1u);
    EXPECT_EQ(mOwner.chosen[0].GetMatchType(), kApplicationIdentifierMatchBundleID);
    // With an application chosen, a new match type goes to the owner with it.
    OpenPopup(driver);
    ASSERT_TRUE(driver.Choose(L("MenuMatchPath")));
    ASSERT_EQ(mOwner.chosen.size(), 2u);
    EXPECT_EQ(mOwner.chosen[1].GetMatchType(), kApplicationIdentifierMatchPath);
    EXPECT_EQ(mOwner.chosen[1].GetPath(), mCalc);
}

TEST_F(ApplicationMenus, OtherApplicationsComeFromTheOpenPanel)
{
    const QString program = mUser + QStringLiteral("/tool.sh");
    ASSERT_TRUE(TestSupport::WriteFile(program, "#!/bin/sh\n"));
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString notes = mUser + QStringLiteral("/notes.txt");
    ASSERT_TRUE(TestSupport::WriteFile(notes, "text"));
    EXPECT_TRUE(ApplicationMenuController::IsApplicationFile(mCalc));
    EXPECT_TRUE(ApplicationMenuController::IsApplicationFile(program));
    EXPECT_FALSE(ApplicationMenuController::IsApplicationFile(notes));
    EXPECT_FALSE(ApplicationMenuController::IsApplicationFile(mUser));

    struct Case
    {
        const char* name;
        bool multiple;
        QString typed; // empty: cancelled
        size_t single;
        std::vector<QStringList> calls;
    };
    const Case cases[] = {
        {"cancelled", false, QString(), 0, {}},
        {"one application", false, QStringLiteral("calc.desktop"), 1, {}},
        {"two files with a multiple owner",
         true,
         QStringLiteral("\"calc.desktop\" \"tool.sh\""),
         0,
         {QStringList{mCalc, program}}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        mOwner.chosen.clear();
        mOwner.multipleCalls.clear();
        mOwner.multiple = test.multiple;
        MenuDriver driver(mButton->menu());
        OpenPopup(driver);
        ASSERT_TRUE(driver.Choose(L("kApplicationMenuOther")));
        auto* panel = qobject_cast<QVOpenPanel*>(qvr::attachedSheet(mWindow));
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->allowsMultipleSelection(), test.multiple);
        EXPECT_EQ(panel->directory().absolutePath(), ApplicationMenuController::ApplicationsFolder());
        // The user walks to the folder and types the names.
        panel->setDirectory(mUser);
        if (test.multiple)
        {
            ASSERT_TRUE(RunMainLoopUntil([&] { return panel->isVisible(); }, 5));
            PopupsTest::SaveScreen(panel, QStringLiteral("OtherApplicationPanel"));
        }
        if (test.typed.isEmpty())
            panel->reject();
        else
        {
            auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(name);
            name->setText(test.typed);
            panel->accept();
        }
        ASSERT_TRUE(RunMainLoopUntil([&] { return !qvr::attachedSheet(mWindow); }, 5));
        TestSupport::RunPendingEvents();
        EXPECT_EQ(mOwner.chosen.size(), test.single);
        if (test.single)
        {
            EXPECT_EQ(mOwner.chosen[0].GetPath(), mCalc);
        }
        ASSERT_EQ(mOwner.multipleCalls.size(), test.calls.size());
        for (size_t i = 0; i < test.calls.size(); ++i)
            EXPECT_EQ(mOwner.multipleCalls[i].first, test.calls[i]);
    }
}

TEST_F(ApplicationMenus, WithoutAWindowThePanelIsRefusedAndThePopUpKeepsItsChoice)
{
    Platform::SetProcessRole(Platform::ProcessRole::Editor);
    QStringList alerts;
    XErrorHandler::SetEditorAlertHook([&](const QString&, const QString& text) { alerts << text; });
    Run(QStringLiteral("Calc"), mCalc);
    mPopup->setApplication(XApplicationIdentifier(mCalc));
    // An owner that shows the menu itself and names no window.
    mPopup->popupButtonWillPopUpInWindow(nullptr);
    mPopup->doSelectOtherApplication(nullptr);
    ASSERT_TRUE(RunMainLoopUntil([&] { return !alerts.isEmpty(); }, 5));
    EXPECT_EQ(alerts, QStringList{QStringLiteral("No available window for modal sheet open dialog")});
    EXPECT_EQ(mButton->titleOfSelectedItem(), QStringLiteral("Calc"));
    EXPECT_TRUE(mOwner.chosen.empty());
    XErrorHandler::SetEditorAlertHook({});
    Platform::SetProcessRole(Platform::ProcessRole::Engine);
}

TEST_F(ApplicationMenus, AnOwnerThatWentAwayHearsNothing)
{
    Run(QStringLiteral("Calc"), mCalc);
    auto owner = std::make_unique<AppPopupOwner>();
    ApplicationPopupMenuController popup(mButton, owner.get());
    owner.reset();
    MenuDriver driver(mButton->menu());
    OpenPopup(driver);
    ASSERT_TRUE(driver.Choose(QStringLiteral("Calc")));
    popup.selectedOtherApplications({mCalc});
    EXPECT_EQ(popup.frontApplicationName(), std::nullopt);
}

TEST_F(ApplicationMenus, TheSendToSubmenuRebuildsOnOpeningAndChecksTheCurrentEntry)
{
    Run(QStringLiteral("Calc"), mCalc);
    Run(QStringLiteral("Viewer"), mViewer);
    SendToOwner owner;
    owner.window = mWindow;
    QVMenu gear;
    {
        const QList<QVMenuItem*> items =
            ActionApplicationMenuController::sendToMenuItemsForController(&owner);
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items[0]->title(), QStringLiteral("Send To"));
        EXPECT_EQ(items[0]->state(), QVMenuItem::OffState);
        items[0]->setParent(&gear);
        gear.addItem(items[0]);
    }
    QPointer<QVMenu> submenu = gear.items()[0]->submenu();
    ASSERT_TRUE(submenu);
    MenuDriver gearDriver(&gear);
    ASSERT_TRUE(gearDriver.Open());
    ASSERT_EQ(gearDriver.OpenSubmenu(QStringLiteral("Send To")), submenu.data());
    MenuDriver sendTo(submenu);
    ASSERT_GE(sendTo.Items().size(), 4u);
    EXPECT_EQ(sendTo.Items()[0].title, QStringLiteral("Front Application"));
    EXPECT_EQ(sendTo.Items()[0].state, QVMenuItem::OnState);
    ASSERT_TRUE(sendTo.Choose(QStringLiteral("Viewer")));
    ASSERT_EQ(owner.chosen.size(), 1u);
    EXPECT_EQ(owner.chosen[0].GetPath(), mViewer);

    // Reopened: the chosen entry is checked, and more applications is kept by the owner.
    ASSERT_TRUE(gearDriver.Open());
    ASSERT_EQ(gearDriver.OpenSubmenu(QStringLiteral("Send To")), submenu.data());
    ASSERT_TRUE(sendTo.ItemTitled(QStringLiteral("Viewer")));
    EXPECT_EQ(sendTo.ItemTitled(QStringLiteral("Viewer"))->state, QVMenuItem::OnState);
    ASSERT_TRUE(sendTo.Choose(L("kApplicationMenuMore")));
    EXPECT_TRUE(owner.all);
    ASSERT_TRUE(gearDriver.Open());
    ASSERT_EQ(gearDriver.OpenSubmenu(QStringLiteral("Send To")), submenu.data());
    EXPECT_FALSE(sendTo.ItemTitled(L("kApplicationMenuMore")));
    EXPECT_TRUE(sendTo.ItemTitled(QStringLiteral("Writer (%1)").arg(mWriter)));
    sendTo.Close();
    gearDriver.Close();
    // The submenu goes with its item, and its controller with it.
    gear.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(submenu.isNull());
}

TEST_F(ApplicationMenus, ATranslocatedApplicationShowsTheWarningAndNeverItsPath)
{
    QVPreferences::SetBoolean(QVPreferences::kFakeTranslocationID, true);
    Run(QStringLiteral("Writer"), mWriter);
    Run(QStringLiteral("Writer"), mOtherWriter);
    MenuDriver driver(mButton->menu());
    const QStringList titles = OpenPopup(driver);
    EXPECT_EQ(titles.mid(0, 2), QStringList(2, QStringLiteral("Writer (⚠️ Translocated!)")));
    driver.Close();
}

} // namespace ApplicationMenuTests
