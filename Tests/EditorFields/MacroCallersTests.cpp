// The callers pull-down over a macro file of the test's own: which calls are listed, their order
// and titles, and the choice handed to the editor window.
#include "EditorFields/Popups/MacroCallerPopupMenuController.h"
#include "FieldsTestSupport.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "Macros/MMacroDomain.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "UITestSupport.h"

using namespace FieldsTest;

namespace MacroCallersTests
{
const QString kCalled = QStringLiteral("0E1D7A11-0000-4000-8000-00000000C001");

QString MacroUID(int n)
{
    return QStringLiteral("0E1D7A11-0000-4000-8000-%1").arg(n, 12, 10, QChar(u'0'));
}

QVariantMap Call(const char* type, const QString& uid, qint64 actionUID)
{
    return {{"MacroActionType", type}, {"MacroUID", uid}, {"ActionUID", actionUID}};
}

QVariantMap Macro(const QString& name, int n, const QVariantList& actions)
{
    return {{"UID", MacroUID(n)}, {"Name", name}, {"Actions", actions}, {"Triggers", QVariantList()}};
}

class CallerOwner : public MacroCallerPopupMenuProtocol
{
public:
    std::optional<QString> uid = kCalled;
    std::optional<bool> macros = true;
    std::optional<bool> subroutines;
    std::optional<QString> macroCallerPopupMenuControllerMacroUID(MacroCallerPopupMenuController*) override
    {
        return uid;
    }
    std::optional<bool> macroCallerPopupMenuControllerMatchExecuteMacros(MacroCallerPopupMenuController*) override
    {
        return macros;
    }
    std::optional<bool> macroCallerPopupMenuControllerMatchExecuteSubroutines(MacroCallerPopupMenuController*) override
    {
        return subroutines;
    }
};

class MacroCallersTest : public FieldsFixture
{
protected:
    void SetUp() override
    {
        FieldsFixture::SetUp();
        TTriggerManagerDomain::CreateTriggerManagers();
        const QVariantList alphaMacros{
            Macro("Caller", 1, {Call("ExecuteMacro", kCalled, 101)}),
            Macro("Three Calls", 2,
                  {Call("ExecuteMacro", kCalled, 201),
                   QVariantMap{{"MacroActionType", "Group"},
                               {"ActionUID", 202},
                               {"Actions", QVariantList{Call("ExecuteMacro", kCalled, 203)}}},
                   Call("ExecuteMacro", MacroUID(9), 204), Call("ExecuteMacro", kCalled, 205)}),
            QVariantMap{{"UID", kCalled},
                        {"Name", "Called"},
                        {"Actions", QVariantList{Call("ExecuteMacro", kCalled, 301)}},
                        {"Triggers", QVariantList()}},
            Macro("Subroutine Caller", 4, {Call("ExecuteSubroutine", kCalled, 401)}),
        };
        const QVariantList betaMacros{Macro("Caller", 5, {Call("ExecuteMacro", kCalled, 501)})};
        mDomain = std::make_unique<MMacroDomain>();
        mDomain->LoadFromPropertyList(
            QVariantMap{{"MacroGroups",
                         QVariantList{QVariantMap{{"UID", MacroUID(900)}, {"Name", "Alpha"}, {"Macros", alphaMacros}},
                                      QVariantMap{{"UID", MacroUID(901)}, {"Name", "Beta"}, {"Macros", betaMacros}}}}},
            std::nullopt);
        button = new QVPopUpButton(QRectF(10, 20, 200, 26));
        button->setPullsDown(true);
        button->setItemTitles({"Callers"});
        window->contentView()->addSubview(button);
        controller = std::make_unique<MacroCallerPopupMenuController>(button, &owner);
        ASSERT_TRUE(TestSupport::ActivateForTest(window.get()));
    }
    void TearDown() override
    {
        controller.reset();
        mDomain.reset();
        TTriggerManagerDomain::Terminate();
        FieldsFixture::TearDown();
    }
    // The titles the open menu lists after its title item, and whether each is enabled.
    std::vector<std::pair<QString, bool>> Listed()
    {
        TestSupport::MenuDriver driver(button->menu());
        EXPECT_TRUE(driver.Open());
        std::vector<std::pair<QString, bool>> listed;
        const std::vector<TestSupport::MenuDriver::Item> items = driver.Items();
        for (size_t i = 1; i < items.size(); ++i)
            listed.emplace_back(items[i].title, items[i].enabled);
        driver.Close();
        return listed;
    }

    CallerOwner owner;
    QVPopUpButton* button = nullptr;
    std::unique_ptr<MacroCallerPopupMenuController> controller;
    std::unique_ptr<MMacroDomain> mDomain;
};

TEST_F(MacroCallersTest, ListsEveryCallInOrderWithGroupsAndNumbersWhereNeeded)
{
    using Listing = std::vector<std::pair<QString, bool>>;
    struct Case
    {
        const char* name;
        std::optional<QString> uid;
        std::optional<bool> macros;
        std::optional<bool> subroutines;
        Listing expected;
    };
    const Case cases[] = {
        {"Execute Macro calls: the same name in two groups, three calls in one macro, a self-call",
         kCalled,
         true,
         std::nullopt,
         {{"Called", true},
          {"Caller [Alpha]", true},
          {"Caller [Beta]", true},
          {"Three Calls #1", true},
          {"Three Calls #2", true},
          {"Three Calls #3", true}}},
        {"Execute Subroutine calls only", kCalled, false, true, {{"Subroutine Caller", true}}},
        {"no macro", std::nullopt, true, std::nullopt, {{"None", false}}},
        {"an empty UID", QString(""), true, std::nullopt, {{"None", false}}},
        {"neither kind asked for", kCalled, std::nullopt, std::nullopt, {{"None", false}}},
        {"a macro nobody calls", MacroUID(4), true, true, {{"None", false}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        owner.uid = c.uid;
        owner.macros = c.macros;
        owner.subroutines = c.subroutines;
        EXPECT_EQ(Listed(), c.expected);
        // The title item stays first.
        EXPECT_EQ(button->menu()->items().value(0)->title(), "Callers");
    }
}

TEST_F(MacroCallersTest, EachEntryCarriesTheCallingActionInVisitingOrder)
{
    const std::vector<MacroCallerPopupMenuController::CallerEntry> entries =
        MacroCallerPopupMenuController::Callers(kCalled, true, false);
    std::vector<std::tuple<int64_t, int32_t, int32_t>> got;
    for (const auto& entry : entries)
        got.emplace_back(entry.actionUID, entry.index, entry.count);
    // The nested call (203) is visited between the two top-level ones.
    EXPECT_EQ(got, (std::vector<std::tuple<int64_t, int32_t, int32_t>>{
                       {301, 1, 1}, {101, 1, 1}, {501, 1, 1}, {201, 1, 3}, {203, 2, 3}, {205, 3, 3}}));

    TestSupport::MenuDriver driver(button->menu());
    ASSERT_TRUE(driver.Open());
    QVMenuItem* item = button->menu()->itemWithTitle("Three Calls #2");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->representedObject().toLongLong(), 203);
    // Outside an editor window the choice selects nothing, and nothing breaks.
    ASSERT_TRUE(driver.Choose("Three Calls #2"));
}

} // namespace MacroCallersTests
