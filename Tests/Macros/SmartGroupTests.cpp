#include <gtest/gtest.h>

#include "MacroTestSupport.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroGroup.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "Macros/MMacroSmartGroup.h"
#include "Platform/KeyboardLayout.h"
#include "TestSupport.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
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
    // The size is the length of the macro's XML text, worked out without writing it.
    EXPECT_EQ(archive->GetSize(), archive->GetXML().size());
    EXPECT_TRUE(search(larger.toUtf8().constData()).isEmpty());
    archive->GetActionList()->AppendAction(HBaseAction::CreateFromPropertyList(
        QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Comment")},
                    {QStringLiteral("Title"), QStringLiteral("zebra crossing")},
                    {QStringLiteral("Text"), QStringLiteral("")}}));
    EXPECT_EQ(search("zebra"), QStringList{"Archive Reports"});
    // The new action makes the macro larger than it was.
    EXPECT_EQ(search(larger.toUtf8().constData()), QStringList{"Archive Reports"});
    EXPECT_EQ(archive->GetSize(), archive->GetXML().size());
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

// A change that other macros may show refills only the records that show other objects (found
// while filling); those must follow each such change, and the rest must still follow their own.
TEST_F(SmartGroupTest, RecordsShowingOtherObjectsFollowThem)
{
    const QString untitledUID = QStringLiteral("6A1C1E43-2D6B-4E38-9E5A-0C1A4F1D7B21");
    const QString clipUID = QStringLiteral("0F3B9C2E-5A1D-4C77-8E0B-3D2A9B6C4E10");
    const auto action = [](const char* type, QVariantMap keys)
    {
        keys.insert(QStringLiteral("MacroActionType"), QString::fromUtf8(type));
        return keys;
    };
    const auto macro = [](const QVariantList& actions, const QString& name = QString(),
                          const QString& uid = QString())
    {
        QVariantMap entry{{QStringLiteral("Triggers"), QVariantList()},
                          {QStringLiteral("Actions"), actions},
                          {QStringLiteral("ModificationDate"), 100.0}};
        if (!name.isEmpty())
            entry.insert(QStringLiteral("Name"), name);
        if (!uid.isEmpty())
            entry.insert(QStringLiteral("UID"), uid);
        return entry;
    };
    CSClipboardDomain::InsertClipDataSet(CSClipboardDataSet::MakeShared(QStringLiteral("Walrus Notes"), clipUID),
                                         QString());
    AddGroup(std::make_unique<MMacroGroup>(QVariantMap{
        {QStringLiteral("Name"), QStringLiteral("Zoo")},
        {QStringLiteral("Macros"),
         QVariantList{
             // Untitled: named after its first action, which has a name of its own.
             macro({action("Comment", {{QStringLiteral("ActionName"), QStringLiteral("Penguin Parade")},
                                       {QStringLiteral("Title"), QString()},
                                       {QStringLiteral("Text"), QString()}})},
                   QString(), untitledUID),
             macro({action("ExecuteMacro", {{QStringLiteral("MacroUID"), untitledUID}})}, QStringLiteral("Caller")),
             macro({action("SetClipboardToNamedClipboard", {{QStringLiteral("Name"), clipUID},
                                                            {QStringLiteral("RedundandDisplayName"),
                                                             QStringLiteral("Walrus Notes")}})},
                   QStringLiteral("Paste Notes")),
         }}}));
    const auto search = [&](const char* query)
    { return Names(*Smart(QString(), {QString::fromUtf8(query)})); };
    EXPECT_EQ(search("penguin"), (QStringList{"Penguin Parade", "Caller"}));
    EXPECT_EQ(search("walrus"), QStringList{"Paste Notes"});

    // A new first action renames the untitled macro: in its own record and in the caller's.
    MMacro* untitled = MMacroSerializedObject::FindMacroByUID(untitledUID);
    ASSERT_NE(untitled, nullptr);
    untitled->GetActionList()->InsertActionAt(
        0, HBaseAction::CreateFromPropertyList(action("Comment", {{QStringLiteral("ActionName"), QStringLiteral("Otter Slide")},
                                                                  {QStringLiteral("Title"), QString()},
                                                                  {QStringLiteral("Text"), QString()}})));
    EXPECT_EQ(search("otter"), (QStringList{"Otter Slide", "Caller"}));
    EXPECT_EQ(search("n:penguin"), QStringList());

    // A named clipboard is shown by its current name once the model changes.
    CSClipboardDomain::GetClipDataSetByUID(clipUID)->SetDisplayName(QStringLiteral("Seal Notes"));
    untitled->SetName(QStringLiteral("Beaver Dam"));
    EXPECT_EQ(search("seal"), QStringList{"Paste Notes"});
    EXPECT_EQ(search("beaver"), (QStringList{"Beaver Dam", "Caller"}));
    // A macro that shows no other object still shows its own changes, and its group's.
    MMacro* paste = nullptr;
    MMacroDomain::DoForEveryMacro([&](MMacroGroup*, MMacro* each) {
        if (each->GetName() == QStringLiteral("Paste Notes"))
            paste = each;
    });
    ASSERT_NE(paste, nullptr);
    EXPECT_EQ(search("g:zoo -seal"), (QStringList{"Beaver Dam", "Caller"}));
    paste->GetOwningGroup()->SetName(QStringLiteral("Aquarium"));
    EXPECT_EQ(search("g:aquarium"), (QStringList{"Beaver Dam", "Caller", "Paste Notes"}));
    CSClipboardDomain::Stop();
}

// Key names come from the keyboard layout, which no model change announces: after a new layout,
// the next change of the model makes every kept record show the keys by their new names, also
// records of macros that did not change.
TEST_F(SmartGroupTest, KeptRecordsFollowTheKeyboardLayout)
{
    TestSupport::ScopedTestClock clock;
    const auto layout = [](const char* name)
    {
        auto compiled = Platform::FixedKeyboardLayout::Compile(QString::fromUtf8(name));
        EXPECT_TRUE(compiled) << name;
        Platform::KeyboardLayout::Install(compiled ? *compiled : nullptr);
    };
    layout("us");
    SystemDefinedKeys::ResetForTesting();
    // Key code 16 types Y on a US keyboard and Z on a German one.
    AddGroup(std::make_unique<MMacroGroup>(QVariantMap{
        {QStringLiteral("Name"), QStringLiteral("Keys")},
        {QStringLiteral("Macros"),
         QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Redo")},
                                  {QStringLiteral("Triggers"),
                                   QVariantList{QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("HotKey")},
                                                            {QStringLiteral("KeyCode"), 16},
                                                            {QStringLiteral("Modifiers"), 256}}}},
                                  {QStringLiteral("Actions"), QVariantList()}}}}}));
    const auto search = [&](const char* query)
    { return Names(*Smart(QString(), {QString::fromUtf8(query)})); };
    EXPECT_EQ(search("h:⌘Y"), QStringList{"Redo"});
    layout("de");
    // The layout is asked again after a few seconds.
    clock.Advance(10);
    MMacroDomain::DoForEveryMacro([](MMacroGroup*, MMacro* macro) {
        if (macro->GetName() == QStringLiteral("Archive"))
            macro->SetName(QStringLiteral("Old Letters"));
    });
    EXPECT_EQ(search("h:⌘Z"), QStringList{"Redo"});
    EXPECT_TRUE(search("h:⌘Y").isEmpty());
    Platform::KeyboardLayout::Install(nullptr);
    SystemDefinedKeys::ResetForTesting();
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
