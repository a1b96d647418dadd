// Trigger Macro by Name's window over a macro domain of its own: which macros an empty search
// lists, and that from a tenth of a second after it opens the macro deactivator closes it
// without a commit.
#include "ByNameWindowTestSupport.h"

#include "MFramework/MacroDeactivator.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacro.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Utility/Text/StringSearcher.h"
#include "Views/MacroObjectByNameEntry.h"
#include "Views/TriggerByNameController.h"
#include "XCAF/XNotificationCenter.h"

using namespace ByNameWindowTesting;

namespace TriggerByNameControllerTests
{
const QString kGroupUID = QStringLiteral("7B1E0000-0000-4000-8000-00000000FFFF");

QVariantMap Macro(const QString& name, int n, const QVariantList& triggers = {})
{
    return {{QStringLiteral("Name"), name},
            {QStringLiteral("UID"), QStringLiteral("7B1E0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'))},
            {QStringLiteral("Triggers"), triggers},
            {QStringLiteral("Actions"), QVariantList()}};
}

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
    void AddGroup(const QVariantList& macros)
    {
        std::vector<MMacro*> added;
        mDomain->MergeMacroGroup(std::make_unique<MMacroGroup>(QVariantMap{{QStringLiteral("Name"), QStringLiteral("Group")},
                                                                         {QStringLiteral("UID"), kGroupUID},
                                                                         {QStringLiteral("Macros"), macros}}),
                                 false, false, added);
    }
    void AddMacros(int count)
    {
        QVariantList macros;
        for (int i = 0; i < count; ++i)
            macros << QVariantMap{{QStringLiteral("Name"), QStringLiteral("Macro %1").arg(i, 2, 10, QLatin1Char('0'))},
                                  {QStringLiteral("UID"), QStringLiteral("7B1E0000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'))},
                                  {QStringLiteral("Triggers"), QVariantList()},
                                  {QStringLiteral("Actions"), QVariantList()}};
        AddGroup(macros);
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

TEST_F(TriggerByNameTest, EntriesDropASortingPrefixShowTheTriggerAndLetGoOfADeletedMacro)
{
    const QVariantMap f6{{QStringLiteral("MacroTriggerType"), QStringLiteral("HotKey")},
                         {QStringLiteral("KeyCode"), qint64(97)},
                         {QStringLiteral("Modifiers"), qint64(0)},
                         {QStringLiteral("FireType"), QStringLiteral("Pressed")}};
    AddGroup({Macro(QStringLiteral("01)Name"), 1, {f6}), Macro(QStringLiteral("(1)x"), 2), Macro(QStringLiteral("ab)"), 3),
              Macro(QStringLiteral("ab)c"), 4), Macro(QStringLiteral("abc)d"), 5)});
    std::vector<std::shared_ptr<MacroObjectByNameEntry>> entries;
    for (int n = 1; n <= 5; ++n)
        entries.push_back(std::make_shared<MacroObjectByNameEntry>(*MMacroSerializedObject::FindMacroByUID(
            QStringLiteral("7B1E0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')))));
    QStringList shown;
    for (const auto& entry : entries)
        shown << entry->byNameText();
    EXPECT_EQ(shown, (QStringList{"Name", "(1)x", "ab)", "c", "abc)d"}));
    EXPECT_EQ(entries[0]->triggerText(), std::optional<QString>(QStringLiteral("F6")));
    EXPECT_EQ(entries[1]->triggerText(), std::optional<QString>(QString()));
    EXPECT_TRUE(entries[0]->image().has_value());

    EXPECT_TRUE(entries[0]->matches(StringSearcher(QStringLiteral("name"))));
    // The macros go, as when the macro file is loaded again.
    mDomain.reset();
    mDomain = std::make_unique<MMacroDomain>();
    EXPECT_EQ(entries[0]->macroObject(), nullptr);
    EXPECT_FALSE(entries[0]->matches(StringSearcher(QStringLiteral("name"))));
    EXPECT_EQ(entries[0]->triggerText(), std::optional<QString>(QString()));
    EXPECT_EQ(entries[0]->image(), std::nullopt);
}

} // namespace TriggerByNameControllerTests
