// The Preferences window and its General pane's icon-set pop-up: one window, on the General
// pane; the closed pop-up shows the chosen set alone, opened it offers every installed set with
// the chosen one selected, a choice is stored and announced, and the announcement from elsewhere
// (a set imported, another editor) brings the closed pop-up to the new choice.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "Defines/QVPreferences.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVWindow.h"
#include "Preferences/PreferencesGeneralController.h"
#include "Preferences/QVPreferencesController.h"
#include "StatusItem/StatusMenuIcon.h"
#include "TestSupport.h"
#include "UITestSupport.h"
#include "XCAF/XNotificationCenter.h"

using TestSupport::RunMainLoopUntil;

namespace
{
QStringList SetTitles(QVPopUpButton* popUp)
{
    QStringList titles;
    for (QVMenuItem* item : popUp->menu()->items())
        if (item->tag() == 0)
            titles << item->text();
    return titles;
}
} // namespace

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

TEST(PreferencesWindow, TheGeneralPaneChoosesTheIconSet)
{
    QVPreferences::Remove(QVPreferences::kStatusMenuIconID);
    QDir(StatusMenuIcon::SetsFolder()).removeRecursively();
    ASSERT_TRUE(StatusMenuIcon::SetupIncludedIconOption(StatusMenuIcon::DefaultSetName()));
    // The window opens fresh, also after an earlier test of the program left one open; a closed
    // one is gone.
    if (QVWindow* earlier = QVPreferencesController::preferencesWindow())
    {
        earlier->performClose(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ASSERT_FALSE(QVPreferencesController::preferencesWindow());
    auto* pane = qobject_cast<PreferencesGeneralController*>(QVPreferencesController::showPreferencesWindow());
    ASSERT_TRUE(pane);
    ASSERT_TRUE(QVPreferencesController::preferencesWindow());
    EXPECT_EQ(QVPreferencesController::preferencesWindow()->windowTitle(), QStringLiteral("Preferences: General"));
    // A second showing keeps the one window and pane.
    EXPECT_EQ(QVPreferencesController::showPreferencesWindowPane(&PreferencesGeneralController::staticMetaObject), pane);
    QVPopUpButton* popUp = pane->statusMenuIcon();
    ASSERT_TRUE(popUp);
    ASSERT_TRUE(popUp->window()->isAncestorOf(popUp));

    // Closed: only the chosen set, before any other is installed.
    EXPECT_EQ(SetTitles(popUp), QStringList{StatusMenuIcon::DefaultSetName()});
    EXPECT_EQ(popUp->titleOfSelectedItem(), StatusMenuIcon::DefaultSetName());

    // Opening it offers every set, the chosen one selected.
    emit popUp->willPopUp();
    const QStringList offered = SetTitles(popUp);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Classic"), QStringLiteral("Command"), QStringLiteral("Orbit"),
                                    QStringLiteral("Orbit Clear"), QStringLiteral("Orbit Louder"),
                                    QStringLiteral("Orbit Rotate")}));
    EXPECT_EQ(popUp->titleOfSelectedItem(), StatusMenuIcon::DefaultSetName());
    for (QVMenuItem* item : popUp->menu()->items())
        EXPECT_FALSE(item->icon().isNull()) << item->text().toStdString();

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

    // The same announcement from elsewhere, for a choice made there.
    QVPreferences::Set(QVPreferences::kStatusMenuIconID, QStringLiteral("Orbit Clear"));
    XNotificationCenter::PostNotification(QStringLiteral("QV_StatusMenuIconChanged"));
    EXPECT_TRUE(RunMainLoopUntil([&] { return SetTitles(popUp) == QStringList{QStringLiteral("Orbit Clear")}; }, 10));
    EXPECT_EQ(popUp->titleOfSelectedItem(), QStringLiteral("Orbit Clear"));

    QVPreferencesController::preferencesWindow()->performClose(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
