// The macro editor's pull-down of the macros that execute the edited one: it follows the macro
// shown and lists Execute Macro calls only.
#include <gtest/gtest.h>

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

class MacroEditCallersTest : public MacroEditWindowTest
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

TEST_F(MacroEditCallersTest, ThePullDownListsTheMacrosThatExecuteTheShownOne)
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
