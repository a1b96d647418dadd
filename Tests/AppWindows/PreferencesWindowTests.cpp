// The Preferences window and its General pane. The window: one in the process, seven panes in
// toolbar order, shown by class, by label (ignoring case; Security never by name) or on the
// remembered pane, the first pane when the remembered one is unknown. The pane: its stored
// check boxes, the status-menu choice and what it enables, the icon-set pop-up, text sizes kept
// for the process, the applications palette heard from elsewhere but not from itself, and
// launch at login refused while the engine runs from a moved copy.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QToolBar>

#include "Defines/LargeText.h"
#include "Defines/QVPreferences.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVWindow.h"
#include "LogTestSupport.h"
#include "MFramework/DaemonLoginStatus.h"
#include "Platform/Clock.h"
#include "Preferences/PreferencesGeneralController.h"
#include "Preferences/PreferencesPaneStandIn.h"
#include "Preferences/QVPreferencesController.h"
#include "StatusItem/StatusMenuIcon.h"
#include "TestSupport.h"
#include "UITestSupport.h"
#include "XCAF/XFileMonitor.h"
#include "XCAF/XNotificationCenter.h"

using TestSupport::RunMainLoopUntil;

namespace PreferencesWindowTests
{
QStringList SetTitles(QVPopUpButton* popUp)
{
    QStringList titles;
    for (QVMenuItem* item : popUp->menu()->items())
        if (item->tag() == 0)
            titles << item->text();
    return titles;
}

// Closes a window an earlier test left open; a closed one is gone.
void CloseWindow()
{
    if (QVWindow* earlier = QVPreferencesController::preferencesWindow())
    {
        earlier->performClose(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ASSERT_FALSE(QVPreferencesController::preferencesWindow());
}

QString ShownLabel()
{
    QVWindow* window = QVPreferencesController::preferencesWindow();
    return window ? window->windowTitle().mid(QStringLiteral("Preferences: ").size()) : QString();
}

template <typename Control>
Control* Outlet(QObject* pane, const char* name)
{
    return pane->property(name).value<Control*>();
}

void Click(QVButton* button)
{
    // On the box itself: a check box takes clicks on its box and title only.
    QTest::mouseClick(button->button(), Qt::LeftButton, {}, QPoint(8, button->button()->height() / 2));
}

void ChooseTag(QVPopUpButton* popUp, int64_t tag)
{
    popUp->selectItemAtIndex(int(popUp->menu()->items().indexOf(popUp->menu()->itemWithTag(tag))));
    popUp->sendAction();
}

const QVPreferences::PreferenceID kSelection{QString::fromLatin1(QVPreferences::kEditorDomain),
                                             QStringLiteral("WnPreferencesSelection")};

class GeneralPaneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CloseWindow();
        for (const QVPreferences::PreferenceID& id :
             std::initializer_list<QVPreferences::PreferenceID>{QVPreferences::kAlwayShowStatusItemID,
                                                                QVPreferences::kStatusMenuDisplayType2ID,
                                                                QVPreferences::kLargeTextID,
                                                                QVPreferences::kEngineIsTranslocatedID, kSelection})
            QVPreferences::Remove(id);
        mPane = qobject_cast<PreferencesGeneralController*>(
            QVPreferencesController::showPreferencesWindowPane(&PreferencesGeneralController::staticMetaObject));
        ASSERT_TRUE(mPane);
    }
    void TearDown() override { CloseWindow(); }

    PreferencesGeneralController* mPane = nullptr;
};

TEST(PreferencesWindow, TheLayoutsAreSound)
{
    QVPreferencesController::InstallClasses();
    for (const QString& name : {QStringLiteral("Preferences"), QStringLiteral("PreferencesGeneralController")})
    {
        SCOPED_TRACE(name.toStdString());
        QFile file(QStringLiteral(":/Editor/Layouts/") + name + QStringLiteral(".json"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(QVLayoutLoader::Lint(name, file.readAll()), QStringList());
    }
}

TEST(PreferencesWindow, PanesByNameAndTheRememberedOne)
{
    CloseWindow();
    QVPreferences::Set(kSelection, QStringLiteral("No Such Pane"));
    QVPreferencesController::showPreferencesWindow();
    ASSERT_TRUE(QVPreferencesController::preferencesWindow());
    EXPECT_EQ(ShownLabel(), QStringLiteral("General")) << "an unknown remembered pane gives the first";
    QStringList toolbar;
    for (const QAction* item : QVPreferencesController::preferencesWindow()->findChild<QToolBar*>()->actions())
        toolbar << item->text();
    EXPECT_EQ(toolbar, (QStringList{QStringLiteral("General"), QStringLiteral("Clipboards"), QStringLiteral("Variables"),
                                    QStringLiteral("Excluded"), QStringLiteral("Palettes"), QStringLiteral("Web Server"),
                                    QStringLiteral("Security")}));

    struct Case
    {
        const char* name;
        const char* shown;
    };
    const Case cases[] = {
        {"web server", "Web Server"}, {"WEB SERVER", "Web Server"}, {"Palettes", "Palettes"},
        {"excluded", "Excluded"},     {"general", "General"},       {"Clipboards", "Clipboards"},
        // Not by name: the window stays on its pane.
        {"Security", "Clipboards"},   {"Nothing", "Clipboards"},    {"", "Clipboards"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QVPreferencesController::showPreferencesWindowPaneByName(QString::fromUtf8(c.name));
        EXPECT_EQ(ShownLabel(), QString::fromUtf8(c.shown));
    }
    // A new window opens on the pane shown last; Security by name opens it there too.
    CloseWindow();
    QVPreferencesController::showPreferencesWindowPaneByName(QStringLiteral("Security"));
    EXPECT_EQ(ShownLabel(), QStringLiteral("Clipboards"));
    EXPECT_EQ(QVPreferences::Copy(kSelection, std::nullopt), QStringLiteral("Clipboards"));
    auto* pane = qobject_cast<PreferencesPaneStandIn*>(
        QVPreferencesController::showPreferencesWindowPaneByName(QStringLiteral("variables")));
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->label(), QStringLiteral("Variables"));
    CloseWindow();
}

TEST_F(GeneralPaneTest, TheCheckBoxesStoreTheirSettings)
{
    struct Case
    {
        const char* outlet;
        const QVPreferences::Preference<bool>& id;
    };
    const Case cases[] = {
        {"i_saveClipboardHistory", QVPreferences::kSaveClipboardHistoryID},
        {"i_includeIconsInStatusMenu", QVPreferences::kStatusMenuIncludeIconsID},
        {"i_includeApplicationsInStatusMenu", QVPreferences::kStatusMenuIncludeApplicationsID},
        {"i_includePasteInStatusMenu", QVPreferences::kStatusMenuIncludePasteID},
        {"i_saveRecentApplications", QVPreferences::kSaveRecentApplicationsIDID},
        {"i_detectPasswords", QVPreferences::kDetectPasswordsID},
        {"i_reportUpdates", QVPreferences::kReportUpdatesWhenEditorActivatesID},
    };
    // Shown again after another pane: the pane reads its settings each time it shows.
    const auto showAgain = [] {
        QVPreferencesController::showPreferencesWindowPaneByName(QStringLiteral("Palettes"));
        return QVPreferencesController::showPreferencesWindowPaneByName(QStringLiteral("General"));
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.outlet);
        QVPreferences::Remove(c.id);
        QObject* pane = showAgain();
        ASSERT_EQ(pane, mPane);
        QVButton* box = Outlet<QVButton>(pane, c.outlet);
        ASSERT_TRUE(box);
        // Shown with the pane's default, then the opposite stored by a click.
        EXPECT_EQ(box->state() != 0, c.id.defaultValue);
        Click(box);
        ASSERT_TRUE(QVPreferences::Exists(c.id));
        EXPECT_EQ(QVPreferences::Get(c.id), !c.id.defaultValue);
        // Stored from elsewhere: shown as stored when the pane shows again.
        QVPreferences::SetBoolean(c.id, c.id.defaultValue);
        EXPECT_EQ(Outlet<QVButton>(showAgain(), c.outlet)->state() != 0, c.id.defaultValue);
    }
}

TEST_F(GeneralPaneTest, TheStatusMenuChoiceAndWhatItEnables)
{
    QVPopUpButton* type = Outlet<QVPopUpButton>(mPane, "i_statusMenuDisplayType");
    QVButton* icons = Outlet<QVButton>(mPane, "i_includeIconsInStatusMenu");
    QVButton* applications = Outlet<QVButton>(mPane, "i_includeApplicationsInStatusMenu");
    QVButton* paste = Outlet<QVButton>(mPane, "i_includePasteInStatusMenu");
    QVPopUpButton* iconSet = mPane->statusMenuIcon();
    ASSERT_TRUE(type && icons && applications && paste && iconSet);
    // Nothing stored: by group, everything enabled.
    EXPECT_EQ(type->selectedTag(), 1);
    for (QVControl* control : std::initializer_list<QVControl*>{icons, applications, paste, iconSet})
        EXPECT_TRUE(control->isEnabled());

    int announced = 0;
    const auto observer = BlockNotificationObserver::blockNotificationObserver(QStringLiteral("QV_ShowStatusMenuChanged"),
                                                                               [&] { ++announced; });
    ChooseTag(type, 2);
    EXPECT_EQ(QVPreferences::Get(QVPreferences::kStatusMenuDisplayType2ID), QStringLiteral("Hierarchical"));
    EXPECT_TRUE(QVPreferences::Get(QVPreferences::kAlwayShowStatusItemID));
    ASSERT_TRUE(RunMainLoopUntil([&] { return announced == 1; }, 10));

    // No status menu: the type is kept, the boxes that shape it and the icon sets disabled.
    ChooseTag(type, 99);
    EXPECT_FALSE(QVPreferences::Get(QVPreferences::kAlwayShowStatusItemID));
    EXPECT_EQ(QVPreferences::Get(QVPreferences::kStatusMenuDisplayType2ID), QStringLiteral("Hierarchical"));
    EXPECT_FALSE(icons->isEnabled());
    EXPECT_FALSE(applications->isEnabled());
    EXPECT_FALSE(iconSet->isEnabled());
    EXPECT_TRUE(paste->isEnabled());
    ASSERT_TRUE(RunMainLoopUntil([&] { return announced == 2; }, 10));

    // Shown again: as stored.
    CloseWindow();
    auto* pane = QVPreferencesController::showPreferencesWindow();
    EXPECT_EQ(Outlet<QVPopUpButton>(pane, "i_statusMenuDisplayType")->selectedTag(), 99);
    QVPreferences::SetBoolean(QVPreferences::kAlwayShowStatusItemID, true);
    QVPreferences::Set(QVPreferences::kStatusMenuDisplayType2ID, QStringLiteral("Sideways"));
    CloseWindow();
    EXPECT_EQ(Outlet<QVPopUpButton>(QVPreferencesController::showPreferencesWindow(), "i_statusMenuDisplayType")->selectedTag(), 1)
        << "an unknown stored type shows by group";
}

TEST_F(GeneralPaneTest, TextSizesAreKeptForTheProcess)
{
    CloseWindow();
    QVPreferences::Set(QVPreferences::kLargeTextID, qint64(12));
    auto* pane = QVPreferencesController::showPreferencesWindow();
    QVPopUpButton* sizes = Outlet<QVPopUpButton>(pane, "i_largeText");
    ASSERT_TRUE(sizes);
    const QStringList withTwelve{QStringLiteral("Tiny"),  QStringLiteral("Small"), QStringLiteral("Normal"),
                                 QStringLiteral("Size 12"), QStringLiteral("Large"), QStringLiteral("Larger")};
    EXPECT_EQ(sizes->itemTitles(), withTwelve);
    EXPECT_EQ(sizes->titleOfSelectedItem(), QStringLiteral("Size 12"));
    ChooseTag(sizes, 13);
    EXPECT_EQ(LargeText::Get(), 13);
    CloseWindow();
    sizes = Outlet<QVPopUpButton>(QVPreferencesController::showPreferencesWindow(), "i_largeText");
    EXPECT_EQ(sizes->itemTitles(), withTwelve);
    EXPECT_EQ(sizes->titleOfSelectedItem(), QStringLiteral("Large"));
    QVPreferences::Remove(QVPreferences::kLargeTextID);
}

TEST_F(GeneralPaneTest, ThePaletteFollowsOthersButNotItself)
{
    QVButton* palette = Outlet<QVButton>(mPane, "i_applicationsPalette");
    ASSERT_TRUE(palette);
    ASSERT_EQ(palette->state(), 1);
    std::optional<QVariantMap> heard;
    const auto observer = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_ShowApplicationsPaletteChanged"),
        BlockNotificationObserver::BlockWithInfo([&](const std::optional<QVariantMap>& info) { heard = info; }));
    Click(palette);
    EXPECT_FALSE(QVPreferences::Get(QVPreferences::kShowApplicationsPaletteID));
    ASSERT_TRUE(RunMainLoopUntil([&] { return heard.has_value(); }, 10));
    EXPECT_EQ(*heard, (QVariantMap{{QStringLiteral("Show"), false}, {QStringLiteral("From"), QStringLiteral("Preferences")}}));
    EXPECT_EQ(palette->state(), 0);

    // Its own notice, coming back with another value, leaves the box alone; the engine's moves it.
    heard.reset();
    XNotificationCenter::PostNotification(QStringLiteral("QV_ShowApplicationsPaletteChanged"),
                                          QVariantMap{{QStringLiteral("Show"), true}, {QStringLiteral("From"), QStringLiteral("Preferences")}});
    ASSERT_TRUE(RunMainLoopUntil([&] { return heard.has_value(); }, 10));
    EXPECT_EQ(palette->state(), 0);
    heard.reset();
    XNotificationCenter::PostNotification(QStringLiteral("QV_ShowApplicationsPaletteChanged"),
                                          QVariantMap{{QStringLiteral("Show"), true}, {QStringLiteral("From"), QStringLiteral("Engine")}});
    ASSERT_TRUE(RunMainLoopUntil([&] { return heard.has_value(); }, 10));
    EXPECT_EQ(palette->state(), 1);
    QVPreferences::Remove(QVPreferences::kShowApplicationsPaletteID);
}

TEST_F(GeneralPaneTest, LaunchAtLoginIsRefusedWhileTheEngineRunsFromAMovedCopy)
{
    QVButton* launch = Outlet<QVButton>(mPane, "i_launchEngineAtLogin");
    ASSERT_TRUE(launch);
    EXPECT_EQ(launch->state(), 0);
    QVPreferences::SetBoolean(QVPreferences::kEngineIsTranslocatedID, true);
    Click(launch);
    EXPECT_EQ(launch->state(), 0);
    EXPECT_FALSE(QFileInfo::exists(DaemonLoginStatus::UserAutostartFolder() + QStringLiteral("/quavrel-engine.desktop")));

    // Not moved: the entry is written; the box follows the login items as they change, here from
    // outside, once the watch of the autostart folder tells the pane.
    const auto clock = std::dynamic_pointer_cast<Platform::TestClock>(Platform::Clock::Current());
    ASSERT_TRUE(clock);
    QVPreferences::SetBoolean(QVPreferences::kEngineIsTranslocatedID, false);
    Click(launch);
    EXPECT_TRUE(QFileInfo::exists(DaemonLoginStatus::UserAutostartFolder() + QStringLiteral("/quavrel-engine.desktop")));
    ASSERT_TRUE(DaemonLoginStatus::MonitorForTesting());
    for (const bool on : {false, true, false})
    {
        SCOPED_TRACE(on);
        DaemonLoginStatus::SetDaemonLoginStatus(on);
        EXPECT_TRUE(RunMainLoopUntil([&] {
            clock->Advance(XFileMonitor::kPollInterval);
            return launch->state() == (on ? 1 : 0);
        }, 20));
    }
    QVPreferences::Remove(QVPreferences::kEngineIsTranslocatedID);
}

TEST_F(GeneralPaneTest, TheIconSetPopUpOffersTheSetsAndStoresTheChoice)
{
    QVPreferences::Remove(QVPreferences::kStatusMenuIconID);
    QDir(StatusMenuIcon::SetsFolder()).removeRecursively();
    ASSERT_TRUE(StatusMenuIcon::SetupIncludedIconOption(StatusMenuIcon::DefaultSetName()));
    CloseWindow();
    auto* pane = qobject_cast<PreferencesGeneralController*>(QVPreferencesController::showPreferencesWindow());
    ASSERT_TRUE(pane);
    QVPopUpButton* popUp = pane->statusMenuIcon();
    ASSERT_TRUE(popUp);
    ASSERT_TRUE(popUp->window()->isAncestorOf(popUp));

    // Closed: only the chosen set, before any other is installed, then the fixed item.
    EXPECT_EQ(SetTitles(popUp), QStringList{StatusMenuIcon::DefaultSetName()});
    EXPECT_EQ(popUp->titleOfSelectedItem(), StatusMenuIcon::DefaultSetName());
    ASSERT_TRUE(popUp->menu()->itemWithTag(1));

    // A set of the user's with only the template image is offered beside the shipped ones.
    const QString own = StatusMenuIcon::SetsFolder() + QStringLiteral("/Mine");
    ASSERT_TRUE(QDir().mkpath(own));
    QImage dot(16, 16, QImage::Format_ARGB32);
    dot.fill(Qt::black);
    ASSERT_TRUE(dot.save(own + QStringLiteral("/StatusItemTemplate.png")));
    ASSERT_TRUE(QDir().mkpath(StatusMenuIcon::SetsFolder() + QStringLiteral("/Empty")));

    emit popUp->willPopUp();
    EXPECT_EQ(SetTitles(popUp), (QStringList{QStringLiteral("Classic"), QStringLiteral("Command"), QStringLiteral("Mine"),
                                             QStringLiteral("Orbit"), QStringLiteral("Orbit Clear"),
                                             QStringLiteral("Orbit Louder"), QStringLiteral("Orbit Rotate")}));
    EXPECT_EQ(popUp->titleOfSelectedItem(), StatusMenuIcon::DefaultSetName());
    for (QVMenuItem* item : popUp->menu()->items())
        if (item->tag() == 0)
        {
            EXPECT_FALSE(item->icon().isNull()) << item->text().toStdString();
        }
    const std::vector<StatusMenuIconOptionEntry> options = StatusMenuIcon::Options();
    const auto mine = std::find_if(options.begin(), options.end(), [](const auto& e) { return e.name == QLatin1String("Mine"); });
    ASSERT_NE(mine, options.end());
    EXPECT_TRUE(mine->image.isTemplate);

    // Choosing one stores it and tells the engine.
    int heard = 0;
    const auto observer = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_StatusMenuIconChanged"), [&heard] { ++heard; });
    QVMenuItem* classic = popUp->menu()->itemWithTitle(QStringLiteral("Classic"));
    ASSERT_TRUE(classic);
    pane->doChooseStatusMenuIcon(classic);
    EXPECT_EQ(QVPreferences::Get(QVPreferences::kStatusMenuIconID), QStringLiteral("Classic"));
    ASSERT_TRUE(RunMainLoopUntil([&] { return heard == 1; }, 10));
    EXPECT_TRUE(RunMainLoopUntil([&] { return SetTitles(popUp) == QStringList{QStringLiteral("Classic")}; }, 10));

    // A set imported elsewhere becomes the choice, and the closed pop-up follows.
    const QString unpacked = TestSupport::TestRoot() + QStringLiteral("/unpacked/Stripes");
    ASSERT_TRUE(QDir().mkpath(unpacked));
    ASSERT_TRUE(dot.save(unpacked + QStringLiteral("/StatusItem.png")));
    ASSERT_TRUE(dot.save(unpacked + QStringLiteral("/StatusItem1.png")));
    QFile script(unpacked + QStringLiteral("/install.sh"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n");
    script.close();
    EXPECT_TRUE(StatusMenuIcon::ImportUnzipped(unpacked));
    EXPECT_EQ(QVPreferences::Get(QVPreferences::kStatusMenuIconID), QStringLiteral("Stripes"));
    EXPECT_EQ(QDir(StatusMenuIcon::SetsFolder() + QStringLiteral("/Stripes")).entryList(QDir::Files),
              (QStringList{QStringLiteral("StatusItem.png"), QStringLiteral("StatusItem1.png")}))
        << "only the images move in";
    EXPECT_TRUE(RunMainLoopUntil([&] { return SetTitles(popUp) == QStringList{QStringLiteral("Stripes")}; }, 10));
    QVPreferences::Remove(QVPreferences::kStatusMenuIconID);
}

TEST_F(GeneralPaneTest, TheMakersPagesNeedItsAddress)
{
    QVPreferences::Remove(QVPreferences::kMakerWebAddressID);
    ScopedLogPreferences logging({});
    mPane->doMore(nullptr);
    EXPECT_EQ(ScopedLogPreferences::Lines().filter(QStringLiteral("The maker's web address is not set")).size(), 1);
    // The same text again is folded into the log's repeat line.
    mPane->doGetMoreStatusMenuIcons(nullptr);
    // The icon pop-up is back on the chosen set after its fixed item was chosen.
    EXPECT_EQ(mPane->statusMenuIcon()->selectedTag(), 0);
}

TEST(StatusMenuIconImport, RefusesWhatIsNoSet)
{
    EXPECT_TRUE(StatusMenuIcon::UnzipLikelyContains(QStringLiteral("  Length Date Time Name\n 120 Mine/StatusItem.png\n")));
    EXPECT_FALSE(StatusMenuIcon::UnzipLikelyContains(QStringLiteral(" 120 Plugin/Action.plist\n")));
    QImage dot(16, 16, QImage::Format_ARGB32);
    dot.fill(Qt::red);
    const QString root = TestSupport::TestRoot() + QStringLiteral("/refused");
    struct Case
    {
        const char* what;
        QString folder;
        bool image;
    };
    const Case cases[] = {
        {"no resting image", root + QStringLiteral("/Plain"), false},
        {"a hidden folder's name", root + QStringLiteral("/.Sneaky"), true},
        {"not a folder", root + QStringLiteral("/file.png"), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir().mkpath(c.folder.endsWith(QLatin1String(".png")) ? root : c.folder));
        if (c.image)
        {
            ASSERT_TRUE(dot.save(c.folder + QStringLiteral("/StatusItem.png")));
        }
        const QString before = QVPreferences::Get(QVPreferences::kStatusMenuIconID).value_or(QString());
        EXPECT_FALSE(StatusMenuIcon::ImportUnzipped(c.folder));
        EXPECT_EQ(QVPreferences::Get(QVPreferences::kStatusMenuIconID).value_or(QString()), before);
        EXPECT_FALSE(QFileInfo::exists(StatusMenuIcon::SetsFolder() + u'/' + QFileInfo(c.folder).fileName()));
    }
}
} // namespace PreferencesWindowTests
