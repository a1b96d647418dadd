// The keychain panes beyond the sweep: a name that is no variable's only colours its field.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "ActionPaneTest.h"
#include "Actions/Variables/ASetVariableToKeychainPassword.h"
#include "HIFramework/QVTextField.h"
#include "UITestSupport.h"

TEST(KeychainPanes, AVariableNameThatIsNoVariablesLeavesTheStoredOneAlone)
{
    ActionPaneTestOwner owner(ActionPaneFixture(u"ASetVariableToKeychainPassword"_qs));
    ActionPaneUnderTest built = BuildActionPane(owner);
    ASSERT_TRUE(built.pane);
    ASSERT_TRUE(TestSupport::ActivateForTest(built.window.get()));
    auto* field = built.pane->property("variable").value<QVTextField*>();
    ASSERT_NE(field, nullptr);
    const QColor normal = field->lineEdit()->palette().color(QPalette::Text);
    const auto& action = static_cast<const ASetVariableToKeychainPassword&>(*owner.mAction);
    const struct
    {
        const char* typed;
        const char* stored;
        std::optional<bool> error; // the field in the error colour
    } cases[] = {
        {"List[2]", "Mail Password", true},  // no index here
        {"", "Mail Password", std::nullopt}, // nor no name
        {"Account Password", "Account Password", false},
        {"%Variable%Which%", "%Variable%Which%", std::nullopt}, // a token may name it
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        owner.commits.clear();
        // Pasted over the whole name: one change.
        field->lineEdit()->setFocus();
        field->lineEdit()->selectAll();
        field->lineEdit()->insert(QString::fromUtf8(c.typed));
        const bool stored = QString::fromUtf8(c.typed) == QString::fromUtf8(c.stored);
        EXPECT_EQ(action.GetVariableText(), QString::fromUtf8(c.stored));
        EXPECT_EQ(owner.commits.size(), stored ? 1 : 0);
        if (c.error)
        {
            EXPECT_EQ(field->lineEdit()->palette().color(QPalette::Text) != normal, *c.error);
        }
        static_cast<ASetVariableToKeychainPassword&>(*owner.mAction).SetVariableText(u"Mail Password"_qs);
    }
}
