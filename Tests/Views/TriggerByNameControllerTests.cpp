// Trigger Macro by Name's window over a macro domain of its own: which macros an empty search
// lists, and that from a tenth of a second after it opens the macro deactivator closes it
// without a commit.
#include "ByNameWindowTestSupport.h"

#include "MFramework/MacroDeactivator.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Views/TriggerByNameController.h"
#include "XCAF/XNotificationCenter.h"

using namespace ByNameWindowTesting;

namespace
{
class TriggerByNameTest : public ByNameWindowTest
{
protected:
    void SetUp() override
    {
        ByNameWindowTest::SetUp();
        TTriggerManagerDomain::CreateTriggerManagers();
        MMacroGroup::ResetActivationStateForTesting();
        mDomain = std::make_unique<MMacroDomain>();
    }
    void TearDown() override
    {
        ByNameWindowTest::TearDown();
        mDomain.reset();
        TTriggerManagerDomain::Terminate();
    }
    void AddMacros(int count)
    {
        QVariantList macros;
        for (int i = 0; i < count; ++i)
            macros << QVariantMap{{QStringLiteral("Name"), QStringLiteral("Macro %1").arg(i, 2, 10, QLatin1Char('0'))},
                                  {QStringLiteral("UID"), QStringLiteral("7B1E0000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'))},
                                  {QStringLiteral("Triggers"), QVariantList()},
                                  {QStringLiteral("Actions"), QVariantList()}};
        std::vector<MMacro*> added;
        mDomain->MergeMacroGroup(std::make_unique<MMacroGroup>(QVariantMap{{QStringLiteral("Name"), QStringLiteral("Group")},
                                                                         {QStringLiteral("Macros"), macros}}),
                                 false, false, added);
    }
    TriggerByNameController* Open(std::unique_ptr<HEngineWindowController>& handle)
    {
        // No front application activates the group here: the selection takes inactive groups too.
        MacrosAllowed everyMacro;
        everyMacro.mAllowed = kMacrosAllowedIncludeInactive;
        TriggerByNameController* window =
            Shown(TriggerByNameController::newTriggerByNameControllerMacros(everyMacro, QString()));
        if (window)
            handle = window->NewHandle();
        return window;
    }
    std::unique_ptr<MMacroDomain> mDomain;
};
} // namespace

TEST_F(TriggerByNameTest, AnEmptySelectionOffersEveryMacroAndAnEmptySearchListsThemBelowTwenty)
{
    for (int count : {19, 20})
    {
        SCOPED_TRACE(count);
        mDomain.reset();
        mDomain = std::make_unique<MMacroDomain>();
        AddMacros(count);
        std::unique_ptr<HEngineWindowController> handle;
        TriggerByNameController* window = Open(handle);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->allEntries().size(), size_t(count));
        EXPECT_EQ(Names(window->allEntries()).value(0), QStringLiteral("Macro 00"));
        Settle();
        EXPECT_EQ(window->matchingEntries().size(), count < 20 ? size_t(count) : 0u);
        Key(window, Qt::Key_Escape);
        ASSERT_TRUE(WaitComplete(handle));
    }
}

TEST_F(TriggerByNameTest, TheDeactivatorClosesTheWindowFromATenthOfASecondAfterItOpened)
{
    QV_REQUIRE_PRIVATE_BUS();
    AddMacros(3);
    std::unique_ptr<HEngineWindowController> handle;
    TriggerByNameController* window = Open(handle);
    ASSERT_TRUE(window);
    // The execution that opened the window cannot close it again.
    EXPECT_FALSE(window->isListeningForDeactivation());
    EXPECT_EQ(MacroDeactivator::EntryCountForTesting(), 0u);
    Advance(0.1);
    EXPECT_TRUE(window->isListeningForDeactivation());
    EXPECT_EQ(MacroDeactivator::EntryCountForTesting(), 1u);

    Type(window, QStringLiteral("macro"));
    XNotificationCenter::PostNotification(QStringLiteral("QV_LoadMacroFiles"));
    ASSERT_TRUE(WaitComplete(handle));
    EXPECT_EQ(MacroDeactivator::EntryCountForTesting(), 0u);
    EXPECT_FALSE(MacroDeactivator::HasListenerForTesting());
}

TEST_F(TriggerByNameTest, AWindowClosedBeforeItListensNeverListens)
{
    std::unique_ptr<HEngineWindowController> handle;
    TriggerByNameController* window = Open(handle);
    ASSERT_TRUE(window);
    handle->ActionDestroyed();
    ASSERT_TRUE(WaitComplete(handle));
    Advance(0.2);
    EXPECT_EQ(MacroDeactivator::EntryCountForTesting(), 0u);
    EXPECT_FALSE(MacroDeactivator::HasListenerForTesting());
}
