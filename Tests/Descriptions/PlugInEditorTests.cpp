#include <gtest/gtest.h>

#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <sys/stat.h>
#include <unistd.h>

#include "Actions/Scripts/APlugIn.h"
#include "Descriptions/HBaseActionDescription.h"
#include "Platform/Platform.h"
#include "Platform/Workspace.h"
#include "TestSupport.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

// A namespace of its own: the unity build joins this folder's files.
namespace PlugInEditorTests
{
struct Parameter
{
    const char* label;
    const char* type;
    const char* defaultValue; // null: none
    const char* menu = nullptr;
};

QByteArray XMLText(const char* text)
{
    return QByteArray(text).replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
}

// The description as a plug-in's author writes it, in XML.
QByteArray Description(const char* name, const char* results, std::initializer_list<Parameter> parameters,
                       const char* extra = "")
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                     "<key>Name</key><string>" +
                     QByteArray(name) + "</string><key>Script</key><string>Action.sh</string>";
    if (results)
        xml += "<key>Results</key><string>" + QByteArray(results) + "</string>";
    xml += extra;
    if (parameters.size() > 0)
    {
        xml += "<key>Parameters</key><array>";
        for (const Parameter& parameter : parameters)
        {
            xml += "<dict><key>Label</key><string>" + XMLText(parameter.label) +
                   "</string><key>Type</key><string>" + XMLText(parameter.type) + "</string>";
            if (parameter.defaultValue)
                xml += "<key>Default</key><string>" + XMLText(parameter.defaultValue) + "</string>";
            if (parameter.menu)
                xml += "<key>Menu</key>" + QByteArray(parameter.menu);
            xml += "</dict>";
        }
        xml += "</array>";
    }
    return xml + "</dict></plist>\n";
}

void WriteFile(const QString& path, const QByteArray& contents)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(contents), contents.size());
}

// A plug-in folder `name` holding `description`, at `parent` (the plug-in folder by default).
QString MakePlugIn(const QString& name, const QByteArray& description, QString parent = QString())
{
    if (parent.isEmpty())
        parent = APlugIn::PlugInsFolder();
    const QString folder = QDir(parent).filePath(name);
    WriteFile(folder + QStringLiteral("/Quavrel Action.plist"), description);
    WriteFile(folder + QStringLiteral("/Action.sh"), "#!/bin/sh\necho \"$QVPARAM_Word\"\n");
    return folder;
}

// The editor's alerts while it lives, and the editor role they need.
class EditorAlerts
{
public:
    EditorAlerts() : mRole(Platform::GetProcessRole())
    {
        Platform::SetProcessRole(Platform::ProcessRole::Editor);
        XErrorHandler::SetEditorAlertHook([this](const QString&, const QString& text) { mTexts << text; });
    }
    ~EditorAlerts()
    {
        XErrorHandler::SetEditorAlertHook({});
        Platform::SetProcessRole(mRole);
    }
    // Waits for the alert, which reaches the main loop after the call that shows it.
    bool Saw(const QString& text)
    {
        return TestSupport::RunMainLoopUntil([&] { return mTexts.contains(text); });
    }
    const QStringList& Texts() const { return mTexts; }

private:
    Platform::ProcessRole mRole;
    QStringList mTexts;
};

TEST(PlugInEditor, ResultsDecideWhichDisplaysAreOffered)
{
    struct Case
    {
        const char* folder;
        const char* results;
        DisplayResultsKind defaultKind;
        std::vector<DisplayResultsKind> allowed;
        bool should;
    };
    const Case cases[] = {
        {"Results None", nullptr, kDisplayResultsNone, {kDisplayResultsNone}, false},
        {"Results Variable Window",
         "Variable|Window",
         kDisplayResultsVariable,
         {kDisplayResultsWindow, kDisplayResultsVariable},
         true},
        {"Results Clipboard", "Clipboard", kDisplayResultsClipboard, {kDisplayResultsClipboard}, true},
        // Names are found anywhere in the text, but only the first "|" part is the default.
        {"Results Substrings",
         "Window Variable",
         kDisplayResultsNone,
         {kDisplayResultsWindow, kDisplayResultsVariable},
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.folder);
        MakePlugIn(c.folder, Description(c.folder, c.results, {}));
        const APlugIn action{QString::fromLatin1(c.folder)};
        EXPECT_EQ(action.GetInformationDefaultDisplayKind(), c.defaultKind);
        EXPECT_EQ(action.GetDisplayKind(), c.defaultKind);
        for (int kind = 0; kind < kDisplayResultsKindCount; ++kind)
        {
            const bool listed =
                std::find(c.allowed.begin(), c.allowed.end(), DisplayResultsKind(kind)) != c.allowed.end();
            EXPECT_EQ(action.IsAllowedDisplayKind(DisplayResultsKind(kind)), listed)
                << kDisplayResultsKindNames[kind];
        }
        EXPECT_EQ(action.CountAllowedDisplayKind(), int(c.allowed.size()));
        EXPECT_EQ(action.ShouldDisplayKind(), c.should);
    }

    // With one kind allowed the pane is needed only while the result needs a place (a saved
    // kind may be one the description no longer offers); with two it always is.
    APlugIn single(QStringLiteral("Results Clipboard"));
    APlugIn none(QStringLiteral("Results None"));
    APlugIn two(QStringLiteral("Results Variable Window"));
    for (int kind = 0; kind < kDisplayResultsKindCount; ++kind)
    {
        SCOPED_TRACE(kDisplayResultsKindNames[kind]);
        const bool needsPlace = kind == kDisplayResultsVariable || kind == kDisplayResultsAppendVar ||
                                kind == kDisplayResultsClipboard || kind == kDisplayResultsFile;
        for (APlugIn* action : {&single, &none})
        {
            action->SetDisplayKind(DisplayResultsKind(kind));
            EXPECT_EQ(action->NeedDisplayKind(), needsPlace);
        }
        two.SetDisplayKind(DisplayResultsKind(kind));
        EXPECT_TRUE(two.NeedDisplayKind());
    }
}

TEST(PlugInEditor, TheSummaryBodyShowsTheVisibleParameters)
{
    MakePlugIn("Summary Params",
               Description("Summary Params", "Window|Variable",
                           {{"Lines", "Text", "one\ntwo"},
                            {"Markup", "String", "<b>"},
                            {"Secret", "Hidden", "key"},
                            {"Choice", "PopupMenu", "Left", "<string>Left|Right</string>"}}));
    const APlugIn action(QStringLiteral("Summary Params"));
    EXPECT_EQ(HBaseActionDescription::GetActionExtraHTML(action).toStdString(),
              "\n\n\t<ul class=\"VariableList\">\n\t\t\n"
              "<li>Lines: <div class=\"UserText\">one<br />two</div></li>\n\t\t\n"
              "<li>Markup: &#60;b&#62;</li>\n\t\t\n"
              "<li>Choice: Left</li>\n\t\t\n\t</ul>\n\n"
              "Display trimmed results and errors in a window.<br />\n");

    // Nothing shown and no choice of result: no body at all.
    MakePlugIn("Summary Empty", Description("Summary Empty", nullptr, {{"Secret", "Hidden", "key"}}));
    EXPECT_EQ(HBaseActionDescription::GetActionExtraHTML(APlugIn(QStringLiteral("Summary Empty"))),
              QString(""));
}

TEST(PlugInEditor, ParametersMenusAndHelp)
{
    MakePlugIn("Menus Help", Description("Menus Help", nullptr,
                                         {{"Word", "String", "hello"},
                                          {"Side", "PopupMenu", "Left", "<string>Left|Right</string>"},
                                          {"Count", "PopupMenu", "1", "<integer>3</integer>"}},
                                         "<key>HelpURL</key><string>https://example.com/help</string>"));
    MakePlugIn("Bad Help",
               Description("Bad Help", nullptr, {}, "<key>HelpURL</key><string>not a url</string>"));
    APlugIn action(QStringLiteral("Menus Help"));
    EXPECT_EQ(action.GetActionKey(), QStringLiteral("Menus Help"));
    EXPECT_EQ(action.GetParameterValue("Word"), QStringLiteral("hello"));
    EXPECT_EQ(action.GetParameterValue("Missing"), QString(""));
    EXPECT_EQ(action.GetParameterValue("1 not a name"), QString(""));
    const QVariantMap before = action.GetParameterValues();
    action.SetParameterValue("Word", "bye");
    EXPECT_EQ(action.GetParameterValue("Word"), QStringLiteral("bye"));
    EXPECT_EQ(before.value("Word"), QVariant(QStringLiteral("hello")))
        << "the values are replaced, not changed";

    EXPECT_EQ(action.GetInformationParameterEntryMenu(0), std::nullopt);
    EXPECT_EQ(action.GetInformationParameterEntryMenu(1),
              std::optional<QString>(QStringLiteral("Left|Right")));
    EXPECT_EQ(action.GetInformationParameterEntryMenu(2), std::nullopt) << "a menu that is no text";
    EXPECT_EQ(action.GetInformationParameterEntryMenu(9), std::nullopt);

    const auto& describer = HBaseActionDescription::For(action);
    EXPECT_EQ(describer.WikiName(action), QStringLiteral("Plug_In"));
    EXPECT_EQ(HBaseActionDescription::WikiURLOf(action), QStringLiteral("https://example.com/help"));
    const APlugIn badHelp(QStringLiteral("Bad Help"));
    EXPECT_EQ(HBaseActionDescription::WikiURLOf(badHelp),
              HBaseActionDescription::WikiURL(QStringLiteral("Plug_In")));
}

TEST(PlugInEditor, TheListHoldsFoldersWithALoadableDescription)
{
    MakePlugIn("Listed One", Description("Listed One", nullptr, {}));
    MakePlugIn("Listed Two", Description("Listed Two", "Window", {}));
    MakePlugIn("Broken Description", "not a property list");
    ASSERT_TRUE(QDir().mkpath(QDir(APlugIn::PlugInsFolder()).filePath("No Description")));
    WriteFile(QDir(APlugIn::PlugInsFolder()).filePath("A File"), "plain");
    // A file named like a plug-in is not one: only folders are listed.
    WriteFile(QDir(APlugIn::PlugInsFolder()).filePath("Quavrel Action.plist"),
              Description("Loose", nullptr, {}));
    const QStringList listed = APlugIn::ListPlugIns();
    EXPECT_TRUE(listed.contains("Listed One"));
    EXPECT_TRUE(listed.contains("Listed Two"));
    for (const char* left : {"Broken Description", "No Description", "A File", "Quavrel Action.plist"})
        EXPECT_FALSE(listed.contains(left)) << left;

    EXPECT_TRUE(APlugIn::UnzipLikelyContains(
        "Archive:  x.zip\n  Length  Name\n      12  Mine/Quavrel Action.plist\n"));
    EXPECT_FALSE(
        APlugIn::UnzipLikelyContains("Archive:  x.zip\n  Length  Name\n      12  Mine/Info.plist\n"));
}

TEST(PlugInEditor, ImportRefusesATakenNameAndLeavesBothFolders)
{
    EditorAlerts alerts;
    const QString installed = MakePlugIn("Taken Name", Description("Installed", nullptr, {}));
    const QString unpacked = MakePlugIn("Taken Name", Description("Unpacked", nullptr, {}),
                                        QDir::temp().filePath("unpacked-taken"));
    EXPECT_FALSE(APlugIn::ImportUnzipped(unpacked));
    EXPECT_TRUE(alerts.Saw("Imported action already exists"));
    EXPECT_TRUE(QFile::exists(installed + "/Quavrel Action.plist"));
    EXPECT_TRUE(QFile::exists(unpacked + "/Quavrel Action.plist"));
    QFile file(installed + "/Quavrel Action.plist");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("Installed"));
}

TEST(PlugInEditor, ImportOfAnInvalidPlugInLeavesNothing)
{
    EditorAlerts alerts;
    const QString unpacked =
        MakePlugIn("Invalid Import", "<plist><array/></plist>", QDir::temp().filePath("unpacked-invalid"));
    EXPECT_FALSE(APlugIn::ImportUnzipped(unpacked));
    EXPECT_TRUE(alerts.Saw("Imported action is invalid"));
    EXPECT_FALSE(QFileInfo::exists(QDir(APlugIn::PlugInsFolder()).filePath("Invalid Import")));
    EXPECT_FALSE(APlugIn::ListPlugIns().contains("Invalid Import"));
}

TEST(PlugInEditor, ImportRefusesWhatIsNoPlainFolderOfOurs)
{
    EditorAlerts alerts;
    const QString real = MakePlugIn("Linked Target", Description("Linked", nullptr, {}),
                                    QDir::temp().filePath("unpacked-real"));
    const QString link = QDir::temp().filePath("Linked Import");
    ASSERT_EQ(::symlink(QFile::encodeName(real).constData(), QFile::encodeName(link).constData()), 0);
    const QString hidden = MakePlugIn(".Hidden Import", Description("Hidden", nullptr, {}),
                                      QDir::temp().filePath("unpacked-hidden"));
    for (const QString& path : {link, hidden})
    {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(APlugIn::ImportUnzipped(path));
        EXPECT_FALSE(QFileInfo::exists(QDir(APlugIn::PlugInsFolder()).filePath(QFileInfo(path).fileName())));
    }
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return alerts.Texts().size() == 2; }));
    EXPECT_TRUE(QFileInfo::exists(real + "/Quavrel Action.plist"));
}

TEST(PlugInEditor, ASuccessfulImportIsAnnouncedAndListed)
{
    // From the temporary folder, and from another file system when the machine has one at hand
    // (the folder is then copied, its links as links, and removed).
    QStringList parents{QDir::temp().filePath("unpacked-good")};
    const QString shm = QStringLiteral("/dev/shm");
    if (QFileInfo(shm).isWritable() &&
        QStorageInfo(shm).device() != QStorageInfo(APlugIn::PlugInsFolder()).device())
        parents << QDir(shm).filePath(QStringLiteral("quavrel-plugin-%1").arg(::getpid()));
    int index = 0;
    for (const QString& parent : parents)
    {
        SCOPED_TRACE(parent.toStdString());
        const QString name = QStringLiteral("Good Import %1").arg(++index);
        const QString unpacked =
            MakePlugIn(name, Description("Good", "Window", {{"Word", "String", "hi"}}), parent);
        ASSERT_EQ(::symlink("Action.sh", QFile::encodeName(unpacked + "/Link.sh").constData()), 0);
        int posts = 0;
        XNotificationCenter::AddApplicationInternalObserver(
            &posts, [&](const XNotification&) { ++posts; }, APlugIn::kReloadThirdPartyActionsNotification);
        EXPECT_TRUE(APlugIn::ImportUnzipped(unpacked));
        XNotificationCenter::RemoveApplicationInternalObserver(&posts);
        EXPECT_EQ(posts, 1);
        EXPECT_FALSE(QFileInfo::exists(unpacked));
        const QString placed = QDir(APlugIn::PlugInsFolder()).filePath(name);
        EXPECT_TRUE(QFileInfo(placed + "/Link.sh").isSymLink());
        EXPECT_TRUE(APlugIn::ListPlugIns().contains(name));
        const APlugIn action(name);
        EXPECT_EQ(action.GetParameterValue("Word"), QStringLiteral("hi"));
        QDir(parent).removeRecursively();
    }
}
TEST(PlugInEditor, APaneOpensOnlyWhenThereIsSomethingToEdit)
{
    struct Case
    {
        const char* folder;
        const char* results;
        std::initializer_list<Parameter> parameters;
        std::optional<DisplayResultsKind> kind; // none: the description's default
        const char* pane;
    };
    const Case cases[] = {
        {"Pane Hidden Only", nullptr, {{"Secret", "Hidden", "x"}}, std::nullopt, "ActionViewListItemController"},
        {"Pane Hidden And Two Results", "Variable|Window", {{"Secret", "Hidden", "x"}}, std::nullopt, "APlugInEditor"},
        {"Pane One String", nullptr, {{"Word", "String", "x"}}, std::nullopt, "APlugInEditor"},
        // A type this version does not know may still want editing.
        {"Pane Unknown Type", nullptr, {{"Word", "Slider", "x"}}, std::nullopt, "APlugInEditor"},
        {"Pane Clipboard Result", "Clipboard", {}, std::nullopt, "APlugInEditor"},
        {"Pane Clipboard Result Shown", "Clipboard", {}, kDisplayResultsWindow, "ActionViewListItemController"},
        {"Pane Nothing", nullptr, {}, std::nullopt, "ActionViewListItemController"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.folder);
        MakePlugIn(c.folder, Description(c.folder, c.results, c.parameters));
        APlugIn action{QString::fromLatin1(c.folder)};
        if (c.kind)
            action.SetDisplayKind(*c.kind);
        EXPECT_EQ(HBaseActionDescription::For(action).ControllerClassName(action).toStdString(), c.pane);
    }
}
} // namespace PlugInEditorTests
