#include <gtest/gtest.h>

#include <set>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextDocument>

#include "Actions/Files/AFile.h"
#include "Actions/Files/AReadFile.h"
#include "Actions/Files/AWriteFile.h"
#include "Actions/Framework/HActionTypeInfo.h"
#include "Actions/Framework/HBaseAction.h"
#include "Actions/Scripts/AExecuteBaseScript.h"
#include "Actions/Scripts/AExecuteShortcut.h"
#include "Actions/Scripts/APlugIn.h"
#include "Actions/Web/AExecuteJavaScript.h"
#include "Actions/Web/AGetURL.h"
#include "Actions/Web/AOpenURL.h"
#include "Actions/Web/ASafariControl.h"
#include "Descriptions/HBaseActionDescription.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "SummaryCases.h"
#include "XCAF/XErrorHandler.h"

// A namespace of its own: the unity build joins this folder's files.
namespace FileScriptWebSummaryTests
{
using SummaryCases::CheckSummaries;
using SummaryCases::Load;
using SummaryCases::SummaryCase;
using SummaryCases::With;

const std::string kWarning = "<strong>Warning: This can be very destructive. Use caution.</strong><br />";

TEST(FileActionSummary, SavedSettingsGiveTheseBodies)
{
    const QVariantMap file{{"MacroActionType", "File"}, {"Source", "/tmp/in"}, {"Destination", "Backup"}};
    CheckSummaries({
        {"recursive delete warns", With(file, {{"Operation", "RecursiveDelete"}}), "",
         "\n \n " + kWarning + "\n"},
        {"delete does not", With(file, {{"Operation", "Delete"}}), "", "\n \n \n"},
        {"nor does trash", With(file, {{"Operation", "Trash"}}), "", "\n \n \n"},
        {"move names its destination", With(file, {{"Operation", "Move"}}), "", "\n To: Backup<br />\n \n"},
        {"duplicate takes none", With(file, {{"Operation", "Duplicate"}}), "", "\n \n \n"},
        {"create unique shows its variable",
         With(file, {{"Operation", "CreateUnique"}, {"OutputPath", "NewFile"}}), "",
         "\n To: NewFile<br />\n \n"},
        {"read file", {{"MacroActionType", "ReadFile"}, {"Source", "notes"}}, "", "\nFile: notes<br />\n"},
        {"get attribute",
         {{"MacroActionType", "GetFileAttribute"}, {"Path", "notes"}, {"Attribute", "FileSize"}},
         "",
         "\nFrom file: notes<br />\n"},
        {"set attribute",
         {{"MacroActionType", "SetFileAttribute"}, {"Path", "notes"}, {"Attribute", "ModificationDate"}},
         "",
         "\nFile: notes<br />\n"},
        {"open with the default application", {{"MacroActionType", "Open1File"}, {"Path", "notes"}}, "", ""},
    });
}

TEST(FileActionSummary, WriteFileShowsItsTextFileAndFormat)
{
    const QVariantMap write{{"MacroActionType", "WriteFile"},
                            {"Destination", "out"},
                            {"Source", "Clipboard"},
                            {"Format2", "PlainText"},
                            {"Encoding", "UTF8"}};
    CheckSummaries({
        {"clipboard, plain text: an empty first line and the encoding", write, "",
         "\n\nTo file: out<br />\nWith format Plain Text (UTF-8).<br />\n"},
        {"RTF has no encoding", With(write, {{"Format2", "RTF"}, {"Encoding", "Latin1"}}), "",
         "\n\nTo file: out<br />\nWith format RTF.<br />\n"},
        {"plain text names the chosen encoding", With(write, {{"Encoding", "UTF16"}}), "",
         "\n\nTo file: out<br />\nWith format Plain Text (UTF-16).<br />\n"},
        {"a typed text shows as a block", With(write, {{"Source", "Text"}, {"Text", "Hello"}}), "",
         "\n<div class=\"UserText\">Hello</div>\nTo file: out<br />\nWith format Plain Text (UTF-8).<br "
         "/>\n"},
        {"a variable source shows no text", With(write, {{"Source", "Variable"}, {"Text", "Hello"}}), "",
         "\n\nTo file: out<br />\nWith format Plain Text (UTF-8).<br />\n"},
    });
}

TEST(FileActionSummary, SplitPathListsWhatItCaptures)
{
    const std::string list = "\nCapturing:\n<ul class=\"VariableList\">\n";
    CheckSummaries({
        {"only an invalid extension name",
         {{"MacroActionType", "SplitPath"}, {"Extension", "1st"}},
         "",
         "Capturing Nothing"},
        {"a valid parent beside it lists both",
         {{"MacroActionType", "SplitPath"}, {"Parent", "Folder"}, {"Extension", "1st"}},
         "",
         list + "\t<li>Parent path to Folder</li>\n\t\n\t\n\t<li>Extension to 1st</li>\n</ul>\n\n"},
        {"abbreviating and every name",
         {{"MacroActionType", "SplitPath"},
          {"Parent", "Folder"},
          {"FileName", "Whole"},
          {"BaseName", "Base"},
          {"Extension", "Kind"},
          {"AbbreviateWithTilde", true}},
         "",
         list + "\t<li>Parent path to Folder (abbreviating with tilde)</li>\n\t<li>File name to Whole</li>\n"
                "\t<li>Base name to Base</li>\n\t<li>Extension to Kind</li>\n</ul>\n\n"},
    });
}

TEST(FileActionSummary, OpeningWithAChosenApplicationShowsIt)
{
    const auto action = Load({{"MacroActionType", "Open1File"},
                              {"Path", "notes"},
                              {"IsDefaultApplication", false},
                              {"Application", QVariantMap{{"BundleIdentifier", "org.example.editor"},
                                                          {"Name", "Example Editor"}}}});
    ASSERT_TRUE(action);
    const QString body = HBaseActionDescription::GetActionExtraHTML(*action);
    EXPECT_TRUE(body.startsWith("\n<span class=\"IconTitle\">With</span> \n<img src=")) << body.toStdString();
    EXPECT_TRUE(body.endsWith("<span class=\"IconTitle\">Example Editor</span>\n<br />\n"))
        << body.toStdString();
}

TEST(FileActionModel, CatalogueVariantsAndTheirQueries)
{
    const std::pair<FileOperationType, bool> operations[] = {
        {kFileOperationReveal, false},    {kFileOperationCreateUnique, false},
        {kFileOperationOnlyMove, true},   {kFileOperationOnlyRename, true},
        {kFileOperationMove, true},       {kFileOperationCopy, true},
        {kFileOperationDuplicate, false}, {kFileOperationTrash, false},
        {kFileOperationDelete, false},    {kFileOperationRecursiveDelete, false},
    };
    for (const auto& [operation, destination] : operations)
    {
        SCOPED_TRACE(kFileOperationTypeNames[operation]);
        const AFile action(operation);
        EXPECT_EQ(action.GetOperation(), operation);
        EXPECT_EQ(action.UseDestination(), destination);
        EXPECT_EQ(action.GetOutputPath(), QStringLiteral("VarName"));
        EXPECT_EQ(action.GetDestination(), QString(""));
    }
    for (const bool append : {true, false})
    {
        const AWriteFile action(append);
        EXPECT_EQ(action.GetSource(), append ? kWriteFileSourceText : kWriteFileSourceClipboard);
        EXPECT_EQ(action.GetAppend(), append);
        EXPECT_EQ(action.GetFormat(), kWriteFileFormatPlainText);
        EXPECT_EQ(action.GetEncoding(), kWriteFileEncodingUTF8);
        EXPECT_EQ(action.GetVariable(), QStringLiteral("VarName"));
    }
    const std::pair<WriteFileSourceType, bool> sources[] = {
        {kWriteFileSourceClipboard, false},
        {kWriteFileSourceTriggerClipboard, false},
        {kWriteFileSourceNamedClipboard, false},
        {kWriteFileSourceVariable, false},
        {kWriteFileSourceText, true},
        {kWriteFileSourceStyledText, true},
    };
    for (const auto& [source, processes] : sources)
    {
        AWriteFile action;
        action.SetSource(source);
        EXPECT_EQ(action.ProcessesText(), processes) << kWriteFileSourceTypeNames[source];
    }
}

TEST(FileActionModel, ChoosingANamedClipboardLooksItUpAgain)
{
    const QString uid = QStringLiteral("C0950000-0000-4000-8000-000000000001");
    const QString stale = QStringLiteral("C0950000-0000-4000-8000-0000000000F1");
    const QVariantMap readSettings{{"MacroActionType", "ReadFile"},
                                   {"Destination", "NamedClipboard"},
                                   {"Name", stale},
                                   {"RedundandDisplayName", "Read Into"}};
    const QVariantMap writeSettings{{"MacroActionType", "WriteFile"},
                                    {"Source", "NamedClipboard"},
                                    {"Format2", "PlainText"},
                                    {"Encoding", "UTF8"},
                                    {"Name", stale},
                                    {"RedundandDisplayName", "Read Into"}};
    auto readAction = Load(readSettings);
    auto writeAction = Load(writeSettings);
    ASSERT_TRUE(readAction && writeAction);
    auto& read = static_cast<AReadFile&>(*readAction);
    auto& write = static_cast<AWriteFile&>(*writeAction);
    // Loading brought the lost clipboard back under its old UID; the user then replaced it by a
    // new one of the same name.
    CSClipboardDomain::DeleteClipDataSetAt(
        CSClipboardDomain::GetClipDataSetIndex(CSClipboardDomain::GetClipDataSetByUID(stale)));
    CSClipboardDomain::InsertClipDataSet(CSClipboardDataSet::MakeShared(QStringLiteral("Read Into"), uid),
                                         QStringLiteral("Test"));
    read.SetDestination(kReadFileDestinationVariable);
    write.SetSource(kWriteFileSourceVariable);
    EXPECT_EQ(read.GetClipboardReference().GetClipboardUID(), stale);
    EXPECT_EQ(write.GetClipboardReference().GetClipboardUID(), stale);
    read.SetDestination(kReadFileDestinationNamedClipboard);
    write.SetSource(kWriteFileSourceNamedClipboard);
    EXPECT_EQ(read.GetClipboardReference().GetClipboardUID(), uid);
    EXPECT_EQ(write.GetClipboardReference().GetClipboardUID(), uid);
}

TEST(ScriptActionSummary, SavedSettingsGiveTheseTitlesAndBodies)
{
    const std::string windowResults = " Display trimmed results in a window.<br />\n";
    CheckSummaries({
        {"a shell script's text is a block, with no path line",
         {{"MacroActionType", "ExecuteShellScript"},
          {"UseText", true},
          {"Text", "echo one"},
          {"Path", "/bin/x"},
          {"TrimResultsNew", true}},
         "Execute Shell Script",
         "\n \n \n <div class=\"UserText\">echo&#32;one</div>\n" + windowResults},
        {"a shell script's file is a path line, with no text",
         {{"MacroActionType", "ExecuteShellScript"},
          {"UseText", false},
          {"Text", "echo one"},
          {"Path", "run"},
          {"TrimResultsNew", true}},
         "Execute Shell Script",
         "\n \n Path: run<br />\n \n" + windowResults},
        {"a shell script reading the clipboard says so",
         {{"MacroActionType", "ExecuteShellScript"},
          {"UseText", true},
          {"Text", "wc"},
          {"Source", "Clipboard"},
          {"TrimResultsNew", true}},
         "",
         "\n With input from the system clipboard.<br />\n \n <div class=\"UserText\">wc</div>\n" +
             windowResults},
        {"an AppleScript ignoring its result",
         {{"MacroActionType", "ExecuteAppleScript"}, {"UseText", true}, {"Text", "beep"}},
         "Execute AppleScript",
         "\n \n \n <div class=\"UserText\">beep</div>\n Ignore results.<br />\n"},
        {"a Swift script's results and errors to a variable",
         {{"MacroActionType", "ExecuteSwift"},
          {"UseText", true},
          {"Text", "print(1)"},
          {"DisplayKind", "Variable"},
          {"Variable", "Out"},
          {"TrimResultsNew", false},
          {"IncludeStdErr", true}},
         "Execute Swift Script",
         "\n \n \n <div class=\"UserText\">print&#40;1&#41;</div>\n Save results and errors to variable "
         "&#8220;Out&#8221;.<br />\n"},
        {"a shortcut",
         {{"MacroActionType", "ExecuteShortcut"}, {"Shortcut", "Daily"}},
         "",
         "\n \n Ignore results.<br />\n"},
        {"a shortcut opened for editing has no body",
         {{"MacroActionType", "ExecuteShortcut"}, {"Shortcut", "Daily"}, {"ExecuteOrEdit", "Edit"}},
         "",
         ""},
        {"a workflow's title never names the workflow",
         {{"MacroActionType", "ExecuteWorkflow"}, {"Path", "Tidy.workflow"}},
         "Execute Workflow",
         "\n Path: Tidy.workflow<br />\n"},
        {"a custom prompt's script has no input line",
         {{"MacroActionType", "ExecuteJavaScriptForCustomPrompt"}, {"UseText", true}, {"Text", "go()"}},
         "",
         "\n \n <div class=\"UserText\">go&#40;&#41;</div>\n Ignore results.<br />\n"},
    });
}

TEST(ScriptActionModel, NewScriptsReadNothingAndTheEditorMayPreviewIt)
{
    for (const bool force : {true, false})
    {
        SCOPED_TRACE(force ? "forced" : "kept");
        AExecuteShellScript script;
        script.InputSource().SetSourceType(ActionTextSourceType::kClipboard);
        AExecuteShortcut shortcut;
        shortcut.InputSource().SetSourceType(ActionTextSourceType::kClipboard);
        script.UpdateToDefaultValues(force);
        shortcut.UpdateToDefaultValues(force);
        const ActionTextSourceType expected =
            force ? ActionTextSourceType::kNothing : ActionTextSourceType::kClipboard;
        const ActionTextSource* inputs[] = {&script.InputSource(), &shortcut.InputSource()};
        for (const ActionTextSource* input : inputs)
        {
            EXPECT_EQ(input->GetSourceType(), expected);
            EXPECT_TRUE(input->GetAllowNothing());
        }
    }
    AExecuteShellScript script;
    script.UpdateToDefaultValues(true);
    EXPECT_EQ(script.InputSource().AvailableInEditor(), ActionTextEither::EditorAvailability::kAvailable);
    // A source that is no script's never previews "Nothing".
    EXPECT_EQ(ActionTextSource(ActionTextSourceType::kNothing).AvailableInEditor(),
              ActionTextEither::EditorAvailability::kNotAvailable);
}

TEST(WebActionSummary, SavedSettingsGiveTheseBodies)
{
    CheckSummaries({
        {"open with the default application",
         {{"MacroActionType", "OpenURL"}, {"URL", "https://example.com/"}},
         "",
         ""},
        {"get with a parameter",
         {{"MacroActionType", "GetURL"}, {"URL", "https://example.com/"}, {"Parameter", "abc"}},
         "",
         "\nWith parameter: abc<br />\nSave trimmed results to variable &#8220;VarName&#8221;.<br />\n"},
        {"get ignoring its result",
         {{"MacroActionType", "GetURL"}, {"URL", "https://example.com/"}, {"DisplayKind", "None"}},
         "",
         "\n\nIgnore results.<br />\n"},
        {"set a field to a text",
         {{"MacroActionType", "SetSafariFieldToText"}, {"Text", "Hello"}},
         "",
         "\n<div class=\"UserText\">Hello</div>\n"},
    });
    const auto background = Load({{"MacroActionType", "OpenURL"},
                                  {"URL", "https://example.com/"},
                                  {"IsDefaultApplication", false},
                                  {"OpenInBackground", true},
                                  {"Application", QVariantMap{{"BundleIdentifier", "org.example.browser"},
                                                              {"Name", "Example Browser"}}}});
    ASSERT_TRUE(background);
    const QString body = HBaseActionDescription::GetActionExtraHTML(*background);
    EXPECT_TRUE(body.startsWith("\n<span class=\"IconTitle\">With</span> ")) << body.toStdString();
    EXPECT_TRUE(body.endsWith("Example Browser</span>\n<br />\nIn the background.<br />\n"))
        << body.toStdString();
}

TEST(WebActionModel, URLChecksExpandTokensAndNameTheTrigger)
{
    struct Case
    {
        const char* text;
        bool remote;
        bool valid;
    };
    const Case cases[] = {
        {"https://example.com/page", false, true},
        {"https://example.com/%Calculate%1+1%", false, true},
        {"example.com", false, false},
        {"http://exa mple.com/", false, false},
        {"http://exa mple.com/", true, false},
        {"abcdefgh/ijklmnop?x=1", true, true},
        {"abcdefgh/ijklmnop", true, true},
        {"abcdefgh", true, false},
        {"short/ijklmnop?x=1", true, false},
        {"abcdefgh/ijklmnop?x=1", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + (c.remote ? " (remote)" : ""));
        AGetURL get;
        get.SetRemoteTrigger(c.remote);
        EXPECT_EQ(get.URLIsValid(c.text), c.valid);
        if (c.remote)
            continue;
        AOpenURL open;
        open.SetURL(c.text);
        EXPECT_EQ(open.URLIsValid(), c.valid);
    }
}

TEST(WebActionModel, BrowserActionsOfTheCatalogue)
{
    const std::pair<SafariCommand, const char*> commands[] = {
        {kSafariCommandNewWindow, ""},
        {kSafariCommandNewTab, ""},
        {kSafariCommandNextTab, ""},
        {kSafariCommandPreviousTab, ""},
        {kSafariCommandSelectTab, "1"},
        {kSafariCommandSetTitle, "My Title"},
        {kSafariCommandWaitForComplete, "3"},
        {kSafariCommandSetDocumentURL, "https://www.example.com/"},
        {kSafariCommandClickLink, "About"},
        {kSafariCommandSubmitForm, "document.forms[0]"},
        {kSafariCommandResetForm, "document.forms[0]"},
        {kSafariCommandFocusField, "document.forms[0][0]"},
        {kSafariCommandSelectField, "document.forms[0][0]"},
    };
    for (WebBrowserInterface* browser : {WebBrowserInterface::Safari(), WebBrowserInterface::GoogleChrome()})
        for (const auto& [command, argument] : commands)
        {
            const ASafariControl action(browser, command);
            EXPECT_EQ(action.GetCommand(), command);
            EXPECT_EQ(action.GetArgument().toStdString(), argument);
            EXPECT_EQ(action.GetWebBrowserInterface(), browser);
        }
    const AExecuteJavaScript script(WebBrowserInterface::GoogleChrome());
    EXPECT_EQ(script.GetWebBrowserInterface(), WebBrowserInterface::GoogleChrome());
    EXPECT_EQ(script.GetDisplayKind(), kDisplayResultsNone);
    EXPECT_EQ(HBaseActionDescription::GetActionHTMLDescriptionString(script),
              QStringLiteral("Execute %1 JavaScript").arg(WebBrowserInterface::GoogleChrome()->GetName()));
}

struct FamilyType
{
    HActionType type;
    const char* family;
};
const FamilyType kFamilyTypes[] = {
#define QV_ACTION_TYPE(Name, Class, Reports, Kind, TitleKey, Icon, Badge, CanFail, Stops, TimeOut, Binding,  \
                       Family)                                                                               \
    {HActionType::Name, #Family},
#include "Actions/Framework/HActionTypes.def"
#undef QV_ACTION_TYPE
};

// Every type of the three families as a new action, and every variant the catalogue offers, has
// a whole summary: a title, its type's class, no template left, text a rich-text view reads.
TEST(FileScriptWebSummary, SweepOverTheFamiliesAndTheirCatalogueVariants)
{
    QFile description(QDir(APlugIn::PlugInsFolder()).filePath("Sweep Plug In/Quavrel Action.plist"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(description).path()));
    ASSERT_TRUE(description.open(QIODevice::WriteOnly));
    description.write("<plist version=\"1.0\"><dict><key>Name</key><string>Sweep</string><key>Results</key>"
                      "<string>Window|Variable</string><key>Parameters</key><array><dict><key>Label</key>"
                      "<string>Word</string><key>Type</key><string>TokenText</string><key>Default</key>"
                      "<string>two\nlines</string></dict></array></dict></plist>");
    description.close();

    std::vector<std::unique_ptr<HBaseAction>> actions;
    const std::set<std::string> families = {"Files", "Scripts", "Web"};
    for (const FamilyType& row : kFamilyTypes)
        if (families.count(row.family))
            actions.push_back(HBaseAction::CreateActionOfType(row.type));
    for (int operation = kFileOperationReveal; operation <= kFileOperationDelete; ++operation)
        actions.push_back(std::make_unique<AFile>(FileOperationType(operation)));
    actions.push_back(std::make_unique<AWriteFile>(true));
    actions.push_back(std::make_unique<AWriteFile>(false));
    for (WebBrowserInterface* browser : {WebBrowserInterface::Safari(), WebBrowserInterface::GoogleChrome()})
    {
        for (int command = kSafariCommandNewWindow; command <= kSafariCommandSelectField; ++command)
            actions.push_back(std::make_unique<ASafariControl>(browser, SafariCommand(command)));
        actions.push_back(std::make_unique<AExecuteJavaScript>(browser));
    }
    actions.push_back(std::make_unique<APlugIn>(QStringLiteral("Sweep Plug In")));
    ASSERT_GT(actions.size(), 50u);

    static const QRegularExpression rawKey(
        QStringLiteral("\\b((hk|qv|a)[A-Z][A-Za-z]+(Title|Format|_HTMLFormat|HTML)|WriteFile(Format|Encoding)"
                       "[A-Za-z0-9]+)\\b"));
    for (const auto& action : actions)
    {
        ASSERT_TRUE(action);
        SCOPED_TRACE(HActionTypeName(action->GetActionType()).toStdString());
        action->UpdateToDefaultValues(true);
        const QString title = HBaseActionDescription::GetActionHTMLDescriptionString(*action);
        EXPECT_FALSE(title.trimmed().isEmpty());
        const QString html = HBaseActionDescription::ActionDisplayHTML(*action);
        EXPECT_TRUE(
            html.contains(QStringLiteral("class=\"Action%1\"").arg(HActionTypeName(action->GetActionType()))))
            << html.toStdString();
        EXPECT_FALSE(html.contains("{{") || html.contains("{%") || html.contains("%}")) << html.toStdString();
        EXPECT_FALSE(html.contains("Exception happeneded")) << html.toStdString();
        QTextDocument document;
        document.setHtml(html);
        const QString plain = document.toPlainText();
        EXPECT_TRUE(plain.contains(title.simplified())) << plain.toStdString();
        EXPECT_FALSE(rawKey.match(plain).hasMatch()) << plain.toStdString();
    }
}
} // namespace FileScriptWebSummaryTests
