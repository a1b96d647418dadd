// Small services of the macro editor: the pull-down of the macros that execute the edited one
// (it follows the macro shown and lists Execute Macro calls only), the tool that the new-action
// button and a click on an empty list's drop area open, as the preferences choose, and the
// refresher of the action rows, alive exactly while the pane shows.
#include <gtest/gtest.h>

#include "Defines/QVPreferences.h"
#include "LogTestSupport.h"
#include "MacrosWindow/ActionList/ActionViewListController.h"
#include "MacrosWindow/AddActionByName.h"
#include "HIFramework/QVWindowExtensions.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

#include <QApplication>

#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "MacroEditWindowTest.h"
#include "UITestSupport.h"

namespace
{
QString CallersUID(int n)
{
    return QStringLiteral("7E2C0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('7'));
}

QVariantMap CallersMacro(const QString& name, int n, const QVariantList& actions)
{
    return {{QStringLiteral("UID"), CallersUID(n)},
            {QStringLiteral("Name"), name},
            {QStringLiteral("Triggers"), QVariantList()},
            {QStringLiteral("Actions"), actions}};
}

QVariantMap CallersCall(const char* type, int called, qint64 actionUID)
{
    return {{QStringLiteral("MacroActionType"), QString::fromLatin1(type)},
            {QStringLiteral("MacroUID"), CallersUID(called)},
            {QStringLiteral("ActionUID"), actionUID}};
}
} // namespace

class MacroEditPaneServicesTest : public MacroEditWindowTest
{
protected:
    void SetUp() override
    {
        OpenOver(QVariantList{QVariantMap{
            {QStringLiteral("UID"), CallersUID(1)},
            {QStringLiteral("Name"), QStringLiteral("Pantry")},
            {QStringLiteral("Macros"),
             QVariantList{CallersMacro(u"Called"_qs, 10, {}),
                          CallersMacro(u"Breakfast"_qs, 11, {CallersCall("ExecuteMacro", 10, 1)}),
                          CallersMacro(u"Subroutine User"_qs, 12, {CallersCall("ExecuteSubroutine", 10, 2)}),
                          CallersMacro(u"Alone"_qs, 13, {})}}}});
    }
    // The titles the open pull-down lists after its title item.
    QStringList Listed()
    {
        QVPopUpButton* button = mPane->executeMacroCallers() ? mPane->executeMacroCallers()->popUpButton() : nullptr;
        if (!button)
            return {u"no callers pull-down"_qs};
        TestSupport::MenuDriver driver(button->menu());
        EXPECT_TRUE(driver.Open());
        QStringList listed;
        const std::vector<TestSupport::MenuDriver::Item> items = driver.Items();
        for (size_t i = 1; i < items.size(); ++i)
            listed << items[i].title;
        driver.Close();
        return listed;
    }
};

TEST_F(MacroEditPaneServicesTest, ThePullDownListsTheMacrosThatExecuteTheShownOne)
{
    const struct
    {
        int shown;
        QStringList listed;
    } cases[] = {
        // The subroutine call is not an Execute Macro call.
        {10, {u"Breakfast"_qs}},
        {13, {u"None"_qs}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shown);
        mPane->setMacro(MMacroSerializedObject::FindMacroByUID(CallersUID(c.shown)));
        EXPECT_EQ(Listed(), c.listed);
        EXPECT_EQ(mPane->macroCallerPopupMenuControllerMacroUID(nullptr), CallersUID(c.shown));
    }
}

TEST_F(MacroEditPaneServicesTest, TheNewActionToolIsTheOneThePreferencesChoose)
{
    mPane->setMacro(MMacroSerializedObject::FindMacroByUID(CallersUID(13)));
    // The library is not built yet and says so in the log; the by-name picker opens.
    QObject* elsewhere = mWindow->macrosViewList();
    enum Tool
    {
        kNone,
        kLibrary,
        kByName,
    };
    const struct
    {
        bool actions;
        bool byName;
        int64_t autoShow;
        Tool button;
        Tool dropArea;
    } cases[] = {
        {true, false, QVPreferences::kAutoShowActionsLibrary, kLibrary, kLibrary},
        // With no tool chosen the button still opens the library; the drop area opens nothing.
        {false, false, QVPreferences::kAutoShowNothing, kLibrary, kNone},
        {true, true, QVPreferences::kAutoShowInsertActionByName, kByName, kByName},
    };
    int clicks = 0;
    const auto opened = [&](const std::function<void()>& click) {
        // A line of its own before each click: the log folds a line repeated at once into a count.
        QVLog("always", "Click %d", ++clicks);
        const qsizetype before = TestSupport::LogLines().size();
        click();
        const QStringList lines = TestSupport::LogLines().mid(before);
        if (AddSimpleByName* picker = qvr::windowControllerWithClass<AddSimpleByName>())
        {
            const bool byName = dynamic_cast<AddActionByName*>(picker) != nullptr;
            QPointer<AddSimpleByName> closing(picker);
            picker->Abandon();
            EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return closing.isNull(); }, 5));
            return byName ? kByName : kNone;
        }
        return lines.contains(u"The actions library is not available on this system"_qs) ? kLibrary : kNone;
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.actions << c.byName);
        QVPreferences::SetBoolean(QVPreferences::kAutoShowActionsID, c.actions);
        QVPreferences::SetBoolean(QVPreferences::kAutoShowInsertActionByNameID, c.byName);
        EXPECT_EQ(QVPreferences::GetAutoShow(), c.autoShow);
        EXPECT_EQ(opened([&] { mPane->doAddActionAction(nullptr); }), c.button);
        EXPECT_EQ(opened([&] {
                      XNotificationCenter::PostApplicationInternalNotification(
                          kActionEmptyViewListDragTargetClickNotification,
                          QVariant::fromValue<QObject*>(mPane->rootActionViewListController()->actionsViewList()));
                  }),
                  c.dropArea);
        // A drop area of another window's list is not this pane's.
        EXPECT_EQ(opened([&] {
                      XNotificationCenter::PostApplicationInternalNotification(
                          kActionEmptyViewListDragTargetClickNotification, QVariant::fromValue<QObject*>(elsewhere));
                  }),
                  kNone);
    }
    QVPreferences::Remove(QVPreferences::kAutoShowActionsID);
    QVPreferences::Remove(QVPreferences::kAutoShowInsertActionByNameID);
}

TEST_F(MacroEditPaneServicesTest, TheActionRowsAreRefreshedExactlyWhileThePaneShows)
{
    mPane->setMacro(MMacroSerializedObject::FindMacroByUID(CallersUID(11)));
    // The window showed the pane as it opened.
    ActionListUpdater* shown = mPane->actionListUpdater();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->running());
    EXPECT_EQ(shown->topActionListView(), mPane->rootActionViewListController()->actionsViewList());
    // Shown again without a hide: the running updater stays the one.
    mPane->viewDidShow();
    EXPECT_EQ(mPane->actionListUpdater(), shown);
    mPane->viewWillHide();
    EXPECT_EQ(mPane->actionListUpdater(), nullptr);
    mPane->viewDidShow();
    EXPECT_NE(mPane->actionListUpdater(), nullptr);
}

TEST_F(MacroEditPaneServicesTest, TheDefaultTextFormatIsTheHiddenFormatFieldsOwn)
{
    const QVStyledText format = MacroEditDetailController::defaultTextFieldFormat();
    EXPECT_EQ(format.String(), u"Text"_qs);
    ASSERT_FALSE(format.Runs().empty());
    const QFont font = QApplication::font();
    EXPECT_EQ(format.Runs().front().attributes.fontFamily, font.family());
    for (QVTextField* field : mPane->view()->findChildren<QVTextField*>())
        if (field->stringValue() == u"Text"_qs)
        {
            EXPECT_TRUE(field->isHidden()) << "the format field never shows";
        }
}
