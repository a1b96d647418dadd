// The included-variables pull-down of the script panes: its items in order with their states, by
// what is included and which variables exist, password variables never among them.
#include <gtest/gtest.h>

#include "Actions/Sources/AsyncNSTask.h"
#include "Defines/QVVariables.h"
#include "EditorFields/Scripts/ScriptIncludedVariablesMenu.h"
#include "FreshVariableStoreTest.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"

namespace ScriptIncludedVariablesMenuTests
{
class ScriptIncludedVariablesMenuTest : public FreshVariableStoreTest
{
protected:
    // Each item after the title as "title" (a separator "-"), with "*" when on.
    QStringList Filled(bool javaScript, int32_t modernSyntax, const QStringList& included)
    {
        QVMenu menu;
        menu.addItemWithTitle(u"Variables"_qs, QByteArray());
        QObject target;
        ScriptIncludedVariablesMenu::FillMenu(&menu, &target, javaScript, modernSyntax, included);
        QStringList shown;
        const QList<QVMenuItem*> items = menu.items();
        for (qsizetype i = 1; i < items.size(); ++i)
            shown << (items[i]->isSeparator() ? u"-"_qs
                                                  : items[i]->title() + (items[i]->state() != 0 ? u"*"_qs : QString()));
        return shown;
    }
};
} // namespace ScriptIncludedVariablesMenuTests

using ScriptIncludedVariablesMenuTests::ScriptIncludedVariablesMenuTest;

TEST_F(ScriptIncludedVariablesMenuTest, ItemsAndStatesByWhatIsIncluded)
{
    const QStringList none{u"Include All Variables"_qs, u"Include No Variables*"_qs};
    EXPECT_EQ(Filled(false, 0, {}), none);
    EXPECT_EQ(Filled(true, 0, {}), QStringList({u"Modern Syntax"_qs, u"-"_qs}) + none);
    EXPECT_EQ(Filled(true, 1, {}).first(), u"Modern Syntax*"_qs);

    for (const char* name : {"Foo", "Bar", "Mail Password", "PWHome"})
        ASSERT_TRUE(QVVariables::Set(QVVariables::kNullInstance, QString::fromLatin1(name), u"v"_qs,
                                     QVVariables::kFromEngineUnitTest));
    const struct
    {
        const char* what;
        QStringList included;
        QStringList shown;
    } cases[] = {
        {"a name that differs in case turns its variable on; a name gone is last, on",
         {u"foo"_qs, u"gone"_qs, u"Mail Password"_qs},
         {u"Include All Variables"_qs, u"Include No Variables"_qs, u"-"_qs, u"Bar"_qs, u"Foo*"_qs, u"gone*"_qs}},
        {"all: every variable off, and no item for the marker",
         AsyncNSTask::IncludeAllVariables(),
         {u"Include All Variables*"_qs, u"Include No Variables"_qs, u"-"_qs, u"Bar"_qs, u"Foo"_qs}},
        {"none", {}, {u"Include All Variables"_qs, u"Include No Variables*"_qs, u"-"_qs, u"Bar"_qs, u"Foo"_qs}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Filled(false, 0, c.included).join(u" | "_qs).toStdString(), c.shown.join(u" | "_qs).toStdString());
    }
}
