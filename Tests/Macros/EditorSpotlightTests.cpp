// The editor's searchable index: rebuilt only when a name or UID changed, always when the desktop
// asks, item by item for a partial reindex; and the search over it that the desktop's search
// provider answers from.
#include <gtest/gtest.h>

#include "Actions/Framework/HActionList.h"
#include "LogTestSupport.h"
#include "MacroTestSupport.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroSerializedObject.h"
#include "Macros/MMacroSmartGroup.h"
#include "Macros/MSearchableIndex.h"
#include "Platform/Platform.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kIgnoring = QStringLiteral("ExportToSpotlightIndex ignoring reindex, nothing of relevance has changed");

class EditorSpotlightTest : public MacroTests::ModelTest
{
protected:
    void SetUp() override
    {
        Platform::SetProcessRole(Platform::ProcessRole::Editor);
        MacroTests::ModelTest::SetUp();
        MMacroDomain::ResetSpotlightExportForTesting();
        MSearchableIndex::Default().ResetForTesting();
        MSearchableIndex::SetIndexingAvailableForTesting(true);
        const QVariantMap macro = {
            {QStringLiteral("UID"), QStringLiteral("M-HELLO")},
            {QStringLiteral("Name"), QStringLiteral("Hello")},
            {QStringLiteral("Triggers"), QVariantList()},
            {QStringLiteral("Actions"), QVariantList{QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Comment")},
                                                                 {QStringLiteral("Title"), QStringLiteral("Greets the world")},
                                                                 {QStringLiteral("Text"), QString()}}}}};
        const QVariantMap other = {{QStringLiteral("UID"), QStringLiteral("M-BYE")},
                                   {QStringLiteral("Name"), QStringLiteral("Good Bye")},
                                   {QStringLiteral("Triggers"), QVariantList()},
                                   {QStringLiteral("Actions"), QVariantList()}};
        mDomain->MergePropertyListFromArray(QVariantList{
            QVariantMap{{QStringLiteral("UID"), QStringLiteral("G-GREET")},
                        {QStringLiteral("Name"), QStringLiteral("Greetings")},
                        {QStringLiteral("Macros"), QVariantList{macro, other}}},
            QVariantMap{{QStringLiteral("UID"), QStringLiteral("S-ALL")},
                        {QStringLiteral("Name"), QStringLiteral("Everything")},
                        {QStringLiteral("SearchStrings"), QStringList{QStringLiteral("all:")}}}});
        // Merging gives new UIDs: find them by name.
        MMacroDomain::DoForEveryMacro([this](MMacroGroup* group, MMacro* m) {
            mUIDs[m->GetName()] = m->GetUID();
            mUIDs[group->GetName()] = group->GetUID();
        });
        MMacroDomain::DoForEveryMacroSmartGroup([this](MMacroSmartGroup* s) { mUIDs[s->GetName()] = s->GetUID(); });
    }
    void TearDown() override
    {
        MSearchableIndex::SetIndexingAvailableForTesting(std::nullopt);
        MSearchableIndex::Default().ResetForTesting();
        MMacroDomain::ResetSpotlightExportForTesting();
        MacroTests::ModelTest::TearDown();
        Platform::SetProcessRole(Platform::ProcessRole::Engine);
    }
    MMacroSerializedObject* Object(const char* name) { return MMacroSerializedObject::FindObjectByUID(mUIDs[name]); }
    static MSearchableIndex& Index() { return MSearchableIndex::Default(); }

    std::map<QString, QString> mUIDs;
};

TEST_F(EditorSpotlightTest, OnlyNamesAndUIDsRebuildTheIndex)
{
    const ScopedLogPreferences log({{QStringLiteral("Debug"), QStringLiteral("ExportToSpotlightIndex")}});
    MMacroDomain::ExportToSpotlightIndex();
    EXPECT_EQ(Index().DeleteAllCount(), 1);
    EXPECT_EQ(Index().Items().size(), 4u); // two macros, their group and the smart group
    const size_t exported = Index().Items().size();

    // An action edited: nothing the index shows changed.
    auto* hello = dynamic_cast<MMacro*>(Object("Hello"));
    ASSERT_NE(hello, nullptr);
    hello->GetActionList()->AppendActionsFromPList(
        QVariantList{QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Comment")},
                                 {QStringLiteral("Title"), QStringLiteral("Another")},
                                 {QStringLiteral("Text"), QString()}}});
    MMacroDomain::ExportToSpotlightIndex();
    EXPECT_EQ(Index().DeleteAllCount(), 1);
    EXPECT_TRUE(log.Lines().contains(kIgnoring));

    // A rename: everything again.
    hello->SetName(QStringLiteral("Hello There"));
    MMacroDomain::ExportToSpotlightIndex();
    EXPECT_EQ(Index().DeleteAllCount(), 2);
    EXPECT_EQ(Index().IndexCount(), 2);
    EXPECT_EQ(Index().Items().at(mUIDs["Hello"]).title, QStringLiteral("Hello There"));
    EXPECT_EQ(Index().Items().size(), exported);

    // The desktop asking rebuilds though nothing changed, and is answered once.
    int acknowledged = 0;
    MMacroDomain::ExportToSpotlightIndex(nullptr, [&] { ++acknowledged; });
    EXPECT_EQ(acknowledged, 1);
    EXPECT_EQ(Index().DeleteAllCount(), 3);
}

TEST_F(EditorSpotlightTest, APartialReindexDropsDeletedItemsAndForcesTheNextRebuild)
{
    MMacroDomain::ExportToSpotlightIndex();
    const QString bye = mUIDs["Good Bye"];
    ASSERT_EQ(Index().Items().count(bye), 1u);
    auto* group = dynamic_cast<MMacroGroup*>(Object("Greetings"));
    ASSERT_NE(group, nullptr);
    MMacro* macro = dynamic_cast<MMacro*>(Object("Good Bye"));
    ASSERT_NE(macro, nullptr);
    group->DeleteMacro(macro);
    ASSERT_EQ(MMacroSerializedObject::FindObjectByUID(bye), nullptr);

    int acknowledged = 0;
    MMacroDomain::ExportToSpotlightIndexWithIdentifiers(nullptr, {bye, mUIDs["Hello"]}, [&] { ++acknowledged; });
    EXPECT_EQ(acknowledged, 1);
    EXPECT_EQ(Index().Items().count(bye), 0u);
    EXPECT_EQ(Index().Items().count(mUIDs["Hello"]), 1u);
    EXPECT_EQ(Index().DeleteAllCount(), 1);
    MMacroDomain::ExportToSpotlightIndex();
    EXPECT_EQ(Index().DeleteAllCount(), 2);
}

TEST_F(EditorSpotlightTest, WithoutIndexingTheDesktopIsStillAnswered)
{
    MSearchableIndex::SetIndexingAvailableForTesting(false);
    int acknowledged = 0;
    MMacroDomain::ExportToSpotlightIndex(nullptr, [&] { ++acknowledged; });
    MMacroDomain::ExportToSpotlightIndexWithIdentifiers(nullptr, {mUIDs["Hello"]}, [&] { ++acknowledged; });
    EXPECT_EQ(acknowledged, 2);
    EXPECT_TRUE(Index().Items().empty());
}

TEST_F(EditorSpotlightTest, ItemsCarryTheirKindAndAreFoundByEveryTerm)
{
    MMacroDomain::ExportToSpotlightIndex();
    const MSearchableItem& hello = Index().Items().at(mUIDs["Hello"]);
    EXPECT_EQ(hello.contentType, QStringLiteral("com.tollmere.quavrel.item.macro"));
    EXPECT_EQ(hello.contentDescription, QStringLiteral("Macro"));
    EXPECT_EQ(hello.keywords, (QStringList{"Hello", "Macro", "Quavrel"}));
    EXPECT_EQ(hello.containerIdentifier, mUIDs["Greetings"]);
    EXPECT_EQ(hello.containerDisplayName, QStringLiteral("Greetings"));
    EXPECT_EQ(Index().Items().at(mUIDs["Greetings"]).contentDescription, QStringLiteral("Macro Group"));
    EXPECT_FALSE(Index().Items().at(mUIDs["Greetings"]).containerIdentifier.has_value());
    EXPECT_EQ(Index().Items().at(mUIDs["Everything"]).contentDescription, QStringLiteral("Smart Group"));

    struct Case
    {
        const char* name;
        QStringList terms;
        QStringList found;
    };
    const Case cases[] = {
        {"a title, in any case", {"hELLo"}, {"Hello"}},
        {"every term must hold", {"hello", "bye"}, {}},
        {"a keyword", {"smart group"}, {"Everything"}},
        {"an action's text in the content", {"world"}, {"Hello"}},
        {"the creator keyword is in everything", {"quavrel"}, {"Everything", "Good Bye", "Greetings", "Hello"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QStringList expected;
        for (const QString& name : c.found)
            expected << mUIDs[name];
        QStringList found = Index().Search(c.terms);
        // The default group, made by nobody here, is not among the names.
        found.removeIf([this](const QString& uid) {
            return std::none_of(mUIDs.begin(), mUIDs.end(), [&](const auto& e) { return e.second == uid; });
        });
        EXPECT_EQ(found, expected);
    }
    // A search within earlier results keeps to them.
    EXPECT_EQ(Index().Search({"o"}, QStringList{mUIDs["Good Bye"]}), QStringList{mUIDs["Good Bye"]});
}
} // namespace
