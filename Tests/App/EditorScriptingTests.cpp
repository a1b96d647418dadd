// The editor's scripting interface, driven in this process on the test clock with a macro file
// loaded into the domain: the application's commands, the object methods and their specifiers,
// the groups' and smart groups' objects, the commits every change makes (undo title and change
// type) and the saves that follow. One test goes through the bus, as a script's call does.
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>
#include <QFile>

#include <unistd.h>

#include "../Macros/MacroTestSupport.h"
#include "Actions/ControlFlow/AGroup.h"
#include "Actions/ControlFlow/AIfThenElse.h"
#include "Actions/ControlFlow/ASwitch.h"
#include "Actions/ControlFlow/ATryCatch.h"
#include "Actions/ControlFlow/HCaseEntry.h"
#include "Actions/EngineControl/ALog.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "App/QVAppDelegate.h"
#include "App/QVEditorBusService.h"
#include "App/Scripting/QVASAction.h"
#include "App/Scripting/QVASActionList.h"
#include "App/Scripting/QVASApplication.h"
#include "App/Scripting/QVASCaseEntry.h"
#include "App/Scripting/QVASMacro.h"
#include "App/Scripting/QVASSmartGroup.h"
#include "App/Scripting/QVASSpecifier.h"
#include "App/Scripting/QVASTrigger.h"
#include "App/Scripting/QVASUtilities.h"
#include "App/Scripting/QVEditorScripting.h"
#include "Defines/QVMacroEnableOverrides.h"
#include "Defines/QVPreferences.h"
#include "LogTestSupport.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroPreferenceFile.h"
#include "Macros/MMacroSerializedObject.h"
#include "Macros/MMacroSmartGroup.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "MacrosWindow/MacrosWindowUndo.h"
#include "MFramework/HTimeSaved.h"
#include "MFramework/QVBusService.h"
#include "MFramework/QVScriptCommand.h"
#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "TestSupport.h"
#include "Triggers/TBaseTrigger.h"
#include "Triggers/TTriggerFactory.h"
#include "Utility/Scheduling/PerformCoalesced.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kScrGlobalUID = QStringLiteral("5C41A000-0000-4000-8000-000000000001");
const QString kScrBetaUID = QStringLiteral("5C41A000-0000-4000-8000-000000000002");
const QString kScrSharedGroupUID = QStringLiteral("5C41A000-0000-4000-8000-000000000003");
const QString kScrHelloUID = QStringLiteral("5C41A000-0000-4000-8000-000000000011");
const QString kScrTwinAUID = QStringLiteral("5C41A000-0000-4000-8000-000000000012");
const QString kScrTwinBUID = QStringLiteral("5C41A000-0000-4000-8000-000000000013");
const QString kScrSharedMacroUID = QStringLiteral("5C41A000-0000-4000-8000-000000000014");
const QString kScrZedUID = QStringLiteral("5C41A000-0000-4000-8000-000000000015");
const QString kScrEverythingUID = QStringLiteral("5C41A000-0000-4000-8000-000000000021");
const QString kScrNothingUID = QStringLiteral("5C41A000-0000-4000-8000-000000000022");

QVariantMap ScrMacro(const QString& uid, const QString& name, qint64 actionUID)
{
    return {{QStringLiteral("UID"), uid},
            {QStringLiteral("Name"), name},
            {QStringLiteral("CreationDate"), 10.0},
            {QStringLiteral("ModificationDate"), 10.0},
            {QStringLiteral("Triggers"), QVariantList()},
            {QStringLiteral("Actions"), QVariantList{QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Comment")},
                                                                 {QStringLiteral("ActionUID"), actionUID},
                                                                 {QStringLiteral("Title"), name},
                                                                 {QStringLiteral("Text"), QString()}}}}};
}

QVariantMap ScrGroup(const QString& uid, const QString& name, const QVariantList& macros)
{
    return {{QStringLiteral("UID"), uid},
            {QStringLiteral("Name"), name},
            {QStringLiteral("CreationDate"), 10.0},
            {QStringLiteral("Macros"), macros}};
}

QVariantMap ScrSmartGroup(const QString& uid, const QString& name, const QString& search)
{
    return {{QStringLiteral("UID"), uid},
            {QStringLiteral("Name"), name},
            {QStringLiteral("CreationDate"), 10.0},
            {QStringLiteral("SearchStrings"), QVariantList{search}}};
}

// Groups listed out of alphabetical order, so that sorting shows.
QByteArray ScrFile()
{
    const QVariantList groups{
        ScrGroup(kScrGlobalUID, QStringLiteral("Global Macro Group"),
                 {ScrMacro(kScrTwinAUID, QStringLiteral("Twin"), 503), ScrMacro(kScrHelloUID, QStringLiteral("Hello"), 504),
                  ScrMacro(kScrSharedMacroUID, QStringLiteral("Shared"), 505)}),
        ScrGroup(kScrBetaUID, QStringLiteral("Beta"),
                 {ScrMacro(kScrZedUID, QStringLiteral("Zed"), 501), ScrMacro(kScrTwinBUID, QStringLiteral("Twin"), 502)}),
        ScrGroup(kScrSharedGroupUID, QStringLiteral("Shared"), {}),
        ScrSmartGroup(kScrEverythingUID, QStringLiteral("Everything"), QStringLiteral("all:")),
        ScrSmartGroup(kScrNothingUID, QStringLiteral("Nothing"), QString()),
    };
    return *PlistToData(QVariantMap{{QStringLiteral("MacroGroups"), groups},
                                    {QStringLiteral("MacroPreferencesVersion"), 102},
                                    {QStringLiteral("MacroDefaultsVersion"), 102},
                                    {QStringLiteral("Version"), MMacroDomain::GetOurVersion()}});
}

// One committed change as MacrosWindowInterface received it.
struct ScrCommit
{
    QString title;
    int type;
    bool operator==(const ScrCommit& other) const { return title == other.title && type == other.type; }
};

void PrintTo(const ScrCommit& commit, std::ostream* os)
{
    *os << "{" << commit.title.toStdString() << ", " << commit.type << "}";
}

// What a method answered.
struct ScrAnswer
{
    QVariant result;
    int number = 0;
    QString text;
};

QVariantMap ScrSpec(const QString& key, const QString& selector, const QVariant& value, const QVariant& container = {})
{
    QVariantMap specifier{{QStringLiteral("key"), key}};
    if (!selector.isEmpty())
        specifier.insert(selector, value);
    if (container.isValid())
        specifier.insert(QStringLiteral("container"), container);
    return specifier;
}

QVariantMap ScrGroupSpec(const QString& uid)
{
    return ScrSpec(QStringLiteral("macroGroups"), QStringLiteral("uniqueID"), uid);
}

QVariantMap ScrMacroSpec(const QString& groupUID, const QString& uid)
{
    return ScrSpec(QStringLiteral("macros"), QStringLiteral("uniqueID"), uid, ScrGroupSpec(groupUID));
}

QVariantMap ScrDirect(const QVariant& value, QVariantMap more = {})
{
    more.insert(kBusDirectKey, value);
    return more;
}

class EditorScriptingTest : public MacroTests::ModelTest
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_PRIVATE_BUS();
        Platform::SetProcessRole(Platform::ProcessRole::Editor);
        MMacroPreferenceFile::ResetEditorForTesting();
        MMacroDomain::ResetEditorStateForTesting();
        PerformCoalesced::ResetForTesting();
        MacrosWindowUndo::ResetForTesting();
        MacroTests::ModelTest::SetUp();
        RemoveFiles();
        MMacroPreferenceFile::EditorHooks hooks;
        hooks.macrosSaved = [this] {
            ++saves;
            QVASApplication::ClearCaches();
        };
        hooks.reloadWindows = &MacrosWindowUndo::HandleReloadMacros;
        MMacroPreferenceFile::SetEditorHooks(hooks);
        ASSERT_TRUE(TestSupport::WriteFile(MMacroPreferenceFile::MacroFilePath(), ScrFile()));
        MMacroPreferenceFile::InitialLoadAllMacros();
        Settle();
        QVASApplication::ClearCaches();
        saves = 0;
        MacrosWindowInterface::SetNoteChangeObserverForTesting(
            [this](const QString& title, const MacrosWindowChange& change) {
                commits.push_back({title, int(change.Type())});
            });
    }

    void TearDown() override
    {
        MacrosWindowInterface::SetNoteChangeObserverForTesting({});
        Settle();
        QVASApplication::ClearCaches();
        MacrosWindowUndo::ResetForTesting();
        MMacroPreferenceFile::ResetEditorForTesting();
        MMacroDomain::ResetEditorStateForTesting();
        MacroTests::ModelTest::TearDown();
        RemoveFiles();
        Platform::SetProcessRole(Platform::ProcessRole::Engine);
    }

    static void RemoveFiles()
    {
        QDir(MMacroPreferenceFile::RevisionsFolder()).removeRecursively();
        for (const QString& name : QDir(QVPreferences::FolderPath()).entryList({QStringLiteral("Quavrel Macros*")}))
            QFile::remove(QVPreferences::FolderPath() + u'/' + name);
    }
    static void Settle()
    {
        PerformCoalesced::WaitForQueue();
        TestSupport::RunPendingEvents();
        MMacroPreferenceFile::WaitForSavesToFinish();
        TestSupport::RunPendingEvents();
    }
    void Advance(double seconds)
    {
        mClock->Advance(seconds);
        Settle();
    }

    static ScrAnswer Call(const QString& method, const QVariantMap& arguments)
    {
        ScrAnswer answer;
        bool answered = false;
        QVEditorScripting::Perform(method, arguments,
                                   QVBusReply(
                                       [&](const QVariant& result) {
                                           answer.result = result;
                                           answered = true;
                                       },
                                       [&](int number, const QString& text) {
                                           answer.number = number;
                                           answer.text = text;
                                           answered = true;
                                       }));
        EXPECT_TRUE(answered) << method.toStdString();
        return answer;
    }
    // The names of the elements an Elements call lists.
    static QStringList Names(const QVariant& listed)
    {
        QStringList names;
        for (const QVariant& item : listed.toList())
            names << item.toMap().value(QStringLiteral("name")).toString();
        return names;
    }
    static QVariant Property(const QVariantMap& specifier, const QString& key)
    {
        return Call(QStringLiteral("Get"), ScrDirect(specifier, {{QStringLiteral("property"), key}})).result;
    }
    static MMacroGroup* GroupNamed(const QString& name)
    {
        MMacroGroup* found = nullptr;
        MMacroDomain::DoForEveryMacroGroup([&](MMacroGroup* group) {
            if (group->GetName() == name)
                found = group;
        });
        return found;
    }
    static int GroupCount()
    {
        int count = 0;
        MMacroDomain::DoForEveryMacroGroup([&](MMacroGroup*) { ++count; });
        return count;
    }

    TestSupport::ScopedTestClock mClock;
    int saves = 0;
    std::vector<ScrCommit> commits;
};
} // namespace

TEST_F(EditorScriptingTest, SetEnableChangesOnlyTheOneObjectItNames)
{
    struct Case
    {
        const char* name;
        QVariantMap arguments;
        std::vector<ScrCommit> commits;
        int number;
        const char* text;
        std::function<bool()> holds;
    };
    const Case cases[] = {
        {"a name two macros share", ScrDirect(QStringLiteral("Twin"), {{QStringLiteral("enable"), false}}), {}, 0, "",
         [] { return MMacroSerializedObject::FindMacroByUID(kScrTwinAUID)->IsActive() &&
                     MMacroSerializedObject::FindMacroByUID(kScrTwinBUID)->IsActive(); }},
        {"a name of a macro and a group", ScrDirect(QStringLiteral("Shared"), {{QStringLiteral("enable"), false}}), {}, 0,
         "", [] { return MMacroSerializedObject::FindMacroByUID(kScrSharedMacroUID)->IsActive() &&
                         MMacroSerializedObject::FindMacroGroupByUID(kScrSharedGroupUID)->IsActive(); }},
        {"a group's UID", ScrDirect(kScrBetaUID, {{QStringLiteral("enable"), false}}),
         {{QStringLiteral("AppleScript Disable Macro Group"), kMacrosWindowChangeGroupsChanged}}, 0, "",
         [] { return !MMacroSerializedObject::FindMacroGroupByUID(kScrBetaUID)->IsActive(); }},
        {"a macro's name, enable missing", ScrDirect(QStringLiteral("Zed")),
         {{QStringLiteral("AppleScript Enable Macro"), kMacrosWindowChangeMacrosChanged}}, 0, "",
         [] { return MMacroSerializedObject::FindMacroByUID(kScrZedUID)->IsActive(); }},
        {"a macro's name", ScrDirect(QStringLiteral("Hello"), {{QStringLiteral("enable"), false}}),
         {{QStringLiteral("AppleScript Disable Macro"), kMacrosWindowChangeMacrosChanged}}, 0, "",
         [] { return !MMacroSerializedObject::FindMacroByUID(kScrHelloUID)->IsActive(); }},
        {"no name", ScrDirect(QString()), {}, -1, "a Macro or Macro Group name or UID must be specified", [] { return true; }},
        {"a number for the name", ScrDirect(12), {}, -1, "a Macro or Macro Group name or UID must be specified",
         [] { return true; }},
        {"a text for enable", ScrDirect(QStringLiteral("Hello"), {{QStringLiteral("enable"), QStringLiteral("no")}}), {},
         -2700, "cannot evaluate descriptor", [] { return true; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        commits.clear();
        const ScrAnswer answer = Call(QStringLiteral("SetMacroEnable"), c.arguments);
        EXPECT_EQ(answer.number, c.number);
        EXPECT_EQ(answer.text, QString::fromUtf8(c.text));
        EXPECT_EQ(commits, c.commits);
        EXPECT_TRUE(c.holds());
    }
}

TEST_F(EditorScriptingTest, TheEnginesEnableRequestTakesTheSameStep)
{
    QVMacroEnableOverrides::SetFilePathForTesting(TestSupport::TestRoot() + QStringLiteral("/overrides.plist"));
    ASSERT_TRUE(QVMacroEnableOverrides::Set(kScrHelloUID, false));
    ASSERT_TRUE(QVMacroEnableOverrides::Set(kScrBetaUID, false));
    QVAppDelegate::notificationsSetMacroEnable();
    QVMacroEnableOverrides::SetFilePathForTesting(QString());
    std::vector<ScrCommit> sorted = commits;
    std::sort(sorted.begin(), sorted.end(), [](const ScrCommit& a, const ScrCommit& b) { return a.title < b.title; });
    EXPECT_EQ(sorted, (std::vector<ScrCommit>{{QStringLiteral("Engine Disable Macro"), kMacrosWindowChangeMacrosChanged},
                                              {QStringLiteral("Engine Disable Macro Group"), kMacrosWindowChangeGroupsChanged}}));
    EXPECT_FALSE(MMacroSerializedObject::FindMacroByUID(kScrHelloUID)->IsActive());
    EXPECT_FALSE(MMacroSerializedObject::FindMacroGroupByUID(kScrBetaUID)->IsActive());
}

TEST_F(EditorScriptingTest, DeletingByNameOrUIDTakesOnlyAnUnambiguousMatch)
{
    EXPECT_EQ(Call(QStringLiteral("DeleteMacro"), ScrDirect(QStringLiteral("Twin"))).number, 0);
    EXPECT_TRUE(commits.empty());
    EXPECT_NE(MMacroSerializedObject::FindMacroByUID(kScrTwinAUID), nullptr);
    EXPECT_EQ(Call(QStringLiteral("DeleteMacro"), ScrDirect(kScrZedUID)).number, 0);
    EXPECT_EQ(MMacroSerializedObject::FindMacroByUID(kScrZedUID), nullptr);
    EXPECT_EQ(commits, (std::vector<ScrCommit>{{QStringLiteral("AppleScript Delete Macro"), kMacrosWindowChangeMacrosDeleted}}));
    EXPECT_EQ(Call(QStringLiteral("DeleteMacro"), {}).text, QStringLiteral("a Macro UID or unique name must be specified"));
    EXPECT_EQ(Call(QStringLiteral("DeleteMacroGroup"), {}).text,
              QStringLiteral("a Macro Group UID or unique name must be specified"));

    // The default group stays, though the step is committed.
    commits.clear();
    EXPECT_EQ(Call(QStringLiteral("DeleteMacroGroup"), ScrDirect(QStringLiteral("Global Macro Group"))).number, 0);
    EXPECT_NE(MMacroSerializedObject::FindMacroGroupByUID(kScrGlobalUID), nullptr);
    EXPECT_EQ(commits, (std::vector<ScrCommit>{{QStringLiteral("AppleScript Delete Macro Group"),
                                                kMacrosWindowChangeGroupsDeleted}}));
    // So it does as an element.
    commits.clear();
    EXPECT_EQ(Call(QStringLiteral("Delete"), ScrDirect(ScrGroupSpec(kScrGlobalUID))).number, 0);
    EXPECT_NE(MMacroSerializedObject::FindMacroGroupByUID(kScrGlobalUID), nullptr);
    EXPECT_EQ(commits, (std::vector<ScrCommit>{{QStringLiteral("AppleScript Delete Macro Group"),
                                                kMacrosWindowChangeGroupsDeleted}}));
    // Another group goes with its macros, by index into the list just read.
    commits.clear();
    const QStringList before = Names(Call(QStringLiteral("Elements"), {{QStringLiteral("key"), QStringLiteral("macroGroups")}}).result);
    ASSERT_EQ(before, (QStringList{QStringLiteral("Beta"), QStringLiteral("Global Macro Group"), QStringLiteral("Shared")}));
    EXPECT_EQ(Call(QStringLiteral("Delete"), ScrDirect(ScrSpec(QStringLiteral("macroGroups"), QStringLiteral("index"), 0))).number, 0);
    EXPECT_EQ(MMacroSerializedObject::FindMacroGroupByUID(kScrBetaUID), nullptr);
    EXPECT_EQ(MMacroSerializedObject::FindMacroByUID(kScrTwinBUID), nullptr);
    EXPECT_EQ(commits, (std::vector<ScrCommit>{{QStringLiteral("AppleScript Delete Macro Group"),
                                                kMacrosWindowChangeGroupsDeleted}}));
}

TEST_F(EditorScriptingTest, RemovalByIndexRefersToTheArrayLastReturned)
{
    QVASApplication& application = *QVASApplication::Shared();
    struct Case
    {
        const char* name;
        bool read;
        qint64 index;
        const char* text;
    };
    const Case cases[] = {
        {"no array read", false, 0, "macro group delete requested but no cached array of macro groups, help!"},
        {"past the array", true, 3, "macro group index too large, which should never happen"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QVASApplication::ClearCaches();
        if (c.read)
            application.macroGroups();
        QVScriptCommand command(QStringLiteral("Delete"), {});
        application.removeFromMacroGroupsAtIndex(c.index);
        EXPECT_EQ(command.scriptErrorNumber(), -2700);
        EXPECT_EQ(command.scriptErrorString(), QString::fromUtf8(c.text));
        EXPECT_FALSE(application.HasCachedMacroGroups());
        EXPECT_EQ(GroupCount(), 3);
    }
    // A change after the read clears the array: the same index no longer finds it.
    application.macroGroups();
    ASSERT_EQ(Call(QStringLiteral("SetMacroEnable"), ScrDirect(QStringLiteral("Hello"))).number, 0);
    QVScriptCommand command(QStringLiteral("Delete"), {});
    application.removeFromMacroGroupsAtIndex(2);
    EXPECT_EQ(command.scriptErrorString(),
              QStringLiteral("macro group delete requested but no cached array of macro groups, help!"));
}

TEST_F(EditorScriptingTest, AHandleWhoseMacroWasDeletedChangesNothing)
{
    const std::optional<QVASEvaluated> evaluated = QVASSpecifier::Evaluate(ScrMacroSpec(kScrBetaUID, kScrZedUID));
    ASSERT_TRUE(evaluated);
    const QVASObjectPtr handle = evaluated->objects.front();
    ASSERT_EQ(Call(QStringLiteral("DeleteMacro"), ScrDirect(kScrZedUID)).number, 0);
    commits.clear();
    XErrorHandler::Flush();
    const qsizetype logged = TestSupport::LogLines().count(QStringLiteral("Could not find Macro for AppleScript Update"));
    QVScriptCommand command(QStringLiteral("Set"), {});
    EXPECT_TRUE(handle->setValueForProperty(QStringLiteral("name"), QStringLiteral("Renamed")));
    EXPECT_FALSE(command.failed());
    EXPECT_TRUE(commits.empty());
    int lines = 0;
    for (const QString& line : TestSupport::LogLines())
        lines += line.contains(QStringLiteral("Could not find Macro for AppleScript Update")) ? 1 : 0;
    EXPECT_EQ(lines, logged + 1);
    // Reads fall back to the handle's own fields.
    EXPECT_EQ(handle->valueForProperty(QStringLiteral("name")), QVariant(QStringLiteral("Renamed")));
}

TEST_F(EditorScriptingTest, ApplicationCommandsRefuseWhatTheyCannotUse)
{
    struct Case
    {
        const char* name;
        const char* method;
        QVariantMap arguments;
        int number;
        const char* text;
    };
    const Case cases[] = {
        {"selected macros given a group", "Set",
         ScrDirect(ScrSpec(QStringLiteral("selectedMacros"), {}, {}), {{QStringLiteral("to"), QVariantList{ScrGroupSpec(kScrBetaUID)}}}),
         -2700, "macros only please"},
        {"selected groups given a macro", "Set",
         ScrDirect(ScrSpec(QStringLiteral("selectedMacroGroups"), {}, {}),
                   {{QStringLiteral("to"), QVariantList{ScrMacroSpec(kScrBetaUID, kScrZedUID)}}}),
         -2700, "groups only please"},
        {"select action given text", "SelectAction", ScrDirect(QStringLiteral("501")), -1, "actiou id integer required"},
        {"select action of no action", "SelectAction", ScrDirect(qlonglong(987654)), -1, "an action ID must be supplied"},
        {"select action 0", "SelectAction", ScrDirect(qlonglong(0)), -1, "an action ID must be supplied"},
        {"import of a non-array", "ImportMacros", ScrDirect(QStringLiteral("<plist><dict/></plist>")), -1,
         "a qvmacros file or XML must be supplied"},
        {"import of nothing", "ImportMacros", {}, -1, "a qvmacros file or XML must be supplied"},
        {"edit with no name", "EditMacro", {}, -1, "a Macro or Macro Group name or UID must be specified"},
        {"an unknown property", "Get", ScrDirect(ScrGroupSpec(kScrBetaUID), {{QStringLiteral("property"), QStringLiteral("colour")}}),
         -1728, "Can’t get “colour”."},
        {"a group that is not there", "Get", ScrDirect(ScrGroupSpec(QStringLiteral("NOPE"))), -1728,
         "Can’t get the element of “macroGroups” with unique ID “NOPE”."},
        {"a specifier without a key", "Get", ScrDirect(QVariantMap{{QStringLiteral("uniqueID"), kScrBetaUID}}), -2700,
         "cannot evaluate descriptor"},
        {"an index given as text", "Get", ScrDirect(ScrSpec(QStringLiteral("macroGroups"), QStringLiteral("index"), QStringLiteral("1"))),
         -2700, "cannot evaluate descriptor"},
        {"a name set to a number", "Set", ScrDirect(ScrGroupSpec(kScrBetaUID), {{QStringLiteral("property"), QStringLiteral("name")}, {QStringLiteral("to"), 3}}),
         -2700, "cannot evaluate descriptor"},
        {"a read-only property", "Set", ScrDirect(ScrGroupSpec(kScrBetaUID), {{QStringLiteral("property"), QStringLiteral("xml")}, {QStringLiteral("to"), QStringLiteral("x")}}),
         -10006, "Can’t set “xml”."},
        {"macros into a smart group", "Make",
         {{QStringLiteral("new"), QStringLiteral("macro")},
          {QStringLiteral("at"), ScrSpec(QStringLiteral("macros"), QStringLiteral("position"), QStringLiteral("end"),
                                         ScrSpec(QStringLiteral("smartGroups"), QStringLiteral("uniqueID"), kScrEverythingUID))}},
         -2700, "cannot insert macros in to Smart Macro Groups"},
        {"a class that does not exist", "Make", {{QStringLiteral("new"), QStringLiteral("window")}}, -2700,
         "cannot make a new “window”"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        commits.clear();
        const ScrAnswer answer = Call(QString::fromUtf8(c.method), c.arguments);
        EXPECT_EQ(answer.number, c.number);
        EXPECT_EQ(answer.text, QString::fromUtf8(c.text));
        EXPECT_TRUE(commits.empty());
    }
    EXPECT_EQ(GroupCount(), 3);
}

TEST_F(EditorScriptingTest, ImportOfXMLTextImportsItLikeTheFile)
{
    const QVariantList exported{ScrGroup(QStringLiteral("5C41A000-0000-4000-8000-0000000000F1"), QStringLiteral("Imported"),
                                         {ScrMacro(QStringLiteral("5C41A000-0000-4000-8000-0000000000F2"),
                                                   QStringLiteral("Brought In"), 801)})};
    const QString xml = QString::fromUtf8(*PlistToData(exported, PlistFormat::XML));
    for (const bool disabled : {false, true})
    {
        SCOPED_TRACE(disabled ? "disabled" : "enabled");
        commits.clear();
        const ScrAnswer answer = Call(QStringLiteral("ImportMacros"), ScrDirect(xml, {{QStringLiteral("disabled"), disabled}}));
        EXPECT_EQ(answer.number, 0) << answer.text.toStdString();
        EXPECT_EQ(commits.back(), (ScrCommit{QStringLiteral("Import"), kMacrosWindowChangeMacrosAdded}));
        const MMacroGroup* imported = GroupNamed(QStringLiteral("Imported"));
        ASSERT_NE(imported, nullptr);
        std::vector<MMacro*> macros;
        MMacroDomain::DoForEveryMacro([&](MMacroGroup*, MMacro* macro) {
            if (macro->GetName() == QLatin1String("Brought In"))
                macros.push_back(macro);
        });
        EXPECT_EQ(macros.size(), disabled ? 2u : 1u);
    }
}

TEST_F(EditorScriptingTest, WritesLessThanASecondApartAreOneStepAndOneSave)
{
    struct Case
    {
        const char* name;
        double apart;
        int saves;
        size_t steps;
    };
    const Case cases[] = {{"half a second apart", 0.5, 1, 1}, {"two seconds apart", 2.0, 2, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MacrosWindowUndo::ResetForTesting();
        saves = 0;
        const QVariantMap name{{QStringLiteral("property"), QStringLiteral("name")}};
        QVariantMap first = ScrDirect(ScrGroupSpec(kScrBetaUID), name);
        first.insert(QStringLiteral("to"), QStringLiteral("Beta One"));
        ASSERT_EQ(Call(QStringLiteral("Set"), first).number, 0);
        Advance(c.apart);
        QVariantMap second = ScrDirect(ScrGroupSpec(kScrBetaUID), name);
        second.insert(QStringLiteral("to"), QStringLiteral("Beta Two"));
        ASSERT_EQ(Call(QStringLiteral("Set"), second).number, 0);
        Advance(1.5);
        EXPECT_EQ(saves, c.saves);
        EXPECT_EQ(MacrosWindowUndo::UndoStackForTesting().size(), c.steps);
        EXPECT_EQ(MacrosWindowUndo::UndoStackForTesting().back().UndoTitle(), QStringLiteral("AppleScript Update Macro Group"));
        EXPECT_EQ(MMacroSerializedObject::FindMacroGroupByUID(kScrBetaUID)->GetName(), QStringLiteral("Beta Two"));
    }
}

TEST_F(EditorScriptingTest, ReferencesAreSortedInWorkListOrder)
{
    const QVariantMap a = ScrGroupSpec(kScrBetaUID);
    const QVariantMap b = ScrMacroSpec(kScrGlobalUID, kScrHelloUID);
    const QVariantMap c = ScrSpec(QStringLiteral("smartGroups"), QStringLiteral("uniqueID"), kScrEverythingUID);
    const QVariantMap d = ScrGroupSpec(kScrSharedGroupUID);
    const QVariantMap holder = ScrSpec(QStringLiteral("disabledGroupHolder"), {}, {});
    QVScriptCommand command(QStringLiteral("Select"), {});
    const auto parsed = QVASUtilities::ParseSource(QVariantList{a, QVariantList{b, c}, d, holder});
    ASSERT_TRUE(parsed);
    const auto uids = [](const QVASObjectList& objects) {
        QStringList list;
        for (const QVASObjectPtr& object : objects)
            list << object->uniqueID();
        return list;
    };
    EXPECT_EQ(uids(parsed->macroGroups), (QStringList{kScrBetaUID, kScrSharedGroupUID}));
    EXPECT_EQ(uids(parsed->groups),
              (QStringList{kScrEverythingUID, kScrBetaUID, kScrSharedGroupUID, QStringLiteral("Disabled Group Holder")}));
    EXPECT_EQ(uids(parsed->macros), QStringList{kScrHelloUID});
    // An every-reference evaluates to a list, whose items join the end.
    const auto every = QVASUtilities::ParseSource(QVariantList{ScrSpec(QStringLiteral("macroGroups"), {}, {}), b});
    ASSERT_TRUE(every);
    EXPECT_EQ(uids(every->macros), QStringList{kScrHelloUID});
    EXPECT_EQ(every->macroGroups.size(), 3u);
    EXPECT_FALSE(command.failed());
    // A value that is no reference ends the parse.
    EXPECT_FALSE(QVASUtilities::ParseSource(QVariantList{a, QStringLiteral("Beta")}));
    EXPECT_EQ(command.scriptErrorString(), QStringLiteral("cannot evaluate descriptor"));
}

TEST_F(EditorScriptingTest, DuplicateTakesReceiversOfOneClassAndNoDestinationForGroups)
{
    struct Case
    {
        const char* name;
        QVariantMap arguments;
        const char* text;
    };
    const QVariantMap toEnd{{QStringLiteral("key"), QStringLiteral("macroGroups")}, {QStringLiteral("position"), QStringLiteral("end")}};
    const Case refused[] = {
        {"a macro and a group", ScrDirect(QVariantList{ScrMacroSpec(kScrBetaUID, kScrZedUID), ScrGroupSpec(kScrBetaUID)}),
         "cannot use this set of objects"},
        {"nothing", {}, "cannot use this unknown object [1]"},
        {"an empty list", ScrDirect(QVariantList()), "no objects that can be used [1]"},
        {"groups to a place", ScrDirect(ScrGroupSpec(kScrBetaUID), {{QStringLiteral("ToLocation"), toEnd}}),
         "cannot specify destination for duplicating macro groups"},
        {"smart groups to a place",
         ScrDirect(ScrSpec(QStringLiteral("smartGroups"), QStringLiteral("uniqueID"), kScrEverythingUID),
                   {{QStringLiteral("ToLocation"), toEnd}}),
         "cannot specify destination for duplicating smart groups"},
        {"a destination that is no place", ScrDirect(ScrGroupSpec(kScrBetaUID), {{QStringLiteral("ToLocation"), ScrGroupSpec(kScrBetaUID)}}),
         "A positional destination (“to” a place before, after, at the beginning or at the end) was expected. Please "
         "report this problem."},
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.name);
        commits.clear();
        const ScrAnswer answer = Call(QStringLiteral("Duplicate"), c.arguments);
        EXPECT_EQ(answer.number, -2700);
        EXPECT_EQ(answer.text, QString::fromUtf8(c.text));
        EXPECT_TRUE(commits.empty());
        EXPECT_EQ(GroupCount(), 3);
    }
    // A move without a destination fails before any handler.
    EXPECT_EQ(Call(QStringLiteral("Move"), ScrDirect(ScrGroupSpec(kScrBetaUID))).text, QStringLiteral("cannot use this kind of object"));

    const ScrAnswer copied =
        Call(QStringLiteral("Duplicate"), ScrDirect(QVariantList{ScrGroupSpec(kScrSharedGroupUID), ScrGroupSpec(kScrBetaUID)}));
    ASSERT_EQ(copied.number, 0) << copied.text.toStdString();
    EXPECT_EQ(commits, (std::vector<ScrCommit>{{QStringLiteral("AppleScript Add Macro Groups"), kMacrosWindowChangeGroupsAdded}}));
    const QVariantList specifiers = copied.result.toList();
    ASSERT_EQ(specifiers.size(), 2);
    EXPECT_EQ(Names(specifiers), (QStringList{QStringLiteral("Shared"), QStringLiteral("Beta")}));
    const QString betaCopy = specifiers[1].toMap().value(QStringLiteral("uniqueID")).toString();
    EXPECT_NE(betaCopy, kScrBetaUID);
    const MMacroGroup* copy = MMacroSerializedObject::FindMacroGroupByUID(betaCopy);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->MacroCount(), 2u);
    EXPECT_EQ(GroupCount(), 5);

    commits.clear();
    const ScrAnswer smart =
        Call(QStringLiteral("Duplicate"), ScrDirect(ScrSpec(QStringLiteral("smartGroups"), QStringLiteral("uniqueID"), kScrNothingUID)));
    ASSERT_EQ(smart.number, 0) << smart.text.toStdString();
    EXPECT_EQ(commits, (std::vector<ScrCommit>{{QStringLiteral("AppleScript Add Smart Groups"), kMacrosWindowChangeSmartGroupsAdded}}));
    EXPECT_EQ(Names(smart.result), QStringList{QStringLiteral("Nothing")});
}

TEST_F(EditorScriptingTest, MakeGivesTheNewGroupItsPropertiesAtItsAlphabeticalPlace)
{
    const ScrAnswer made = Call(QStringLiteral("Make"),
                                {{QStringLiteral("new"), QStringLiteral("macroGroup")},
                                 {QStringLiteral("at"), QVariantMap{{QStringLiteral("key"), QStringLiteral("macroGroups")},
                                                                    {QStringLiteral("position"), QStringLiteral("beginning")}}},
                                 {QStringLiteral("withProperties"),
                                  QVariantMap{{QStringLiteral("name"), QStringLiteral("Charlie")}, {QStringLiteral("enabled"), false}}}});
    ASSERT_EQ(made.number, 0) << made.text.toStdString();
    EXPECT_EQ(commits, (std::vector<ScrCommit>{{QStringLiteral("AppleScript Add Macro Groups"), kMacrosWindowChangeGroupsAdded}}));
    const QVariantMap specifier = made.result.toMap();
    EXPECT_EQ(specifier.value(QStringLiteral("key")), QVariant(QStringLiteral("macroGroups")));
    const MMacroGroup* group = MMacroSerializedObject::FindMacroGroupByUID(specifier.value(QStringLiteral("uniqueID")).toString());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetName(), QStringLiteral("Charlie"));
    EXPECT_FALSE(group->IsActive());
    const ScrAnswer listed = Call(QStringLiteral("Elements"), {{QStringLiteral("key"), QStringLiteral("macroGroups")}});
    EXPECT_EQ(Names(listed.result), (QStringList{QStringLiteral("Beta"), QStringLiteral("Charlie"),
                                                 QStringLiteral("Global Macro Group"), QStringLiteral("Shared")}));
    EXPECT_EQ(Property(specifier, QStringLiteral("enabled")), QVariant(false));
}

TEST_F(EditorScriptingTest, ADetachedGroupsDatesAreNotCarriedIntoTheModel)
{
    const auto group = std::static_pointer_cast<QVASScriptingObject>(QVASApplication::NewObjectOfClass(QStringLiteral("macroGroup")));
    const QVariant first = *group->valueForProperty(QStringLiteral("creationDate"));
    Advance(30);
    EXPECT_EQ(*group->valueForProperty(QStringLiteral("creationDate")), first);
    QVScriptCommand command(QStringLiteral("Make"), {});
    QVASApplication::Shared()->insertInMacroGroups(group);
    ASSERT_FALSE(command.failed());
    const MMacroGroup* model = group->hasContainer() ? MMacroSerializedObject::FindMacroGroupByUID(group->uniqueID()) : nullptr;
    ASSERT_NE(model, nullptr);
    EXPECT_DOUBLE_EQ(model->CreationTime(), Platform::Clock::Get().AbsoluteTime());
    EXPECT_NE(QVariant(model->CreationTime()), first);
}

TEST_F(EditorScriptingTest, SmartGroupSearchStringsTakeOnlyListsOfTexts)
{
    const auto detached = QVASApplication::NewObjectOfClass(QStringLiteral("smartGroup"));
    EXPECT_EQ(*detached->valueForProperty(QStringLiteral("searchStrings")), QVariant(QStringList{QString()}));

    const QVariantMap nothing = ScrSpec(QStringLiteral("smartGroups"), QStringLiteral("uniqueID"), kScrNothingUID);
    struct Case
    {
        const char* name;
        QVariant to;
        QStringList model;
    };
    const Case cases[] = {
        {"a list holding a number", QVariantList{QStringLiteral("a"), 3}, QStringList{QString()}},
        {"a text", QStringLiteral("a"), QStringList{QString()}},
        {"a list of texts", QVariantList{QStringLiteral("Zed"), QStringLiteral("Hello")},
         QStringList{QStringLiteral("Zed"), QStringLiteral("Hello")}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ScrAnswer answer = Call(QStringLiteral("Set"), ScrDirect(nothing, {{QStringLiteral("property"), QStringLiteral("searchStrings")},
                                                                                  {QStringLiteral("to"), c.to}}));
        EXPECT_EQ(answer.number, 0);
        EXPECT_EQ(MMacroSerializedObject::FindMacroSmartGroupByUID(kScrNothingUID)->GetSearchStrings(), c.model);
    }
}

TEST_F(EditorScriptingTest, AMatchAllSmartGroupListsTheGroupsOwnMacroObjects)
{
    const QVariantMap everything = ScrSpec(QStringLiteral("smartGroups"), QStringLiteral("uniqueID"), kScrEverythingUID);
    const ScrAnswer listed = Call(QStringLiteral("Elements"), ScrDirect(everything, {{QStringLiteral("key"), QStringLiteral("macros")}}));
    ASSERT_EQ(listed.number, 0) << listed.text.toStdString();
    // Beta's macros, then Global's, each alphabetically; Shared has none.
    EXPECT_EQ(Names(listed.result), (QStringList{QStringLiteral("Twin"), QStringLiteral("Zed"), QStringLiteral("Hello"),
                                                 QStringLiteral("Shared"), QStringLiteral("Twin")}));
    const QVariantMap first = listed.result.toList().front().toMap();
    EXPECT_EQ(first.value(QStringLiteral("container")).toMap().value(QStringLiteral("uniqueID")), QVariant(kScrBetaUID));
    EXPECT_EQ(first.value(QStringLiteral("container")).toMap().value(QStringLiteral("key")), QVariant(QStringLiteral("macroGroups")));
    // A search with no terms lists nothing.
    const QVariantMap nothing = ScrSpec(QStringLiteral("smartGroups"), QStringLiteral("uniqueID"), kScrNothingUID);
    EXPECT_TRUE(Call(QStringLiteral("Elements"), ScrDirect(nothing, {{QStringLiteral("key"), QStringLiteral("macros")}})).result.toList().isEmpty());
    // The application's macros: every macro alphabetically, each in its own group.
    const ScrAnswer all = Call(QStringLiteral("Elements"), {{QStringLiteral("key"), QStringLiteral("macros")}});
    EXPECT_EQ(Names(all.result).mid(0, 3), (QStringList{QStringLiteral("Hello"), QStringLiteral("Shared"), QStringLiteral("Twin")}));
}

void ScrExpectMadeInDefaultGroup(const std::vector<ScrCommit>& commits, const ScrAnswer& made)
{
    ASSERT_EQ(made.number, 0) << made.text.toStdString();
    MMacroGroup* global = nullptr;
    MMacroDomain::DoForEveryMacroGroup([&](MMacroGroup* group) {
        if (group->GetName() == QLatin1String("Global Macro Group"))
            global = group;
    });
    ASSERT_NE(global, nullptr);
    const MMacro* macro = MMacroSerializedObject::FindMacroByUID(made.result.toMap().value(QStringLiteral("uniqueID")).toString());
    ASSERT_NE(macro, nullptr);
    EXPECT_EQ(macro->GetName(), QStringLiteral("Fresh"));
    EXPECT_EQ(macro->GetOwningGroup(), global);
    EXPECT_EQ(made.result.toMap().value(QStringLiteral("container")).toMap().value(QStringLiteral("uniqueID")),
              QVariant(global->GetUID()));
    ASSERT_FALSE(commits.empty());
    EXPECT_EQ(commits.back(), (ScrCommit{QStringLiteral("AppleScript Update Macro Group"), kMacrosWindowChangeGroupsChanged}));
    EXPECT_NE(std::find(commits.begin(), commits.end(), ScrCommit{QStringLiteral("AppleScript Add Macros"), kMacrosWindowChangeMacrosAdded}),
              commits.end());
}

const QVariantMap kScrMakeFresh{{QStringLiteral("new"), QStringLiteral("macro")},
                                {QStringLiteral("withProperties"), QVariantMap{{QStringLiteral("name"), QStringLiteral("Fresh")}}}};

TEST_F(EditorScriptingTest, ANewMacroAtApplicationLevelGoesToTheDefaultGroup)
{
    const ScrAnswer made = Call(QStringLiteral("Make"), kScrMakeFresh);
    ScrExpectMadeInDefaultGroup(commits, made);
    EXPECT_EQ(GroupCount(), 3);
}

// Renamed, the default group is no longer the default: the first macro made at application
// level makes a new one.
TEST_F(EditorScriptingTest, ANewMacroAtApplicationLevelMakesTheDefaultGroupWhenMissing)
{
    ASSERT_EQ(Call(QStringLiteral("Set"), ScrDirect(ScrGroupSpec(kScrGlobalUID), {{QStringLiteral("property"), QStringLiteral("name")},
                                                                                {QStringLiteral("to"), QStringLiteral("Former")}}))
                  .number,
              0);
    ASSERT_EQ(GroupNamed(QStringLiteral("Global Macro Group")), nullptr);
    commits.clear();
    const ScrAnswer made = Call(QStringLiteral("Make"), kScrMakeFresh);
    ScrExpectMadeInDefaultGroup(commits, made);
    EXPECT_EQ(GroupCount(), 4);
    EXPECT_NE(GroupNamed(QStringLiteral("Global Macro Group"))->GetUID(), kScrGlobalUID);
}

TEST_F(EditorScriptingTest, PayloadsPastTheirBoundsChangeNothing)
{
    QVariant deep = ScrGroupSpec(kScrBetaUID);
    for (int i = 0; i < QVASSpecifier::kMaximumNesting; ++i)
        deep = QVariantList{deep};
    struct Case
    {
        const char* name;
        QVariantMap arguments;
    };
    const Case cases[] = {
        {"nested too deep", ScrDirect(QStringLiteral("Hello"), {{QStringLiteral("extra"), deep}})},
        {"too many items", ScrDirect(QStringLiteral("Hello"), {{QStringLiteral("extra"), QVariantList(QVASSpecifier::kMaximumListItems + 1, 1)}})},
        {"too long a text", ScrDirect(QString(QVASSpecifier::kMaximumTextLength + 1, u'x'))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QVariantMap arguments = c.arguments;
        arguments.insert(QStringLiteral("enable"), false);
        const ScrAnswer answer = Call(QStringLiteral("SetMacroEnable"), arguments);
        EXPECT_EQ(answer.number, -2700);
        EXPECT_EQ(answer.text, QStringLiteral("cannot evaluate descriptor"));
        EXPECT_TRUE(commits.empty());
        EXPECT_TRUE(MMacroSerializedObject::FindMacroByUID(kScrHelloUID)->IsActive());
    }
}

// Through the bus as a script calls: the reply's specifiers arrive as a{sv} inside the variant,
// and a caller of another user is refused.
TEST_F(EditorScriptingTest, TheBusCarriesSpecifiersAndRefusesOtherUsers)
{
    QVBusService service(QStringLiteral("com.tollmere.quavrel.editor.scriptingtest"), kEditorBusPath, kEditorBusInterface,
                         QStringLiteral("editor"));
    QVEditorScripting::Register(service);
    ASSERT_EQ(service.TakeName(QVBusService::Replacement::OnlyWhenFree, {}), QVBusService::TakeResult::Taken);
    const QString clientName = QStringLiteral("editor-scripting-client");
    QDBusConnection client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, clientName);
    const auto call = [&](const QString& method, const QVariantMap& arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(service.Name(), kEditorBusPath, kEditorBusInterface, method);
        message << arguments;
        QDBusPendingCall pending = client.asyncCall(message, 20000);
        EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return pending.isFinished(); }, 20));
        return pending.reply();
    };
    const QDBusMessage listed = call(QStringLiteral("Elements"), {{QStringLiteral("key"), QStringLiteral("macroGroups")}});
    ASSERT_EQ(listed.type(), QDBusMessage::ReplyMessage) << listed.errorMessage().toStdString();
    ASSERT_FALSE(listed.arguments().isEmpty());
    const QDBusArgument groups = listed.arguments().constFirst().value<QDBusVariant>().variant().value<QDBusArgument>();
    EXPECT_EQ(groups.currentSignature(), QStringLiteral("av"));
    QStringList names;
    groups.beginArray();
    while (!groups.atEnd())
    {
        QDBusVariant item;
        groups >> item;
        names << qdbus_cast<QVariantMap>(item.variant().value<QDBusArgument>()).value(QStringLiteral("name")).toString();
    }
    groups.endArray();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Beta"), QStringLiteral("Global Macro Group"), QStringLiteral("Shared")}));
    const QDBusMessage failed = call(QStringLiteral("SetMacroEnable"), {});
    EXPECT_EQ(failed.errorName(), kQuavrelBusError);
    EXPECT_EQ(failed.errorMessage(), QStringLiteral("-1: a Macro or Macro Group name or UID must be specified"));

    QVBusService::SetCallerUidHook([](const QString&) { return std::optional<uint32_t>(::getuid() + 1); });
    const QDBusMessage refused = call(QStringLiteral("SetMacroEnable"), ScrDirect(QStringLiteral("Hello"), {{QStringLiteral("enable"), false}}));
    QVBusService::SetCallerUidHook({});
    EXPECT_EQ(refused.errorName(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
    EXPECT_TRUE(MMacroSerializedObject::FindMacroByUID(kScrHelloUID)->IsActive());
    // The scripting definition describes every method served, and the bus shows it.
    const std::map<QString, QString> definition = QVEditorScripting::DefinitionAnnotations();
    QStringList defined;
    for (const auto& [name, xml] : definition)
        defined << name;
    QStringList served = QVEditorScripting::MethodNames();
    served.sort();
    EXPECT_EQ(defined, served);
    QDBusMessage introspect = QDBusMessage::createMethodCall(service.Name(), kEditorBusPath,
                                                             QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                                             QStringLiteral("Introspect"));
    QDBusPendingCall pending = client.asyncCall(introspect, 20000);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return pending.isFinished(); }, 20));
    EXPECT_TRUE(pending.reply().arguments().value(0).toString().contains(QStringLiteral(
        "<annotation name=\"com.tollmere.quavrel.Arguments\" value=\"enable (b, default true)\"/>")));
    service.Stop();
    QDBusConnection::disconnectFromBus(clientName);
}

TEST_F(EditorScriptingTest, AMacroMadeWithoutANameHasTheEmptyNameAndIsEnabled)
{
    const auto detached = std::static_pointer_cast<QVASScriptingObject>(QVASApplication::NewObjectOfClass(QStringLiteral("macro")));
    EXPECT_EQ(*detached->valueForProperty(QStringLiteral("name")), QVariant(QString()));
    EXPECT_EQ(*detached->valueForProperty(QStringLiteral("enabled")), QVariant(true));
    struct Case
    {
        const char* name;
        QVariantMap properties;
        bool enabled;
    };
    const Case cases[] = {{"no properties", {}, true}, {"disabled before insertion", {{QStringLiteral("enabled"), false}}, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ScrAnswer made = Call(QStringLiteral("Make"),
                                    {{QStringLiteral("new"), QStringLiteral("macro")},
                                     {QStringLiteral("at"), ScrSpec(QStringLiteral("macros"), QStringLiteral("position"), QStringLiteral("end"),
                                                                    ScrGroupSpec(kScrBetaUID))},
                                     {QStringLiteral("withProperties"), c.properties}});
        ASSERT_EQ(made.number, 0) << made.text.toStdString();
        const MMacro* macro = MMacroSerializedObject::FindMacroByUID(made.result.toMap().value(QStringLiteral("uniqueID")).toString());
        ASSERT_NE(macro, nullptr);
        // No name is stored: the model shows its derived title until a script sets one.
        EXPECT_TRUE(macro->UntitledMacro());
        EXPECT_EQ(macro->IsActive(), c.enabled);
        EXPECT_EQ(macro->GetOwningGroup()->GetUID(), kScrBetaUID);
    }
}

// The write's block runs after the stamp every macro change makes, so the script's date stays.
TEST_F(EditorScriptingTest, AModificationDateInThePastIsKeptInOneStep)
{
    struct Case
    {
        const char* name;
        QVariant date;
        int number;
        double kept;
        std::vector<ScrCommit> commits;
    };
    const std::vector<ScrCommit> oneStep{{QStringLiteral("AppleScript Update Macro"), kMacrosWindowChangeMacrosChanged}};
    const Case cases[] = {
        {"a date in the past", QVariant(5.0), 0, 5.0, oneStep},
        {"whole seconds", QVariant(qint64(7)), 0, 7.0, oneStep},
        {"a text", QVariant(QStringLiteral("yesterday")), -2700, 10.0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MacrosWindowUndo::ResetForTesting();
        MMacroSerializedObject::FindMacroByUID(kScrHelloUID)->SetModificationTime(10.0);
        commits.clear();
        const ScrAnswer set = Call(QStringLiteral("Set"),
                                   ScrDirect(ScrMacroSpec(kScrGlobalUID, kScrHelloUID),
                                             {{QStringLiteral("property"), QStringLiteral("modificationDate")},
                                              {QStringLiteral("to"), c.date}}));
        EXPECT_EQ(set.number, c.number) << set.text.toStdString();
        Advance(1.5);
        EXPECT_EQ(commits, c.commits);
        EXPECT_DOUBLE_EQ(MMacroSerializedObject::FindMacroByUID(kScrHelloUID)->GetModificationTime(), c.kept);
        EXPECT_EQ(MacrosWindowUndo::UndoStackForTesting().size(), c.commits.size());
        if (!c.commits.empty())
        {
            EXPECT_EQ(Property(ScrMacroSpec(kScrGlobalUID, kScrHelloUID), QStringLiteral("modificationDate")), QVariant(c.kept));
        }
    }
}

TEST_F(EditorScriptingTest, ADetachedMacroAnswersNowForItsModificationDateAndKeepsItsCreationDate)
{
    const auto macro = std::static_pointer_cast<QVASScriptingObject>(QVASApplication::NewObjectOfClass(QStringLiteral("macro")));
    const QVariant modified = *macro->valueForProperty(QStringLiteral("modificationDate"));
    const QVariant created = *macro->valueForProperty(QStringLiteral("creationDate"));
    const QVariant used = *macro->valueForProperty(QStringLiteral("usedDate"));
    EXPECT_EQ(modified, QVariant(Platform::Clock::Get().AbsoluteTime()));
    Advance(30);
    EXPECT_EQ(*macro->valueForProperty(QStringLiteral("modificationDate")), QVariant(Platform::Clock::Get().AbsoluteTime()));
    EXPECT_EQ(*macro->valueForProperty(QStringLiteral("creationDate")), created);
    EXPECT_EQ(*macro->valueForProperty(QStringLiteral("usedDate")), used);
    EXPECT_EQ(*macro->valueForProperty(QStringLiteral("xml")), QVariant(QString()));
    EXPECT_EQ(*macro->valueForProperty(QStringLiteral("size")), QVariant(qint64(0)));
    EXPECT_FALSE(macro->valueForProperty(QStringLiteral("macroGroupUID"))->isValid());
    EXPECT_TRUE(macro->objectProperty(QStringLiteral("macroGroup"))->objects.empty());
}

TEST_F(EditorScriptingTest, AnAttachedMacroReadsItsPropertiesFromTheModel)
{
    HTimeSaved::SetReaderHook([](const QString& uid) -> std::optional<HTimeSaved::Entry> {
        if (uid != kScrZedUID)
            return std::nullopt;
        return HTimeSaved::Entry{3, 42.0, 0};
    });
    const MMacro* zed = MMacroSerializedObject::FindMacroByUID(kScrZedUID);
    const QVariantMap spec = ScrMacroSpec(kScrBetaUID, kScrZedUID);
    struct Case
    {
        const char* key;
        QVariant value;
    };
    const Case cases[] = {
        {"usedDate", QVariant(42.0)},
        {"creationDate", QVariant(10.0)},
        {"modificationDate", QVariant(10.0)},
        {"xml", QVariant(zed->GetXML())},
        {"size", QVariant(qint64(zed->GetXML().size()))},
        {"macroGroupUID", QVariant(kScrBetaUID)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Property(spec, QString::fromUtf8(c.key)), c.value);
    }
    const QVariantMap group = Property(spec, QStringLiteral("macroGroup")).toMap();
    EXPECT_EQ(group.value(QStringLiteral("key")), QVariant(QStringLiteral("macroGroups")));
    EXPECT_EQ(group.value(QStringLiteral("uniqueID")), QVariant(kScrBetaUID));
    // A macro that never ran: the engine's statistics have no entry.
    EXPECT_EQ(Property(ScrMacroSpec(kScrBetaUID, kScrTwinBUID), QStringLiteral("usedDate")), QVariant(0.0));
    HTimeSaved::SetReaderHook({});
    EXPECT_TRUE(zed->GetXML().contains(QStringLiteral("Zed")));
}

namespace
{
QVariantMap ScrActionSpec(const QString& groupUID, const QString& macroUID, const QString& actionUID)
{
    return ScrSpec(QStringLiteral("actions"), QStringLiteral("uniqueID"), actionUID, ScrMacroSpec(groupUID, macroUID));
}

QVariantMap ScrMakeAction(const QString& groupUID, const QString& macroUID, const QVariantMap& properties)
{
    return {{QStringLiteral("new"), QStringLiteral("action")},
            {QStringLiteral("at"), ScrSpec(QStringLiteral("actions"), QStringLiteral("position"), QStringLiteral("end"),
                                           ScrMacroSpec(groupUID, macroUID))},
            {QStringLiteral("withProperties"), properties}};
}

QString ScrLogXML(const QString& text)
{
    ALog log;
    log.SetText(text);
    return log.GetActionXML();
}

// Hello holds its comment and two more, so that positions show.
void ScrGiveHelloThreeActions()
{
    const std::shared_ptr<HActionList> list = MMacroSerializedObject::FindMacroByUID(kScrHelloUID)->GetActionList();
    for (const char* text : {"second", "third"})
    {
        std::unique_ptr<HBaseAction> action = HBaseAction::CreateFromPropertyList(
            QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Log")}, {QStringLiteral("Text"), QString::fromUtf8(text)}});
        action->EnsureUniqueActionUID();
        list->AppendAction(std::move(action));
    }
    QVASApplication::ClearCaches();
}

std::shared_ptr<QVASMacro> ScrHelloObject()
{
    const QVASObjectPtr group = QVASApplication::Shared()->valueInMacroGroupsWithUniqueID(kScrGlobalUID);
    return std::dynamic_pointer_cast<QVASMacro>(group->valueWithUniqueID(QStringLiteral("macros"), kScrHelloUID));
}
} // namespace

TEST_F(EditorScriptingTest, ANewActionTakesWhatTheScriptGaveItInOneStep)
{
    struct Case
    {
        const char* name;
        QVariantMap properties;
        HActionType type;
        const char* actionName;
        bool enabled;
    };
    const Case cases[] = {
        {"no XML: the log action saying so",
         {{QStringLiteral("name"), QStringLiteral("From the script")}, {QStringLiteral("enabled"), false}},
         HActionType::Log, "From the script", false},
        {"XML and a blank-padded name",
         {{QStringLiteral("xml"), ScrLogXML(QStringLiteral("hi"))}, {QStringLiteral("name"), QStringLiteral("  Padded \t")}},
         HActionType::Log, "Padded", true},
        {"XML that gives no action", {{QStringLiteral("xml"), QStringLiteral("<plist><string>no</string></plist>")}},
         HActionType::Log, "", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        commits.clear();
        const ScrAnswer made = Call(QStringLiteral("Make"), ScrMakeAction(kScrGlobalUID, kScrHelloUID, c.properties));
        ASSERT_EQ(made.number, 0) << made.text.toStdString();
        EXPECT_EQ(commits, (std::vector<ScrCommit>{{QStringLiteral("AppleScript Update Macro"), kMacrosWindowChangeMacrosChanged}}));
        const std::shared_ptr<HActionList> list = MMacroSerializedObject::FindMacroByUID(kScrHelloUID)->GetActionList();
        const HBaseAction* action = list->GetAction(list->Count() - 1);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->GetActionType(), c.type);
        EXPECT_EQ(action->GetActionName(), QString::fromUtf8(c.actionName));
        EXPECT_EQ(action->IsActive(), c.enabled);
        const QString text = static_cast<const ALog*>(action)->GetText();
        EXPECT_EQ(text, c.properties.contains(QStringLiteral("xml")) && c.type == HActionType::Log && *c.actionName
                            ? QStringLiteral("hi")
                            : QStringLiteral("Invalid XML From AppleScript"));
        // The reply's provisional number keeps finding the action after the commit.
        const QString provisional = made.result.toMap().value(QStringLiteral("uniqueID")).toString();
        EXPECT_NE(provisional, QString::number(action->GetActionUID()));
        EXPECT_EQ(Property(ScrActionSpec(kScrGlobalUID, kScrHelloUID, provisional), QStringLiteral("enabled")), QVariant(c.enabled));
    }
    EXPECT_EQ(Call(QStringLiteral("Make"), {{QStringLiteral("new"), QStringLiteral("action")}}).number, -2700);
}

TEST_F(EditorScriptingTest, ActionPositionsAreThoseOfTheMacrosList)
{
    ScrGiveHelloThreeActions();
    const std::shared_ptr<QVASMacro> hello = ScrHelloObject();
    ASSERT_NE(hello, nullptr);
    ASSERT_EQ(hello->elements(QStringLiteral("actions"))->size(), 3u);
    {
        QVScriptCommand command(QStringLiteral("Make"), {});
        hello->insertInActions(std::make_shared<QVASAction>(), 5);
        EXPECT_EQ(command.scriptErrorNumber(), -2700);
        EXPECT_EQ(command.scriptErrorString(), QStringLiteral("action index too large, which should never happen"));
    }
    EXPECT_TRUE(commits.empty());
    EXPECT_EQ(MMacroSerializedObject::FindMacroByUID(kScrHelloUID)->GetActionList()->Count(), 3);
    {
        QVScriptCommand command(QStringLiteral("Make"), {});
        const auto added = std::make_shared<QVASAction>();
        hello->insertInActions(added, -1);
        EXPECT_FALSE(command.failed());
        const std::shared_ptr<HActionList> list = MMacroSerializedObject::FindMacroByUID(kScrHelloUID)->GetActionList();
        ASSERT_EQ(list->Count(), 4);
        EXPECT_EQ(list->IndexOfAction(added->action()), 3);
    }
    {
        QVScriptCommand command(QStringLiteral("Delete"), {});
        hello->removeFromActionsAtIndex(0);
        EXPECT_FALSE(command.failed());
        hello->removeFromActionsAtIndex(3);
        EXPECT_EQ(command.scriptErrorString(), QStringLiteral("action index too large, which should never happen"));
    }
    const std::shared_ptr<HActionList> list = MMacroSerializedObject::FindMacroByUID(kScrHelloUID)->GetActionList();
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(static_cast<const ALog*>(list->GetAction(0))->GetText(), QStringLiteral("second"));
}

TEST_F(EditorScriptingTest, ActionSettingsWritesReachTheModelWithoutAModificationStamp)
{
    const QVariantMap comment = ScrActionSpec(kScrGlobalUID, kScrHelloUID, QStringLiteral("504"));
    HBaseAction* action = HBaseAction::GetActionForActionUID(504);
    ASSERT_NE(action, nullptr);
    ASSERT_FALSE(action->HasTimeOut());
    action->SetStopOnFailure(kStopOnFailureClassDefault);
    const bool typeDefault = action->EffectiveStopOnFailure();
    const auto set = [&](const char* key, const QVariant& to) {
        return Call(QStringLiteral("Set"), ScrDirect(comment, {{QStringLiteral("property"), QString::fromUtf8(key)},
                                                               {QStringLiteral("to"), to}}));
    };
    EXPECT_FALSE(Property(comment, QStringLiteral("timeoutPeriod")).isValid());
    struct Case
    {
        const char* key;
        QVariant to;
        std::function<bool(const HBaseAction&)> holds;
    };
    const Case cases[] = {
        {"timeoutPeriod", QVariant(5.0), [](const HBaseAction& a) { return a.GetTimeOutPeriodSetting() == 0; }},
        {"failureAborts", QVariant(typeDefault),
         [typeDefault](const HBaseAction& a) { return a.GetStopOnFailure() == (typeDefault ? kStopOnFailureYes : kStopOnFailureNo); }},
        {"notes", QVariant(QStringLiteral("  a note  ")), [](const HBaseAction& a) { return a.GetActionNotes() == QStringLiteral("a note"); }},
        {"color", QVariant(QStringLiteral("Teal")), [](const HBaseAction& a) { return a.GetActionColor() == kActionColorTeal; }},
        {"color", QVariant(QStringLiteral("plaid")), [](const HBaseAction& a) { return a.GetActionColor() == kActionColorNone; }},
        {"enabled", QVariant(false), [](const HBaseAction& a) { return !a.IsActive(); }},
        {"disclosed", QVariant(false), [](const HBaseAction& a) { return !a.IsDisclosed(); }},
        {"failureNotifies", QVariant(false), [](const HBaseAction& a) { return !a.NotifyOnFailure(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        commits.clear();
        MMacroSerializedObject::FindMacroByUID(kScrHelloUID)->SetModificationTime(10.0);
        const ScrAnswer answer = set(c.key, c.to);
        EXPECT_EQ(answer.number, 0) << answer.text.toStdString();
        EXPECT_EQ(commits, (std::vector<ScrCommit>{{QStringLiteral("AppleScript Update Macro"), kMacrosWindowChangeMacrosChanged}}));
        EXPECT_TRUE(c.holds(*HBaseAction::GetActionForActionUID(504)));
        EXPECT_DOUBLE_EQ(MMacroSerializedObject::FindMacroByUID(kScrHelloUID)->GetModificationTime(), 10.0);
    }
    EXPECT_EQ(Property(comment, QStringLiteral("color")), QVariant(QStringLiteral("none")));
    EXPECT_EQ(set("enabled", QStringLiteral("no")).number, -2700);
}

// The XML a script reads is the action's as of the moment the object was made or bound.
TEST_F(EditorScriptingTest, SettingAnActionsXMLReplacesTheAction)
{
    const QVariantMap comment = ScrActionSpec(kScrGlobalUID, kScrHelloUID, QStringLiteral("504"));
    const QString before = Property(comment, QStringLiteral("xml")).toString();
    EXPECT_EQ(before, HBaseAction::GetActionForActionUID(504)->GetActionXML());
    const std::shared_ptr<QVASMacro> hello = ScrHelloObject();
    const QVASObjectPtr object = hello->valueWithUniqueID(QStringLiteral("actions"), QStringLiteral("504"));
    ASSERT_NE(object, nullptr);
    {
        QVScriptCommand command(QStringLiteral("Set"), {});
        ASSERT_TRUE(object->setValueForProperty(QStringLiteral("xml"), ScrLogXML(QStringLiteral("replaced"))));
        EXPECT_FALSE(command.failed());
    }
    EXPECT_EQ(commits, (std::vector<ScrCommit>{{QStringLiteral("AppleScript Update Macro"), kMacrosWindowChangeMacrosChanged}}));
    const std::shared_ptr<HActionList> list = MMacroSerializedObject::FindMacroByUID(kScrHelloUID)->GetActionList();
    ASSERT_EQ(list->Count(), 1);
    ASSERT_EQ(list->GetAction(0)->GetActionType(), HActionType::Log);
    EXPECT_EQ(static_cast<const ALog*>(list->GetAction(0))->GetText(), QStringLiteral("replaced"));
    const auto bound = std::static_pointer_cast<QVASAction>(object);
    EXPECT_EQ(bound->action(), list->GetAction(0));
    EXPECT_EQ(*object->valueForProperty(QStringLiteral("xml")), QVariant(list->GetAction(0)->GetActionXML()));
}

TEST_F(EditorScriptingTest, MacrosMoveOnlyIntoGroupsAndKeepTheirUIDs)
{
    const auto at = [](const QVariantMap& container) {
        return QVariantMap{{QStringLiteral("container"), container},
                           {QStringLiteral("key"), QStringLiteral("macros")},
                           {QStringLiteral("position"), QStringLiteral("end")}};
    };
    const QVariantList betaMacros{ScrMacroSpec(kScrBetaUID, kScrZedUID), ScrMacroSpec(kScrBetaUID, kScrTwinBUID)};
    const ScrAnswer refused = Call(QStringLiteral("Move"),
                                   ScrDirect(betaMacros, {{QStringLiteral("ToLocation"),
                                                           at(ScrSpec(QStringLiteral("smartGroups"), QStringLiteral("uniqueID"), kScrEverythingUID))}}));
    EXPECT_EQ(refused.number, -2700);
    EXPECT_EQ(refused.text, QStringLiteral("toLocation is not a macro group"));
    EXPECT_TRUE(commits.empty());

    const ScrAnswer moved = Call(QStringLiteral("Move"), ScrDirect(betaMacros, {{QStringLiteral("ToLocation"), at(ScrGroupSpec(kScrSharedGroupUID))}}));
    ASSERT_EQ(moved.number, 0) << moved.text.toStdString();
    EXPECT_EQ(commits, (std::vector<ScrCommit>{{QStringLiteral("AppleScript Moved Macros"), kMacrosWindowChangeMacrosMoved}}));
    const QVariantList specifiers = moved.result.toList();
    ASSERT_EQ(specifiers.size(), 2);
    for (const QString& uid : {kScrZedUID, kScrTwinBUID})
        EXPECT_EQ(MMacroSerializedObject::FindMacroByUID(uid)->GetOwningGroup()->GetUID(), kScrSharedGroupUID);
    EXPECT_EQ(specifiers[0].toMap().value(QStringLiteral("uniqueID")), QVariant(kScrZedUID));
    EXPECT_EQ(specifiers[1].toMap().value(QStringLiteral("container")).toMap().value(QStringLiteral("uniqueID")),
              QVariant(kScrSharedGroupUID));
}

TEST_F(EditorScriptingTest, DuplicatedMacrosGoToTheirOwnGroupOrTheDestination)
{
    const auto at = [](const QVariantMap& container, const QString& key) {
        return QVariantMap{{QStringLiteral("container"), container},
                           {QStringLiteral("key"), key},
                           {QStringLiteral("position"), QStringLiteral("end")}};
    };
    const QVariantList receivers{ScrMacroSpec(kScrGlobalUID, kScrHelloUID), ScrMacroSpec(kScrBetaUID, kScrZedUID)};
    struct Case
    {
        const char* name;
        QVariant to;
        int number;
        const char* text;
        std::vector<QString> groups;
    };
    const Case cases[] = {
        {"no destination", {}, 0, "", {kScrGlobalUID, kScrBetaUID}},
        {"the end of another group", at(ScrGroupSpec(kScrSharedGroupUID), QStringLiteral("macros")), 0, "",
         {kScrSharedGroupUID, kScrSharedGroupUID}},
        {"a place among actions", at(ScrMacroSpec(kScrGlobalUID, kScrHelloUID), QStringLiteral("actions")), -2700,
         "specified destination for duplicating macro is not a macro group", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        commits.clear();
        QVariantMap more;
        if (c.to.isValid())
            more.insert(QStringLiteral("ToLocation"), c.to);
        const ScrAnswer copied = Call(QStringLiteral("Duplicate"), ScrDirect(receivers, more));
        EXPECT_EQ(copied.number, c.number);
        EXPECT_EQ(copied.text, QString::fromUtf8(c.text));
        const QVariantList specifiers = copied.result.toList();
        ASSERT_EQ(size_t(specifiers.size()), c.groups.size());
        EXPECT_EQ(commits.size(), c.groups.empty() ? 0u : 1u);
        if (c.groups.empty())
            continue;
        EXPECT_EQ(commits.front(), (ScrCommit{QStringLiteral("AppleScript Add Macros"), kMacrosWindowChangeMacrosAdded}));
        EXPECT_EQ(Names(specifiers), (QStringList{QStringLiteral("Hello"), QStringLiteral("Zed")}));
        for (size_t i = 0; i < c.groups.size(); ++i)
        {
            const QString uid = specifiers[qsizetype(i)].toMap().value(QStringLiteral("uniqueID")).toString();
            const MMacro* copy = MMacroSerializedObject::FindMacroByUID(uid);
            ASSERT_NE(copy, nullptr);
            EXPECT_NE(uid, i == 0 ? kScrHelloUID : kScrZedUID);
            EXPECT_EQ(copy->GetOwningGroup()->GetUID(), c.groups[i]);
        }
    }
}

namespace
{
// Zed gets three triggers of different types, so that each shows where it went.
const TriggerType kScrZedTriggerTypes[] = {kTriggerTypeHotKey, kTriggerTypeEngineLaunch, kTriggerTypeLogin};

void ScrGiveZedTriggers()
{
    TTriggerList triggers;
    for (TriggerType type : kScrZedTriggerTypes)
        triggers.push_back(TTriggerFactory::GetTriggerFactory(type)->CreateTrigger());
    MMacroSerializedObject::FindMacroByUID(kScrZedUID)->SetTriggerList(std::move(triggers));
    QVASApplication::ClearCaches();
}

std::vector<TriggerType> ScrTriggerTypesOf(const QString& macroUID)
{
    std::vector<TriggerType> types;
    for (const auto& trigger : MMacroSerializedObject::FindMacroByUID(macroUID)->GetTriggerList())
        types.push_back(trigger->GetTriggerType());
    return types;
}

QVariantMap ScrTriggersOf(const QString& groupUID, const QString& macroUID)
{
    return ScrDirect(ScrMacroSpec(groupUID, macroUID), {{QStringLiteral("key"), QStringLiteral("triggers")}});
}
} // namespace

TEST_F(EditorScriptingTest, RemovingATriggerLeavesTheOtherObjectsIndexesUntilReadAgain)
{
    ScrGiveZedTriggers();
    const QVASObjectPtr beta = QVASApplication::Shared()->valueInMacroGroupsWithUniqueID(kScrBetaUID);
    const auto zed = std::dynamic_pointer_cast<QVASMacro>(beta->valueWithUniqueID(QStringLiteral("macros"), kScrZedUID));
    ASSERT_NE(zed, nullptr);
    const QVASObjectList triggers = *zed->elements(QStringLiteral("triggers"));
    ASSERT_EQ(triggers.size(), 3u);
    {
        QVScriptCommand command(QStringLiteral("Delete"), {});
        zed->removeFromTriggersAtIndex(1);
        EXPECT_FALSE(command.failed());
        zed->removeFromTriggersAtIndex(2);
        EXPECT_EQ(command.scriptErrorString(), QStringLiteral("trigger index too large, which should never happen"));
    }
    EXPECT_EQ(commits, (std::vector<ScrCommit>{{QStringLiteral("AppleScript Update Macro"), kMacrosWindowChangeMacrosChanged}}));
    EXPECT_EQ(ScrTriggerTypesOf(kScrZedUID), (std::vector<TriggerType>{kTriggerTypeHotKey, kTriggerTypeLogin}));
    EXPECT_EQ(triggers[2]->containerIndex(), 2);
    const QVariantList again = Call(QStringLiteral("Elements"), ScrTriggersOf(kScrBetaUID, kScrZedUID)).result.toList();
    ASSERT_EQ(again.size(), 2);
    EXPECT_EQ(again[1].toMap().value(QStringLiteral("index")), QVariant(qint64(1)));
    // The read names the trigger that is now second.
    const QVariantMap second = again[1].toMap();
    EXPECT_EQ(Property(second, QStringLiteral("xml")),
              QVariant(MMacroSerializedObject::FindMacroByUID(kScrZedUID)->GetTriggerList()[1]->GetTriggerXML()));
}

TEST_F(EditorScriptingTest, TriggersMadeOrChangedFromXMLFallBackToAHotKey)
{
    ScrGiveZedTriggers();
    const auto loginXML = TTriggerFactory::GetTriggerFactory(kTriggerTypeLogin)->CreateTrigger()->GetTriggerXML();
    struct Case
    {
        const char* name;
        QString xml;
        TriggerType made;
    };
    const Case cases[] = {
        {"no XML", QString(), kTriggerTypeHotKey},
        {"XML of an action", ScrLogXML(QStringLiteral("not a trigger")), kTriggerTypeHotKey},
        {"a type no trigger has", QStringLiteral("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>MacroTriggerType</key>"
                                                 "<string>Nonesuch</string></dict></plist>"),
         kTriggerTypeHotKey},
        {"XML of a trigger", loginXML, kTriggerTypeLogin},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        commits.clear();
        QVariantMap properties;
        if (!c.xml.isEmpty())
            properties.insert(QStringLiteral("xml"), c.xml);
        const ScrAnswer made = Call(QStringLiteral("Make"),
                                    {{QStringLiteral("new"), QStringLiteral("trigger")},
                                     {QStringLiteral("at"), ScrSpec(QStringLiteral("triggers"), QStringLiteral("position"), QStringLiteral("end"),
                                                                    ScrMacroSpec(kScrBetaUID, kScrZedUID))},
                                     {QStringLiteral("withProperties"), properties}});
        ASSERT_EQ(made.number, 0) << made.text.toStdString();
        EXPECT_EQ(commits, (std::vector<ScrCommit>{{QStringLiteral("AppleScript Update Macro"), kMacrosWindowChangeMacrosChanged}}));
        EXPECT_EQ(ScrTriggerTypesOf(kScrZedUID).back(), c.made);
        // The same text set on the first trigger replaces it.
        ASSERT_EQ(Call(QStringLiteral("Set"), ScrDirect(ScrSpec(QStringLiteral("triggers"), QStringLiteral("index"), 0,
                                                                ScrMacroSpec(kScrBetaUID, kScrZedUID)),
                                                        {{QStringLiteral("property"), QStringLiteral("xml")},
                                                         {QStringLiteral("to"), c.xml}}))
                      .number,
                  0);
        EXPECT_EQ(ScrTriggerTypesOf(kScrZedUID).front(), c.made);
    }
}

TEST_F(EditorScriptingTest, DuplicatedTriggersGoIntoTheNamedMacroAtItsPlace)
{
    ScrGiveZedTriggers();
    const QVASObjectPtr beta = QVASApplication::Shared()->valueInMacroGroupsWithUniqueID(kScrBetaUID);
    const QVASObjectPtr zed = beta->valueWithUniqueID(QStringLiteral("macros"), kScrZedUID);
    const QVASObjectPtr twin = beta->valueWithUniqueID(QStringLiteral("macros"), kScrTwinBUID);
    ASSERT_NE(twin, nullptr);
    std::dynamic_pointer_cast<QVASMacro>(twin)->insertInTriggers(std::make_shared<QVASTrigger>());
    std::dynamic_pointer_cast<QVASMacro>(twin)->insertInTriggers(std::make_shared<QVASTrigger>());
    ASSERT_EQ(ScrTriggerTypesOf(kScrTwinBUID).size(), 2u);
    const QVASObjectList zedTriggers = *zed->elements(QStringLiteral("triggers"));
    const QVASObjectList receivers{zedTriggers[1], zedTriggers[2]};
    const auto into = [&](qint64 index, QVASSpecifier::Location::Position position = QVASSpecifier::Location::Position::Beginning) {
        QVASSpecifier::Location location;
        location.container = twin;
        location.key = QStringLiteral("triggers");
        location.position = position;
        location.insertionIndex = index;
        return std::optional<QVASSpecifier::Location>(location);
    };
    struct Case
    {
        const char* name;
        std::optional<QVASSpecifier::Location> location;
        const char* text;
    };
    const Case refused[] = {
        {"no destination", std::nullopt, "specified destination for duplicating trigger is not a macro"},
        {"index 5 of two", into(5), "Trigger index out of range"},
        {"replacing", into(0, QVASSpecifier::Location::Position::Replace),
         "Destination must be before or after a trigger or beginning or end of triggers [not replacing]"},
    };
    commits.clear();
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.name);
        QVScriptCommand command(QStringLiteral("Duplicate"), {});
        EXPECT_FALSE(std::dynamic_pointer_cast<QVASTrigger>(receivers[0])->handleDuplicate(receivers, c.location).isValid());
        EXPECT_EQ(command.scriptErrorString(), QString::fromUtf8(c.text));
    }
    EXPECT_TRUE(commits.empty());
    QVScriptCommand command(QStringLiteral("Duplicate"), {});
    const QVariantList copies = std::dynamic_pointer_cast<QVASTrigger>(receivers[0])->handleDuplicate(receivers, into(0)).toList();
    EXPECT_FALSE(command.failed());
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(copies[0].toMap().value(QStringLiteral("index")), QVariant(qint64(0)));
    EXPECT_EQ(copies[1].toMap().value(QStringLiteral("index")), QVariant(qint64(1)));
    EXPECT_EQ(ScrTriggerTypesOf(kScrTwinBUID), (std::vector<TriggerType>{kTriggerTypeEngineLaunch, kTriggerTypeLogin,
                                                                          kTriggerTypeHotKey, kTriggerTypeHotKey}));
    EXPECT_EQ(ScrTriggerTypesOf(kScrZedUID).size(), 3u);
    EXPECT_EQ(commits, (std::vector<ScrCommit>{{QStringLiteral("AppleScript Update Macro"), kMacrosWindowChangeMacrosChanged}}));
}


// Inserting into a trigger list of three: the new trigger lands before the one at the index; an
// index past the end is a failed assertion, and the trigger still lands, at the end.
TEST_F(EditorScriptingTest, ATriggerInsertedAtAnIndexLandsBeforeTheTriggerThere)
{
    struct Case
    {
        const char* name;
        int64_t index;
        std::vector<TriggerType> order;
        bool asserts;
    };
    const TriggerType h = kTriggerTypeHotKey, e = kTriggerTypeEngineLaunch, l = kTriggerTypeLogin, p = kTriggerTypePeriodic;
    const Case cases[] = {
        {"below zero", -1, {p, h, e, l}, false},
        {"zero", 0, {p, h, e, l}, false},
        {"inside", 2, {h, e, p, l}, false},
        {"the end", 3, {h, e, l, p}, false},
        {"past the end", 5, {h, e, l, p}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TTriggerList triggers;
        for (TriggerType type : kScrZedTriggerTypes)
            triggers.push_back(TTriggerFactory::GetTriggerFactory(type)->CreateTrigger());
        ScopedLogPreferences log({});
        triggers.InsertValueAtIndex(c.index, TTriggerFactory::GetTriggerFactory(p)->CreateTrigger());
        std::vector<TriggerType> order;
        for (const auto& trigger : triggers)
            order.push_back(trigger->GetTriggerType());
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(log.Lines().filter(QStringLiteral("Assertion Failed: it != mTriggers.end()")).size(), c.asserts ? 1 : 0);
    }
}

namespace
{
QStringList ScrLogTextsOf(const QString& macroUID)
{
    QStringList texts;
    MMacroSerializedObject::FindMacroByUID(macroUID)->GetActionList()->DoForEveryAction([&](HBaseAction& action) {
        texts << (action.GetActionType() == HActionType::Log ? static_cast<const ALog&>(action).GetText() : QStringLiteral("comment"));
    });
    return texts;
}

QVariantMap ScrActionsPlace(const QString& groupUID, const QString& macroUID, const char* position)
{
    return ScrSpec(QStringLiteral("actions"), QStringLiteral("position"), QString::fromUtf8(position), ScrMacroSpec(groupUID, macroUID));
}
} // namespace

TEST_F(EditorScriptingTest, MovedActionsKeepTheirNumbersAndTakeOneStep)
{
    struct Case
    {
        const char* name;
        QString toGroup;
        QString toMacro;
        QStringList hello;
        QStringList destination;
        std::vector<ScrCommit> commits;
    };
    const Case cases[] = {
        {"the first of three to the end", kScrGlobalUID, kScrHelloUID, {"second", "third", "comment"}, {"second", "third", "comment"},
         {{QStringLiteral("AppleScript Update Macro"), kMacrosWindowChangeMacrosChanged}}},
        {"to another macro", kScrBetaUID, kScrZedUID, {"second", "third"}, {"comment", "comment"},
         {{QString(), kMacrosWindowChangeMacrosChanged}, {QStringLiteral("AppleScript Update Macros"), kMacrosWindowChangeMacrosChanged}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from the file as loaded.
        TearDown();
        commits.clear();
        SetUp();
        ScrGiveHelloThreeActions();
        const QVariantMap first = ScrActionSpec(kScrGlobalUID, kScrHelloUID, QStringLiteral("504"));
        const ScrAnswer moved = Call(QStringLiteral("Move"),
                                     ScrDirect(first, {{QStringLiteral("ToLocation"), ScrActionsPlace(c.toGroup, c.toMacro, "end")}}));
        ASSERT_EQ(moved.number, 0) << moved.text.toStdString();
        EXPECT_EQ(commits, c.commits);
        EXPECT_EQ(MacrosWindowUndo::UndoStackForTesting().size(), 1u);
        EXPECT_EQ(ScrLogTextsOf(kScrHelloUID), c.hello);
        EXPECT_EQ(ScrLogTextsOf(c.toMacro), c.destination);
        const QVariantList specifiers = moved.result.toList();
        ASSERT_EQ(specifiers.size(), 1);
        EXPECT_EQ(specifiers[0].toMap().value(QStringLiteral("uniqueID")), QVariant(QStringLiteral("504")));
        EXPECT_EQ(specifiers[0].toMap().value(QStringLiteral("container")).toMap().value(QStringLiteral("uniqueID")), QVariant(c.toMacro));
        // Read back through the bus in the new order.
        const QVariantList listed =
            Call(QStringLiteral("Elements"), ScrDirect(ScrMacroSpec(c.toGroup, c.toMacro), {{QStringLiteral("key"), QStringLiteral("actions")}}))
                .result.toList();
        EXPECT_EQ(listed.last().toMap().value(QStringLiteral("uniqueID")), QVariant(QStringLiteral("504")));
    }
}

TEST_F(EditorScriptingTest, DuplicatedActionsFollowTheirSourcesOrGoToTheDestination)
{
    ScrGiveHelloThreeActions();
    const std::shared_ptr<HActionList> list = MMacroSerializedObject::FindMacroByUID(kScrHelloUID)->GetActionList();
    const QString second = QString::number(list->GetAction(1)->GetActionUID());
    const QVariantList both{ScrActionSpec(kScrGlobalUID, kScrHelloUID, QStringLiteral("504")),
                            ScrActionSpec(kScrGlobalUID, kScrHelloUID, second)};
    const ScrAnswer copied = Call(QStringLiteral("Duplicate"), ScrDirect(both));
    ASSERT_EQ(copied.number, 0) << copied.text.toStdString();
    EXPECT_EQ(ScrLogTextsOf(kScrHelloUID), (QStringList{"comment", "comment", "second", "second", "third"}));
    const QVariantList specifiers = copied.result.toList();
    ASSERT_EQ(specifiers.size(), 2);
    EXPECT_EQ(specifiers[0].toMap().value(QStringLiteral("uniqueID")), QVariant(QString::number(list->GetAction(1)->GetActionUID())));
    EXPECT_EQ(specifiers[1].toMap().value(QStringLiteral("uniqueID")), QVariant(QString::number(list->GetAction(3)->GetActionUID())));
    EXPECT_EQ(commits, (std::vector<ScrCommit>{{QStringLiteral("AppleScript Update Macro"), kMacrosWindowChangeMacrosChanged}}));

    commits.clear();
    const ScrAnswer elsewhere = Call(QStringLiteral("Duplicate"),
                                     ScrDirect(both, {{QStringLiteral("ToLocation"), ScrActionsPlace(kScrBetaUID, kScrZedUID, "beginning")}}));
    ASSERT_EQ(elsewhere.number, 0) << elsewhere.text.toStdString();
    EXPECT_EQ(ScrLogTextsOf(kScrZedUID), (QStringList{"comment", "second", "comment"}));
    EXPECT_EQ(commits.back(), (ScrCommit{QStringLiteral("AppleScript Update Macros"), kMacrosWindowChangeMacrosChanged}));

    struct Case
    {
        const char* name;
        QVariantMap to;
        const char* text;
    };
    const Case refused[] = {
        {"a group's macros", ScrSpec(QStringLiteral("macros"), QStringLiteral("position"), QStringLiteral("end"), ScrGroupSpec(kScrBetaUID)),
         "toLocation is not an action list"},
        {"in place of an action",
         QVariantMap{{QStringLiteral("key"), QStringLiteral("actions")},
                     {QStringLiteral("position"), QStringLiteral("replace")},
                     {QStringLiteral("container"), ScrMacroSpec(kScrBetaUID, kScrZedUID)},
                     {QStringLiteral("element"), ScrActionSpec(kScrBetaUID, kScrZedUID, QStringLiteral("501"))}},
         "Destination must be before or after an action or beginning or end of actions [replacing]"},
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.name);
        commits.clear();
        const ScrAnswer answer = Call(QStringLiteral("Move"), ScrDirect(both, {{QStringLiteral("ToLocation"), c.to}}));
        EXPECT_EQ(answer.number, -2700);
        EXPECT_EQ(answer.text, QString::fromUtf8(c.text));
        EXPECT_TRUE(commits.empty());
    }
}

namespace
{
QVariantMap ScrPlistWithoutUID(const QString& xml)
{
    QVariantMap dictionary = PlistFromData(xml.toUtf8()).value_or(QVariant()).toMap();
    dictionary.remove(QStringLiteral("ActionUID"));
    return dictionary;
}
} // namespace

// Every action type and every trigger type goes through a script's XML and back unchanged.
TEST_F(EditorScriptingTest, EveryTypesDefaultXMLSurvivesMakeAndRead)
{
    for (int i = 0; i < kHActionTypeCount; ++i)
    {
        std::unique_ptr<HBaseAction> original = HBaseAction::CreateActionOfType(static_cast<HActionType>(i));
        ASSERT_NE(original, nullptr) << i;
        const QString xml = original->GetActionXML();
        // Gone first, so that an identity it holds (a quick macro's) is free for the new action.
        original.reset();
        const auto makeAndRead = [&](const QString& text) {
            const ScrAnswer made = Call(QStringLiteral("Make"), ScrMakeAction(kScrBetaUID, kScrZedUID, {{QStringLiteral("xml"), text}}));
            EXPECT_EQ(made.number, 0) << i << made.text.toStdString();
            return ScrPlistWithoutUID(Property(made.result.toMap(), QStringLiteral("xml")).toString());
        };
        const QVariantMap read = makeAndRead(xml);
        const QVariantMap given = ScrPlistWithoutUID(xml);
        // A legacy form is stored as its successor; that form then goes through unchanged.
        if (read.value(QStringLiteral("MacroActionType")) != given.value(QStringLiteral("MacroActionType")))
            EXPECT_EQ(makeAndRead(QString::fromUtf8(*PlistToData(read, PlistFormat::XML))), read) << "action type " << i;
        else
            EXPECT_EQ(read, given) << "action type " << i;
    }
    for (int i = 0; i < kTriggerTypeCount; ++i)
    {
        const TTriggerFactory* factory = TTriggerFactory::GetTriggerFactory(static_cast<TriggerType>(i));
        ASSERT_NE(factory, nullptr) << i;
        const QString xml = factory->CreateTrigger()->GetTriggerXML();
        const ScrAnswer made = Call(QStringLiteral("Make"),
                                    {{QStringLiteral("new"), QStringLiteral("trigger")},
                                     {QStringLiteral("at"), ScrSpec(QStringLiteral("triggers"), QStringLiteral("position"), QStringLiteral("end"),
                                                                    ScrMacroSpec(kScrBetaUID, kScrZedUID))},
                                     {QStringLiteral("withProperties"), QVariantMap{{QStringLiteral("xml"), xml}}}});
        ASSERT_EQ(made.number, 0) << i << made.text.toStdString();
        const QVariant read = Property(made.result.toMap(), QStringLiteral("xml"));
        EXPECT_EQ(PlistFromData(read.toString().toUtf8()).value_or(QVariant()), PlistFromData(xml.toUtf8()).value_or(QVariant()))
            << "trigger type " << i;
    }
}

// ---- Nested lists, switch cases and the disclosure that reveals an action

namespace
{
QVariantMap ScrLogDict(qint64 uid, const QString& text)
{
    return {{QStringLiteral("MacroActionType"), QStringLiteral("Log")}, {QStringLiteral("ActionUID"), uid}, {QStringLiteral("Text"), text}};
}

const QVariantMap kScrCalculation{
    {QStringLiteral("ConditionList"),
     QVariantList{QVariantMap{{QStringLiteral("ConditionType"), QStringLiteral("Calculation")}, {QStringLiteral("Text"), QStringLiteral("2 > 1")}}}},
    {QStringLiteral("ConditionListMatch"), QStringLiteral("All")}};

// Twin (in Beta) gets, after its comment 502: if 42 (then: 61; else: nothing), try 43 (try: 62;
// catch: nothing), switch 44 (a case holding 63, and an otherwise case), group 45 (64, 65, 66),
// with every list but the try's closed.
void ScrGiveTwinNestedActions()
{
    const QVariantList dictionaries{
        QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("IfThenElse")}, {QStringLiteral("ActionUID"), 42},
                    {QStringLiteral("Conditions"), kScrCalculation},
                    {QStringLiteral("ThenActions"), QVariantList{ScrLogDict(61, QStringLiteral("then one"))}},
                    {QStringLiteral("ElseActions"), QVariantList()}},
        QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("TryCatch")}, {QStringLiteral("ActionUID"), 43},
                    {QStringLiteral("TryActions"), QVariantList{ScrLogDict(62, QStringLiteral("try one"))}},
                    {QStringLiteral("CatchActions"), QVariantList()}},
        QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Switch")}, {QStringLiteral("ActionUID"), 44},
                    {QStringLiteral("Source"), QStringLiteral("Text")}, {QStringLiteral("Text"), QStringLiteral("apple pie")},
                    {QStringLiteral("CaseEntries"),
                     QVariantList{QVariantMap{{QStringLiteral("ConditionType"), QStringLiteral("Contains")},
                                              {QStringLiteral("TestValue"), QStringLiteral("apple")},
                                              {QStringLiteral("Actions"), QVariantList{ScrLogDict(63, QStringLiteral("case one"))}}},
                                  QVariantMap{{QStringLiteral("ConditionType"), QStringLiteral("Otherwise")},
                                              {QStringLiteral("TestValue"), QString()},
                                              {QStringLiteral("Actions"), QVariantList()}}}}},
        QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Group")}, {QStringLiteral("ActionUID"), 45},
                    {QStringLiteral("Actions"), QVariantList{ScrLogDict(64, QStringLiteral("a")), ScrLogDict(65, QStringLiteral("b")),
                                                             ScrLogDict(66, QStringLiteral("c"))}}},
    };
    const std::shared_ptr<HActionList> list = MMacroSerializedObject::FindMacroByUID(kScrTwinBUID)->GetActionList();
    for (const QVariant& dictionary : dictionaries)
    {
        std::unique_ptr<HBaseAction> action = HBaseAction::CreateFromPropertyList(dictionary);
        ASSERT_NE(action, nullptr);
        action->EnsureUniqueActionUID();
        list->AppendAction(std::move(action));
    }
    auto* ifAction = dynamic_cast<AIfThenElse*>(HBaseAction::GetActionForActionUID(42));
    auto* tryAction = dynamic_cast<ATryCatch*>(HBaseAction::GetActionForActionUID(43));
    auto* switchAction = dynamic_cast<ASwitch*>(HBaseAction::GetActionForActionUID(44));
    auto* group = dynamic_cast<AGroup*>(HBaseAction::GetActionForActionUID(45));
    ASSERT_TRUE(ifAction && tryAction && switchAction && group);
    ifAction->SetThenActionListDisclosed(false);
    ifAction->SetElseActionListDisclosed(false);
    tryAction->SetCatchActionListDisclosed(false);
    switchAction->AppleScriptGetCaseEntryList()->GetCaseEntry(0)->SetDisclosed(false);
    group->SetActionListDisclosed(false);
    group->SetIsDisclosed(false);
    QVASApplication::ClearCaches();
}

QVariantMap ScrTwinAction(qint64 uid)
{
    return ScrActionSpec(kScrBetaUID, kScrTwinBUID, QString::number(uid));
}

QVariantMap ScrListOf(qint64 uid, const char* key)
{
    return ScrSpec(QString::fromUtf8(key), QString(), QVariant(), ScrTwinAction(uid));
}

QVariantMap ScrMakeActionAt(const QVariantMap& holder, const QVariantMap& properties, const char* position = "end")
{
    return {{QStringLiteral("new"), QStringLiteral("action")},
            {QStringLiteral("at"), ScrSpec(QStringLiteral("actions"), QStringLiteral("position"), QString::fromUtf8(position), holder)},
            {QStringLiteral("withProperties"), properties}};
}

QVASObjectPtr ScrSpecObject(const QVariantMap& specifier)
{
    const std::optional<QVASEvaluated> evaluated = QVASSpecifier::Evaluate(specifier);
    return evaluated && evaluated->objects.size() == 1 ? evaluated->objects.front() : nullptr;
}

QStringList ScrTextsOf(const std::shared_ptr<HActionList>& list)
{
    QStringList texts;
    for (qsizetype i = 0; list && i < list->Count(); ++i)
    {
        const HBaseAction* action = list->GetAction(i);
        texts << (action->GetActionType() == HActionType::Log ? static_cast<const ALog*>(action)->GetText()
                                                               : HActionTypeName(action->GetActionType()));
    }
    return texts;
}

std::shared_ptr<HActionList> ScrThenList()
{
    return static_cast<AIfThenElse*>(HBaseAction::GetActionForActionUID(42))->AppleScriptGetThenActionList();
}
std::shared_ptr<HActionList> ScrGroupList()
{
    return static_cast<AGroup*>(HBaseAction::GetActionForActionUID(45))->GetActionList();
}
std::shared_ptr<HActionList> ScrCaseList(qsizetype index)
{
    return static_cast<ASwitch*>(HBaseAction::GetActionForActionUID(44))->AppleScriptGetCaseEntryList()->GetCaseEntry(index)->GetActionList();
}
} // namespace

TEST_F(EditorScriptingTest, ListObjectsAreNamedByTheirActionsNumberAndVariant)
{
    struct Case
    {
        QVASActionList::Variant variant;
        const char* uniqueID;
        const char* name;
    };
    const Case cases[] = {
        {QVASActionList::Variant::Then, "42t", "thenactions"},
        {QVASActionList::Variant::Else, "42e", "elseactions"},
        {QVASActionList::Variant::Try, "42t", "tryactions"},
        {QVASActionList::Variant::Catch, "42c", "catchactions"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QVASActionList list(c.variant, 42, false);
        EXPECT_EQ(list.uniqueID(), QString::fromUtf8(c.uniqueID));
        EXPECT_EQ(list.name(), QString::fromUtf8(c.name));
    }
    ScrGiveTwinNestedActions();
    EXPECT_EQ(Property(ScrListOf(42, "elseactions"), QStringLiteral("uniqueID")), QVariant(QStringLiteral("42e")));
    EXPECT_EQ(Property(ScrListOf(43, "catchactions"), QStringLiteral("uniqueID")), QVariant(QStringLiteral("43c")));
    // A reply names the list as the property it is, so that it can be sent back.
    const ScrAnswer then = Call(QStringLiteral("Get"), ScrDirect(ScrTwinAction(42), {{QStringLiteral("property"), QStringLiteral("thenactions")}}));
    ASSERT_EQ(then.number, 0) << then.text.toStdString();
    EXPECT_FALSE(then.result.toMap().contains(QStringLiteral("uniqueID")));
    EXPECT_EQ(Names(Call(QStringLiteral("Elements"), ScrDirect(then.result, {{QStringLiteral("key"), QStringLiteral("actions")}})).result),
              QStringList{QStringLiteral("Log “then one”")});
}

TEST_F(EditorScriptingTest, NestedListsAndCasesAnswerOnlyForTheirKindOfAction)
{
    ScrGiveTwinNestedActions();
    struct Case
    {
        const char* name;
        QString method;
        QVariantMap arguments;
        int number;
        const char* text;
        QVariant result;
    };
    const QVariantMap newCase{{QStringLiteral("new"), QStringLiteral("caseEntry")},
                              {QStringLiteral("at"), ScrSpec(QStringLiteral("caseEntries"), QStringLiteral("position"), QStringLiteral("end"),
                                                             ScrTwinAction(45))}};
    const Case cases[] = {
        {"a raw action list", QStringLiteral("Make"), {{QStringLiteral("new"), QStringLiteral("actionList")}}, -2700,
         "cannot create raw action lists", {}},
        {"the then list of a group", QStringLiteral("Get"), ScrDirect(ScrTwinAction(45), {{QStringLiteral("property"), QStringLiteral("thenactions")}}),
         0, "", {}},
        {"the try list of an if", QStringLiteral("Get"), ScrDirect(ScrTwinAction(42), {{QStringLiteral("property"), QStringLiteral("tryactions")}}),
         0, "", {}},
        {"the list disclosure of an if", QStringLiteral("Get"),
         ScrDirect(ScrTwinAction(42), {{QStringLiteral("property"), QStringLiteral("actionsDisclosed")}}), 0, "", {}},
        {"the else disclosure of a try", QStringLiteral("Get"),
         ScrDirect(ScrTwinAction(43), {{QStringLiteral("property"), QStringLiteral("elseactionsDisclosed")}}), 0, "", {}},
        {"the cases of a group", QStringLiteral("Elements"), ScrDirect(ScrTwinAction(45), {{QStringLiteral("key"), QStringLiteral("caseEntries")}}),
         0, "", QVariantList()},
        {"a new case in a group", QStringLiteral("Make"), newCase, -2700, "action does not contain case entries", {}},
        {"a new action in an if rather than its then list", QStringLiteral("Make"), ScrMakeActionAt(ScrTwinAction(42), {}), -2700,
         "action does not contain actions", {}},
        {"a new action in a switch", QStringLiteral("Make"), ScrMakeActionAt(ScrTwinAction(44), {}), -2700,
         "action does not contain actions", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        commits.clear();
        const ScrAnswer answer = Call(c.method, c.arguments);
        EXPECT_EQ(answer.number, c.number);
        EXPECT_EQ(answer.text, QString::fromUtf8(c.text));
        EXPECT_EQ(answer.result, c.result);
        EXPECT_TRUE(commits.empty());
    }
    EXPECT_EQ(ScrTextsOf(MMacroSerializedObject::FindMacroByUID(kScrTwinBUID)->GetActionList()),
              (QStringList{"Comment", "IfThenElse", "TryCatch", "Switch", "Group"}));
}

TEST_F(EditorScriptingTest, NewNestedActionsLandInTheirListInOneStep)
{
    ScrGiveTwinNestedActions();
    const QVariantMap firstCase = ScrSpec(QStringLiteral("caseEntries"), QStringLiteral("index"), 0, ScrTwinAction(44));
    struct Case
    {
        const char* name;
        QVariantMap holder;
        const char* position;
        std::function<std::shared_ptr<HActionList>()> list;
        QStringList texts;
    };
    const Case cases[] = {
        {"a group's list, at its beginning", ScrTwinAction(45), "beginning", ScrGroupList, {"made", "a", "b", "c"}},
        {"an if's then list", ScrListOf(42, "thenactions"), "end", ScrThenList, {"then one", "made"}},
        {"a try's catch list", ScrListOf(43, "catchactions"), "end",
         [] { return static_cast<ATryCatch*>(HBaseAction::GetActionForActionUID(43))->AppleScriptGetCatchActionList(); }, {"made"}},
        {"a case read from the switch", firstCase, "end", [] { return ScrCaseList(0); }, {"case one", "made"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        commits.clear();
        const ScrAnswer made =
            Call(QStringLiteral("Make"), ScrMakeActionAt(c.holder, {{QStringLiteral("xml"), ScrLogXML(QStringLiteral("made"))},
                                                                    {QStringLiteral("enabled"), false}}, c.position));
        ASSERT_EQ(made.number, 0) << made.text.toStdString();
        EXPECT_EQ(commits, (std::vector<ScrCommit>{{QStringLiteral("AppleScript Update Macro"), kMacrosWindowChangeMacrosChanged}}));
        EXPECT_EQ(ScrTextsOf(c.list()), c.texts);
        // Read again, the list holds the new action, which took what the script gave.
        const QVariantList listed = Call(QStringLiteral("Elements"), ScrDirect(c.holder, {{QStringLiteral("key"), QStringLiteral("actions")}})).result.toList();
        ASSERT_EQ(listed.size(), c.texts.size());
        const QVariant reread = listed[c.texts.indexOf(QStringLiteral("made"))];
        EXPECT_EQ(Property(reread.toMap(), QStringLiteral("enabled")), QVariant(false));
        EXPECT_EQ(Property(reread.toMap(), QStringLiteral("name")), QVariant(QStringLiteral("Log “made”")));
    }
    EXPECT_EQ(saves, 0);
    Advance(1.5);
    EXPECT_EQ(saves, 1);
}

TEST_F(EditorScriptingTest, NestedActionsAreRemovedAndReplacedInTheirList)
{
    ScrGiveTwinNestedActions();
    const QVASObjectPtr macro = ScrSpecObject(ScrMacroSpec(kScrBetaUID, kScrTwinBUID));
    ASSERT_NE(macro, nullptr);
    const QVASObjectPtr group = macro->valueWithUniqueID(QStringLiteral("actions"), QStringLiteral("45"));
    ASSERT_NE(group, nullptr);
    {
        QVScriptCommand command(QStringLiteral("Delete"), {});
        EXPECT_TRUE(group->removeElementAtIndex(QStringLiteral("actions"), 3));
        EXPECT_EQ(command.scriptErrorString(), QStringLiteral("action delete requested but no cached array of actions, help!"));
    }
    ASSERT_EQ(group->elements(QStringLiteral("actions"))->size(), 3u);
    const QVASObjectPtr b = group->valueWithUniqueID(QStringLiteral("actions"), QStringLiteral("65"));
    ASSERT_NE(b, nullptr);
    {
        QVScriptCommand command(QStringLiteral("Set"), {});
        ASSERT_TRUE(b->setValueForProperty(QStringLiteral("xml"), ScrLogXML(QStringLiteral("replaced"))));
        EXPECT_FALSE(command.failed());
    }
    EXPECT_EQ(ScrTextsOf(ScrGroupList()), (QStringList{"a", "replaced", "c"}));
    // The object now reads the new action's settings.
    EXPECT_EQ(std::static_pointer_cast<QVASAction>(b)->action(), ScrGroupList()->GetAction(1));
    {
        QVScriptCommand command(QStringLiteral("Delete"), {});
        EXPECT_TRUE(group->removeElementAtIndex(QStringLiteral("actions"), 0));
        EXPECT_TRUE(group->removeElementAtIndex(QStringLiteral("actions"), 2));
        EXPECT_EQ(command.scriptErrorString(), QStringLiteral("action index too large, which should never happen"));
    }
    EXPECT_EQ(ScrTextsOf(ScrGroupList()), (QStringList{"replaced", "c"}));
    EXPECT_EQ(commits.size(), 2u);

    // The same through a then list, which changes the model itself and lets the if commit.
    commits.clear();
    const ScrAnswer removed = Call(QStringLiteral("Delete"), ScrDirect(ScrSpec(QStringLiteral("actions"), QStringLiteral("uniqueID"),
                                                                               QStringLiteral("61"), ScrListOf(42, "thenactions"))));
    EXPECT_EQ(removed.number, 0) << removed.text.toStdString();
    EXPECT_TRUE(ScrThenList()->IsEmpty());
    EXPECT_EQ(commits, (std::vector<ScrCommit>{{QStringLiteral("AppleScript Update Macro"), kMacrosWindowChangeMacrosChanged}}));

    // Two in one call: the first removal's commit drops the cached objects, and the second still
    // reaches its macro.
    commits.clear();
    const QString left = QString::number(ScrGroupList()->GetAction(0)->GetActionUID());
    const ScrAnswer both = Call(QStringLiteral("Delete"),
                                ScrDirect(QVariantList{ScrSpec(QStringLiteral("actions"), QStringLiteral("uniqueID"), left, ScrTwinAction(45)),
                                                       ScrSpec(QStringLiteral("actions"), QStringLiteral("uniqueID"), QStringLiteral("66"),
                                                               ScrTwinAction(45))}));
    EXPECT_EQ(both.number, 0) << both.text.toStdString();
    EXPECT_TRUE(ScrGroupList()->IsEmpty());
    EXPECT_EQ(commits.size(), 2u);
}

TEST_F(EditorScriptingTest, AThenListOfADeletedIfHasNoActions)
{
    ScrGiveTwinNestedActions();
    const std::optional<QVASEvaluated> then = QVASSpecifier::Evaluate(ScrListOf(42, "thenactions"));
    ASSERT_TRUE(then && then->objects.size() == 1);
    const QVASObjectPtr list = then->objects.front();
    EXPECT_EQ(Call(QStringLiteral("Delete"), ScrDirect(ScrTwinAction(42))).number, 0);
    ASSERT_EQ(HBaseAction::GetActionForActionUID(42), nullptr);
    for (const char* step : {"elements", "insert"})
    {
        SCOPED_TRACE(step);
        QVScriptCommand command(QStringLiteral("Get"), {});
        if (std::string(step) == "elements")
            EXPECT_FALSE(list->elements(QStringLiteral("actions")));
        else
            list->insertElementAtIndex(QStringLiteral("actions"), std::make_shared<QVASAction>(), -1);
        EXPECT_EQ(command.scriptErrorNumber(), -2700);
        EXPECT_EQ(command.scriptErrorString(), QStringLiteral("action does not contain sub-actions"));
    }
}

TEST_F(EditorScriptingTest, ListAndCaseDisclosureIsWrittenToTheModelInOneStep)
{
    ScrGiveTwinNestedActions();
    const QVariantMap firstCase = ScrSpec(QStringLiteral("caseEntries"), QStringLiteral("index"), 0, ScrTwinAction(44));
    struct Case
    {
        const char* name;
        QVariantMap direct;
        const char* property;
        std::function<bool()> disclosed;
    };
    const Case cases[] = {
        {"a then list", ScrListOf(42, "thenactions"), "actionsDisclosed",
         [] { return static_cast<AIfThenElse*>(HBaseAction::GetActionForActionUID(42))->GetThenActionListDisclosed(); }},
        {"an if's else list, through the if", ScrTwinAction(42), "elseactionsDisclosed",
         [] { return static_cast<AIfThenElse*>(HBaseAction::GetActionForActionUID(42))->GetElseActionListDisclosed(); }},
        {"a try's catch list", ScrListOf(43, "catchactions"), "actionsDisclosed",
         [] { return static_cast<ATryCatch*>(HBaseAction::GetActionForActionUID(43))->GetCatchActionListDisclosed(); }},
        {"a group's list", ScrTwinAction(45), "actionsDisclosed",
         [] { return static_cast<AGroup*>(HBaseAction::GetActionForActionUID(45))->GetActionListDisclosed(); }},
        {"a case", firstCase, "actionsDisclosed",
         [] { return static_cast<ASwitch*>(HBaseAction::GetActionForActionUID(44))->AppleScriptGetCaseEntryList()->GetCaseEntry(0)->IsDisclosed(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        commits.clear();
        const QString key = QString::fromUtf8(c.property);
        EXPECT_EQ(Property(c.direct, key), QVariant(false));
        const ScrAnswer set = Call(QStringLiteral("Set"), ScrDirect(c.direct, {{QStringLiteral("property"), key}, {QStringLiteral("to"), true}}));
        EXPECT_EQ(set.number, 0) << set.text.toStdString();
        EXPECT_TRUE(c.disclosed());
        EXPECT_EQ(commits, (std::vector<ScrCommit>{{QStringLiteral("AppleScript Update Macro"), kMacrosWindowChangeMacrosChanged}}));
        EXPECT_EQ(Property(c.direct, key), QVariant(true));
    }
}

TEST_F(EditorScriptingTest, ACaseObjectJustMadeTakesNoActionsUntilTheCasesAreReadAgain)
{
    ScrGiveTwinNestedActions();
    const QVASObjectPtr switchObject = ScrSpecObject(ScrTwinAction(44));
    ASSERT_NE(switchObject, nullptr);
    ASSERT_EQ(switchObject->elements(QStringLiteral("caseEntries"))->size(), 2u);
    const auto made = std::make_shared<QVASCaseEntry>();
    {
        QVScriptCommand command(QStringLiteral("Make"), {});
        EXPECT_TRUE(switchObject->insertElementAtIndex(QStringLiteral("caseEntries"), made, 1));
        EXPECT_FALSE(command.failed());
    }
    const auto* action = static_cast<ASwitch*>(HBaseAction::GetActionForActionUID(44));
    ASSERT_EQ(action->AppleScriptGetCaseEntryList()->Count(), 3);
    EXPECT_EQ(commits.size(), 1u);
    commits.clear();
    {
        QVScriptCommand command(QStringLiteral("Make"), {});
        EXPECT_TRUE(made->insertElementAtIndex(QStringLiteral("actions"), std::make_shared<QVASAction>(), -1));
        EXPECT_FALSE(command.failed());
    }
    EXPECT_TRUE(commits.empty());
    EXPECT_TRUE(ScrCaseList(1)->IsEmpty());
    // Read again, the cases find theirs; an index past the end is refused before the model.
    const QVASObjectPtr again = switchObject->elements(QStringLiteral("caseEntries"))->at(0);
    {
        QVScriptCommand command(QStringLiteral("Make"), {});
        again->insertElementAtIndex(QStringLiteral("actions"), std::make_shared<QVASAction>(), 5);
        EXPECT_EQ(command.scriptErrorString(), QStringLiteral("action index too large, which should never happen"));
    }
    EXPECT_EQ(ScrTextsOf(ScrCaseList(0)), QStringList{"case one"});
    EXPECT_TRUE(commits.empty());
}

TEST_F(EditorScriptingTest, ACaseGivenNewXMLIsReplacedAndRemovedByIndex)
{
    ScrGiveTwinNestedActions();
    const QVariantMap firstCase = ScrSpec(QStringLiteral("caseEntries"), QStringLiteral("index"), 0, ScrTwinAction(44));
    const auto* action = static_cast<ASwitch*>(HBaseAction::GetActionForActionUID(44));
    HCaseEntry replacement;
    replacement.SetTestValue(QStringLiteral("pear"));
    const ScrAnswer set = Call(QStringLiteral("Set"), ScrDirect(firstCase, {{QStringLiteral("property"), QStringLiteral("xml")},
                                                                           {QStringLiteral("to"), replacement.GetCaseEntryXML()}}));
    ASSERT_EQ(set.number, 0) << set.text.toStdString();
    ASSERT_EQ(action->AppleScriptGetCaseEntryList()->Count(), 2);
    EXPECT_EQ(action->AppleScriptGetCaseEntryList()->GetCaseEntry(0)->GetTestValue(), QStringLiteral("pear"));
    EXPECT_EQ(commits, (std::vector<ScrCommit>{{QStringLiteral("AppleScript Update Macro"), kMacrosWindowChangeMacrosChanged}}));
    const ScrAnswer removed = Call(QStringLiteral("Delete"), ScrDirect(ScrSpec(QStringLiteral("caseEntries"), QStringLiteral("index"), 1,
                                                                               ScrTwinAction(44))));
    EXPECT_EQ(removed.number, 0) << removed.text.toStdString();
    EXPECT_EQ(action->AppleScriptGetCaseEntryList()->Count(), 1);
}

TEST_F(EditorScriptingTest, NestedActionsMoveAcrossListsAndAreFoundWhereTheyWent)
{
    ScrGiveTwinNestedActions();
    // The first action of the group to the end of the macro, read back in order.
    const QVariantMap a = ScrSpec(QStringLiteral("actions"), QStringLiteral("uniqueID"), QStringLiteral("64"), ScrTwinAction(45));
    const ScrAnswer moved = Call(QStringLiteral("Move"), ScrDirect(a, {{QStringLiteral("ToLocation"), ScrActionsPlace(kScrBetaUID, kScrTwinBUID, "end")}}));
    ASSERT_EQ(moved.number, 0) << moved.text.toStdString();
    EXPECT_EQ(ScrTextsOf(ScrGroupList()), (QStringList{"b", "c"}));
    EXPECT_EQ(ScrTextsOf(MMacroSerializedObject::FindMacroByUID(kScrTwinBUID)->GetActionList()),
              (QStringList{"Comment", "IfThenElse", "TryCatch", "Switch", "Group", "a"}));
    ASSERT_EQ(moved.result.toList().size(), 1);
    EXPECT_EQ(moved.result.toList()[0].toMap().value(QStringLiteral("uniqueID")), QVariant(QStringLiteral("64")));
    const QVariantList listed =
        Call(QStringLiteral("Elements"), ScrDirect(ScrMacroSpec(kScrBetaUID, kScrTwinBUID), {{QStringLiteral("key"), QStringLiteral("actions")}}))
            .result.toList();
    EXPECT_EQ(listed.last().toMap().value(QStringLiteral("uniqueID")), QVariant(QStringLiteral("64")));
    EXPECT_EQ(commits, (std::vector<ScrCommit>{{QStringLiteral("AppleScript Update Macro"), kMacrosWindowChangeMacrosChanged}}));

    // Into a then list and a case; the replies name the actions in their new lists.
    struct Case
    {
        const char* name;
        QVariantMap to;
        std::function<std::shared_ptr<HActionList>()> list;
        QStringList texts;
    };
    const QVariantMap firstCase = ScrSpec(QStringLiteral("caseEntries"), QStringLiteral("index"), 0, ScrTwinAction(44));
    const Case cases[] = {
        {"to the beginning of a then list",
         ScrSpec(QStringLiteral("actions"), QStringLiteral("position"), QStringLiteral("beginning"), ScrListOf(42, "thenactions")), ScrThenList,
         {"b", "then one"}},
        {"to the end of a case", ScrSpec(QStringLiteral("actions"), QStringLiteral("position"), QStringLiteral("end"), firstCase),
         [] { return ScrCaseList(0); }, {"case one", "b"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QVariantMap b = ScrSpec(QStringLiteral("actions"), QStringLiteral("uniqueID"), QStringLiteral("65"), ScrTwinAction(45));
        const ScrAnswer answer = Call(QStringLiteral("Duplicate"), ScrDirect(b, {{QStringLiteral("ToLocation"), c.to}}));
        ASSERT_EQ(answer.number, 0) << answer.text.toStdString();
        EXPECT_EQ(ScrTextsOf(c.list()), c.texts);
        ASSERT_EQ(answer.result.toList().size(), 1);
        const QVariantMap copy = answer.result.toList()[0].toMap();
        EXPECT_NE(copy.value(QStringLiteral("uniqueID")), QVariant(QStringLiteral("65")));
        EXPECT_NE(HBaseAction::GetActionForActionUID(copy.value(QStringLiteral("uniqueID")).toString().toLongLong()), nullptr);
    }
}

TEST_F(EditorScriptingTest, SelectingANestedActionDisclosesWhatHoldsIt)
{
    ScrGiveTwinNestedActions();
    const QVariantMap firstCase = ScrSpec(QStringLiteral("caseEntries"), QStringLiteral("index"), 0, ScrTwinAction(44));
    const QVariantList nested{
        ScrSpec(QStringLiteral("actions"), QStringLiteral("uniqueID"), QStringLiteral("65"), ScrTwinAction(45)),
        ScrSpec(QStringLiteral("actions"), QStringLiteral("uniqueID"), QStringLiteral("61"), ScrListOf(42, "thenactions")),
        ScrSpec(QStringLiteral("actions"), QStringLiteral("uniqueID"), QStringLiteral("63"), firstCase),
    };
    // What holds the actions is revealed before the window is asked to select them (there is no
    // window here: the program run selects the rows).
    Call(QStringLiteral("Set"), {{QStringLiteral("property"), QStringLiteral("selection")}, {QStringLiteral("to"), nested}});
    const auto* group = static_cast<AGroup*>(HBaseAction::GetActionForActionUID(45));
    const auto* ifAction = static_cast<AIfThenElse*>(HBaseAction::GetActionForActionUID(42));
    const auto* entry = static_cast<ASwitch*>(HBaseAction::GetActionForActionUID(44))->AppleScriptGetCaseEntryList()->GetCaseEntry(0);
    EXPECT_TRUE(group->IsDisclosed());
    EXPECT_TRUE(group->GetActionListDisclosed());
    EXPECT_TRUE(ifAction->GetThenActionListDisclosed());
    EXPECT_FALSE(ifAction->GetElseActionListDisclosed());
    EXPECT_TRUE(entry->IsDisclosed());
    // Nothing is left to disclose a second time.
    commits.clear();
    Call(QStringLiteral("Set"), {{QStringLiteral("property"), QStringLiteral("selection")}, {QStringLiteral("to"), nested}});
    EXPECT_TRUE(commits.empty());
}

TEST_F(EditorScriptingTest, ASelectionIsSortedIntoGroupsMacrosAndActionsAndRefusesOtherObjects)
{
    ScrGiveTwinNestedActions();
    const QVariantMap action = ScrSpec(QStringLiteral("actions"), QStringLiteral("uniqueID"), QStringLiteral("61"), ScrListOf(42, "thenactions"));
    const QVariantList mixed{action, ScrMacroSpec(kScrBetaUID, kScrZedUID), ScrGroupSpec(kScrBetaUID), ScrMacroSpec(kScrGlobalUID, kScrHelloUID)};
    {
        QVScriptCommand command(QStringLiteral("Select"), {});
        const auto parsed = QVASUtilities::ParseSource(mixed);
        ASSERT_TRUE(parsed);
        ASSERT_EQ(parsed->groups.size(), 1u);
        EXPECT_EQ(parsed->groups[0]->uniqueID(), kScrBetaUID);
        ASSERT_EQ(parsed->macros.size(), 2u);
        EXPECT_EQ(parsed->macros[0]->uniqueID(), kScrZedUID);
        ASSERT_EQ(parsed->actions.size(), 1u);
        EXPECT_EQ(parsed->actions[0]->uniqueID(), QStringLiteral("61"));
    }
    ScrGiveZedTriggers();
    struct Case
    {
        const char* name;
        QVariantMap reference;
    };
    const Case refused[] = {
        {"a trigger", ScrSpec(QStringLiteral("triggers"), QStringLiteral("index"), 0, ScrMacroSpec(kScrBetaUID, kScrZedUID))},
        {"a case entry", ScrSpec(QStringLiteral("caseEntries"), QStringLiteral("index"), 0, ScrTwinAction(44))},
        {"an action list", ScrListOf(42, "thenactions")},
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.name);
        commits.clear();
        const ScrAnswer answer =
            Call(QStringLiteral("Set"), {{QStringLiteral("property"), QStringLiteral("selection")}, {QStringLiteral("to"), QVariantList{action, c.reference}}});
        EXPECT_EQ(answer.number, -2700);
        EXPECT_EQ(answer.text, QStringLiteral("Not a macro / group / action selector"));
        EXPECT_TRUE(commits.empty());
        EXPECT_FALSE(static_cast<AIfThenElse*>(HBaseAction::GetActionForActionUID(42))->GetThenActionListDisclosed());
    }
}

TEST_F(EditorScriptingTest, ActionSourcesAndDestinationsAreCheckedBeforeAnythingMoves)
{
    ScrGiveTwinNestedActions();
    ScrGiveZedTriggers();
    const QVariantMap top = ScrTwinAction(502);
    const QVariantMap inGroup = ScrSpec(QStringLiteral("actions"), QStringLiteral("uniqueID"), QStringLiteral("64"), ScrTwinAction(45));
    struct Case
    {
        const char* name;
        QVariant direct;
        QVariantMap to;
        const char* text;
    };
    const Case cases[] = {
        {"actions from two lists", QVariantList{top, inGroup}, ScrActionsPlace(kScrBetaUID, kScrZedUID, "end"),
         "All the actions you are moving must be in the same list, sorry"},
        {"to the end of a macro's triggers", top,
         ScrSpec(QStringLiteral("triggers"), QStringLiteral("position"), QStringLiteral("end"), ScrMacroSpec(kScrBetaUID, kScrZedUID)),
         "Destination must be before or after an action or beginning or end of actions [not actions]"},
        {"into the then list of a group, which has none", top,
         ScrSpec(QStringLiteral("actions"), QStringLiteral("position"), QStringLiteral("end"), ScrListOf(45, "thenactions")),
         "cannot evaluate descriptor"},
        {"a group into its own list", ScrTwinAction(45), ScrSpec(QStringLiteral("actions"), QStringLiteral("position"),
                                                                 QStringLiteral("beginning"), ScrTwinAction(45)),
         "An action cannot be moved into itself"},
        {"an if into its own else list", ScrTwinAction(42),
         ScrSpec(QStringLiteral("actions"), QStringLiteral("position"), QStringLiteral("end"), ScrListOf(42, "elseactions")),
         "An action cannot be moved into itself"},
        {"a group, among others, into its own list", QVariantList{ScrTwinAction(44), ScrTwinAction(45)},
         ScrSpec(QStringLiteral("actions"), QStringLiteral("position"), QStringLiteral("end"), ScrTwinAction(45)),
         "An action cannot be moved into itself"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        commits.clear();
        const ScrAnswer answer = Call(QStringLiteral("Move"), ScrDirect(c.direct, {{QStringLiteral("ToLocation"), c.to}}));
        EXPECT_NE(answer.number, 0);
        EXPECT_EQ(answer.text, QString::fromUtf8(c.text));
        EXPECT_TRUE(commits.empty());
        EXPECT_EQ(MMacroSerializedObject::FindMacroByUID(kScrTwinBUID)->GetActionList()->Count(), 5) << "nothing left the macro";
    }
    EXPECT_EQ(ScrTextsOf(ScrGroupList()), (QStringList{"a", "b", "c"}));
    // The end of a list of three is index 3; index 4 there is out of range.
    const QVASObjectPtr group = ScrSpecObject(ScrTwinAction(45));
    ASSERT_NE(group, nullptr);
    QVScriptCommand command(QStringLiteral("Move"), {});
    QVASSpecifier::Location location;
    location.container = group;
    location.key = QStringLiteral("actions");
    location.insertionIndex = 3;
    const QVASUtilities::ActionDestination end = QVASUtilities::ParseActionDestination(location);
    EXPECT_NE(end.macro, nullptr);
    EXPECT_EQ(end.index, 3);
    EXPECT_FALSE(command.failed());
    location.insertionIndex = 4;
    const QVASUtilities::ActionDestination beyond = QVASUtilities::ParseActionDestination(location);
    EXPECT_EQ(beyond.macro, nullptr);
    EXPECT_EQ(beyond.index, -1);
    EXPECT_EQ(command.scriptErrorString(), QStringLiteral("Action index out of range"));
}

TEST_F(EditorScriptingTest, AnActionObjectsXMLStaysAsItWasWhenTheObjectWasMade)
{
    const std::shared_ptr<QVASMacro> hello = ScrHelloObject();
    ASSERT_NE(hello, nullptr);
    const QVASObjectPtr object = hello->valueWithUniqueID(QStringLiteral("actions"), QStringLiteral("504"));
    ASSERT_NE(object, nullptr);
    HBaseAction* action = HBaseAction::GetActionForActionUID(504);
    const QString before = action->GetActionXML();
    // Changed behind the object's back, before and after its XML is first read.
    action->SetActionName(QStringLiteral("Renamed once"));
    EXPECT_EQ(*object->valueForProperty(QStringLiteral("xml")), QVariant(before));
    action->SetActionName(QStringLiteral("Renamed twice"));
    EXPECT_EQ(*object->valueForProperty(QStringLiteral("xml")), QVariant(before));
    // An object made afresh has the action as it is now.
    QVASApplication::ClearCaches();
    EXPECT_EQ(Property(ScrActionSpec(kScrGlobalUID, kScrHelloUID, QStringLiteral("504")), QStringLiteral("xml")),
              QVariant(action->GetActionXML()));
    EXPECT_NE(action->GetActionXML(), before);
}
