// The engine's status item built over a real macro model, the desktop simulated: the menu as it
// is rebuilt on opening, with its warning items, its macros' pictures and marks, and its
// application submenus.
#include <QApplication>
#include <QMenu>

#include <gtest/gtest.h>

#include "Defines/QVPreferences.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroPreferenceFile.h"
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
};

// The visible items of a menu, separators as "-".
std::vector<ShownItem> Shown(QMenu* menu)
{
    std::vector<ShownItem> items;
    for (QAction* action : menu->actions())
        if (action->isVisible())
            items.push_back({action->isSeparator() ? QStringLiteral("-") : action->text(), !action->icon().isNull()});
    return items;
}

const ShownItem* FindShown(const std::vector<ShownItem>& items, const QString& text)
{
    for (const ShownItem& item : items)
        if (item.text == text)
            return &item;
    return nullptr;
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
            mController = std::make_unique<StatusItemController>();
        emit mController->mainMenu()->aboutToShow();
        std::vector<ShownItem> items = Shown(mController->mainMenu());
        emit mController->mainMenu()->aboutToHide();
        return items;
    }

    std::shared_ptr<Platform::SimulatedDesktop> mDesktop;
    std::unique_ptr<MMacroDomain> mDomain;
    std::unique_ptr<StatusItemController> mController;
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
            EXPECT_EQ(items.at(1).text, QStringLiteral("-"));
    }
}

} // namespace
