#include <gtest/gtest.h>

#include "MacroTestSupport.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroSmartGroup.h"
#include "TestSupport.h"
#include "XCAF/XErrorHandler.h"

namespace
{

class SmartGroupTest : public MacroTests::ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        auto macro = [](const QString& name) {
            return QVariantMap{{QStringLiteral("Name"), name},
                               {QStringLiteral("Triggers"), QVariantList()},
                               {QStringLiteral("Actions"), QVariantList()},
                               {QStringLiteral("ModificationDate"), 100.0}};
        };
        AddGroup(std::make_unique<MMacroGroup>(QVariantMap{
            {QStringLiteral("Name"), QStringLiteral("Mail")},
            {QStringLiteral("Macros"), QVariantList{macro(QStringLiteral("Send Report")), macro(QStringLiteral("Archive"))}}}));
        AddGroup(std::make_unique<MMacroGroup>(QVariantMap{
            {QStringLiteral("Name"), QStringLiteral("Web")},
            {QStringLiteral("Macros"), QVariantList{macro(QStringLiteral("Open Report Page"))}}}));
    }

    static std::unique_ptr<MMacroSmartGroup> Smart(const QString& name, const QStringList& strings)
    {
        QVariantMap entry{{QStringLiteral("SearchStrings"), strings}};
        if (!name.isNull())
            entry.insert(QStringLiteral("Name"), name);
        return std::make_unique<MMacroSmartGroup>(entry);
    }
    static QStringList Names(const MMacroSmartGroup& smart)
    {
        QStringList names;
        smart.DoForEveryMacro([&](MMacro* macro) { names << macro->GetName(); });
        return names;
    }
};

TEST_F(SmartGroupTest, MatchingBySearchStrings)
{
    EXPECT_EQ(Names(*Smart(QStringLiteral("Reports"), {QStringLiteral("report")})),
              (QStringList{"Send Report", "Open Report Page"}));
    // Any string may match; terms within one string must all match.
    EXPECT_EQ(Names(*Smart(QString(), {QStringLiteral("report page"), QStringLiteral("archive")})),
              (QStringList{"Archive", "Open Report Page"}));
    // Group names are searched by the group field only.
    EXPECT_EQ(Names(*Smart(QString(), {QStringLiteral("g:web")})), QStringList{"Open Report Page"});
    EXPECT_TRUE(Names(*Smart(QString(), {QStringLiteral("web")})).isEmpty());
    // A macro of a disabled group counts as disabled.
    MMacroDomain::DoForEveryMacroGroup([](MMacroGroup* group) {
        if (group->GetName() == QStringLiteral("Web"))
            group->SetIsActive(false);
    });
    EXPECT_EQ(Names(*Smart(QString(), {QStringLiteral("d:")})), QStringList{"Open Report Page"});
    EXPECT_EQ(Names(*Smart(QString(), {QStringLiteral("e: -n:send")})), QStringList{"Archive"});
    // The empty string has no terms and matches nothing, also in a new smart group.
    EXPECT_TRUE(Names(*Smart(QString(), {QString()})).isEmpty());
    EXPECT_TRUE(Names(*Smart(QString(), {QStringLiteral("  ")})).isEmpty());

    std::vector<MMacro*> macros;
    double validity = 1e20;
    Smart(QString(), {QStringLiteral("all:")})->GetEveryMacro(macros, validity);
    EXPECT_EQ(macros.size(), 3u);
    EXPECT_EQ(validity, StringSearcher::kNextChangeNever);
}

// Macros keep their search records between searches; each change must still show at once.
TEST_F(SmartGroupTest, KeptSearchRecordsFollowChanges)
{
    TestSupport::ScopedTestClock clock;
    const auto search = [&](const char* query)
    { return Names(*Smart(QString(), {QString::fromUtf8(query)})); };
    EXPECT_EQ(search("archive"), QStringList{"Archive"});

    MMacro* archive = nullptr;
    MMacroDomain::DoForEveryMacro(
        [&](MMacroGroup*, MMacro* macro)
        {
            if (macro->GetName() == QStringLiteral("Archive"))
                archive = macro;
        });
    ASSERT_NE(archive, nullptr);
    archive->SetName(QStringLiteral("Archive Reports"));
    EXPECT_EQ(search("report"), (QStringList{"Send Report", "Archive Reports", "Open Report Page"}));
    archive->GetOwningGroup()->SetName(QStringLiteral("Post"));
    EXPECT_EQ(search("g:post"), (QStringList{"Send Report", "Archive Reports"}));
    archive->SetIsActive(false);
    EXPECT_EQ(search("d:"), QStringList{"Archive Reports"});
    // A group is global while it has no window condition, and its macros with it. (The smart
    // group is made once: making one is a change of the model too.)
    const auto global = Smart(QString(), {QStringLiteral("gl:")});
    EXPECT_EQ(Names(*global), (QStringList{"Send Report", "Archive Reports", "Open Report Page"}));
    archive->GetOwningGroup()->GetFrontWindowCondition() = kFrontWindowExists;
    EXPECT_EQ(Names(*global), QStringList{"Open Report Page"});

    // An edited action shows in its own macro's record, and a new name also in the records of
    // macros whose actions show it.
    MMacro* send = nullptr;
    MMacroDomain::DoForEveryMacro(
        [&](MMacroGroup*, MMacro* macro)
        {
            if (macro->GetName() == QStringLiteral("Send Report"))
                send = macro;
        });
    ASSERT_NE(send, nullptr);
    send->GetActionList()->AppendAction(HBaseAction::CreateFromPropertyList(
        QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("ExecuteMacro")},
                    {QStringLiteral("MacroUID"), archive->GetUID()}}));
    EXPECT_EQ(search("archive"), (QStringList{"Send Report", "Archive Reports"}));
    const auto larger = QStringLiteral("n:archive size:%1").arg(archive->GetSize());
    EXPECT_TRUE(search(larger.toUtf8().constData()).isEmpty());
    archive->GetActionList()->AppendAction(HBaseAction::CreateFromPropertyList(
        QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Comment")},
                    {QStringLiteral("Title"), QStringLiteral("zebra crossing")},
                    {QStringLiteral("Text"), QStringLiteral("")}}));
    EXPECT_EQ(search("zebra"), QStringList{"Archive Reports"});
    // The new action makes the macro larger than it was.
    EXPECT_EQ(search(larger.toUtf8().constData()), QStringList{"Archive Reports"});
    archive->SetName(QStringLiteral("Old Letters"));
    EXPECT_EQ(search("letters"), (QStringList{"Send Report", "Old Letters"}));

    // Dates age with the clock without the record being filled again.
    archive->SetModificationTime(clock->AbsoluteTime() - 10);
    const auto recent = Smart(QString(), {QStringLiteral("mod:1m")});
    EXPECT_EQ(Names(*recent), QStringList{"Old Letters"});
    clock.Advance(60);
    EXPECT_TRUE(Names(*recent).isEmpty());
    EXPECT_EQ(search("mod:2m"), QStringList{"Old Letters"});
}

TEST_F(SmartGroupTest, AllMacrosByExactNameOnly)
{
    auto all = Smart(QStringLiteral("All Macros"), {QStringLiteral("nothing matches this")});
    EXPECT_EQ(all->GetSearchStrings(), QStringList{"all:"});
    EXPECT_EQ(Names(*all).size(), 3);
    auto lowerCase = Smart(QStringLiteral("all macros"), {QStringLiteral("nothing matches this")});
    EXPECT_EQ(lowerCase->GetSearchStrings(), QStringList{"nothing matches this"});
    EXPECT_TRUE(Names(*lowerCase).isEmpty());
}

TEST_F(SmartGroupTest, ModificationTimeIconAndNames)
{
    auto smart = Smart(QStringLiteral("Archive"), {QStringLiteral("archive")});
    EXPECT_EQ(smart->GetModificationTime(), 100.0);
    MMacroDomain::DoForEveryMacro([](MMacroGroup*, MMacro* macro) { macro->SetExcludeFromModificationTime(true); });
    EXPECT_EQ(smart->GetModificationTime(), 0.0);

    const XIcon icon = smart->GetXIconWithDisabledBadge();
    smart->SetIsActive(false);
    EXPECT_EQ(smart->GetXIconWithDisabledBadge(), icon);
    EXPECT_EQ(icon, XIcon(QVIconRegistry::kSmartFolder));

    auto untitled = Smart(QStringLiteral("Untitled Smart Group"), {QString()});
    EXPECT_FALSE(untitled->CopyToPropertyList().contains(QStringLiteral("Name")));

    try
    {
        MMacroSmartGroup broken(QVariantMap{{QStringLiteral("Name"), QStringLiteral("No strings")}});
        ADD_FAILURE() << "no exception";
    }
    catch (const XException& e)
    {
        EXPECT_EQ(e.Message(), QStringLiteral("dictionary->Get( CFSTR(\"SearchStrings\"), strings )"));
    }
}

} // namespace
