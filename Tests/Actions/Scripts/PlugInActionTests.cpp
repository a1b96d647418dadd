// Plug-in actions on folders written by an independent tool (the fixture's generator uses
// Python's plistlib): the description's parameters and how each kind reaches the script, stored
// values brought up to the description's defaults, file names that could leave the folder, the
// execute bit, time-outs, tool tips and icons; and reading actions from property-list text.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include "Actions/Framework/ActionPlists.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Scripts/APlugIn.h"
#include "Actions/Sources/TempScriptHolder.h"
#include "Defines/QVVariables.h"
#include "LogTestSupport.h"
#include "MFramework/XIcon.h"
#include "TestSupport.h"
#include "XCAF/XErrorHandler.h"

namespace PlugInActionTests
{
// Copies the fixture's plug-in folders into the user's plug-ins folder, scripts without the
// execute bit.
void InstallPlugIns()
{
    const QString source = TestSupport::Fixture(QStringLiteral("Actions/PlugIns"));
    const QDir target(APlugIn::PlugInsFolder());
    QDirIterator files(source, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
    {
        const QString path = files.next();
        const QString relative = QDir(source).relativeFilePath(path);
        if (!relative.contains(QLatin1Char('/')))
            continue; // the generator itself
        const QString copy = target.filePath(relative);
        QDir().mkpath(QFileInfo(copy).path());
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(path, copy)) << copy.toStdString();
        ASSERT_EQ(::chmod(QFile::encodeName(copy).constData(), 0644), 0);
    }
    APlugIn::ClearCache();
}

std::unique_ptr<APlugIn> Load(const QString& folder, const QVariantMap& parameters = {}, QVariantMap more = {})
{
    more.insert(QStringLiteral("MacroActionType"), QStringLiteral("PlugIn"));
    more.insert(QStringLiteral("PlugInFolderName"), folder);
    more.insert(QStringLiteral("PlugInParameters"), parameters);
    auto action = HBaseAction::CreateFromPropertyList(more);
    return std::unique_ptr<APlugIn>(dynamic_cast<APlugIn*>(action.release()));
}

class PlugInActionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVVariables::Start();
        InstallPlugIns();
    }
    void TearDown() override
    {
        APlugIn::ClearCache();
        QVVariables::Finish();
    }
};

TEST_F(PlugInActionTest, EachParameterKindReachesTheScriptAsItsDescriptionSays)
{
    bool stored = false;
    QVVariables::Set(QVVariables::kNullInstance, QStringLiteral("Needle"), QStringLiteral("hay"),
                     QVVariables::kFromEngineUnitTest, [&](bool ok) { stored = ok; });
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return stored; }, 10));
    ScopedLogPreferences logging({});
    bool secretStored = false;
    QVVariables::Set(QVVariables::kNullInstance, QStringLiteral("Vault PW"), QStringLiteral("s3cret"),
                     QVVariables::kFromEngineUnitTest, [&](bool ok) { secretStored = ok; });
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return secretStored; }, 10));
    const auto action = Load(QStringLiteral("Echo Parameters"), {{"Search Text", "%Variable%Needle%"},
                                                                  {"Plain", ""},
                                                                  {"Sum", "2+3*4"},
                                                                  {"Mode", "%Variable%Vault PW%"},
                                                                  {"Hidden Value", "stored long ago"},
                                                                  {"Gone", "x"},
                                                                  {"Stray", "kept"}});
    ASSERT_TRUE(action);
    // A pop-up menu's value goes as it is; tokens are expanded only where the kind says so.
    const QVariantMap expected{{"Search Text", "hay"},  {"Plain", ""},           {"Sum", "14"},
                               {"Mode", "%Variable%Vault PW%"}, {"Hidden Value", "hidden v2"}, {"Count", ""}};
    EXPECT_EQ(action->GetExecutionParameters(), std::optional<QVariantMap>(expected));
    // A password variable never reaches the script through a token.
    const auto secret = Load(QStringLiteral("Echo Parameters"), {{"Search Text", "%Variable%Vault PW%"}});
    EXPECT_FALSE(secret->GetExecutionParameters().value_or(QVariantMap()).value("Search Text").toString().contains(u"s3cret"));
    // Defaults fill values never given; a hidden one always takes the description's.
    const QVariantMap values = action->GetParameterValues();
    EXPECT_EQ(Load(QStringLiteral("Echo Parameters"))->GetParameterValues().value("Mode"), QVariant(QStringLiteral("fast")));
    EXPECT_EQ(values.value("Plain"), QVariant(QString()));
    EXPECT_EQ(values.value("Hidden Value"), QVariant(QStringLiteral("hidden v2")));
    EXPECT_EQ(values.value("Stray"), QVariant(QStringLiteral("kept")));

    // Every entry with a problem was named in the log, once per reading of the description.
    const QStringList log = ScopedLogPreferences::Lines();
    for (const char* text : {"Invalid Parameter Entry 5 of parameters", "Invalid Parameter Entry 6 Label Format 1bad",
                             "Invalid Parameter Entry 7 Type Colour", "Invalid Parameter Entry 8 Default 5"})
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const QString& line) { return line.contains(QLatin1String(text)); }))
            << text;

    // Without stored values there is nothing to export; loading fills in the defaults first.
    EXPECT_EQ(Load(QStringLiteral("Echo Parameters"))->GetExecutionParameters().value_or(QVariantMap()).value("Mode"),
              QVariant(QStringLiteral("fast")));
    APlugIn bare;
    bare.SetFolderName(QStringLiteral("Echo Parameters"));
    EXPECT_FALSE(bare.GetExecutionParameters());
}

TEST_F(PlugInActionTest, DescriptionSettingsAndFolderSafety)
{
    const auto echo = Load(QStringLiteral("Echo Parameters"));
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->GetScriptTypeName(), QStringLiteral("Echo Parameters"));
    EXPECT_EQ(echo->GetActionDescriptionString(), QStringLiteral("Echo the parameters"));
    EXPECT_FALSE(echo->HasTimeOut()) << "Timeout 0: no time-out";
    EXPECT_EQ(echo->GetToolTip(), QStringLiteral("Author: Test Author\rHelp: Prints its parameters.\rOne per field."));
    EXPECT_NE(echo->GetActionXIcon(), HBaseAction::GetActionTypeXIcon(HActionType::PlugIn));
    ASSERT_TRUE(echo->GetActionXIcon().GetImageForDisplay());
    EXPECT_EQ(echo->GetActionXIcon().GetImageForDisplay()->PointSize(), QSizeF(32, 32));

    const auto nameless = Load(QStringLiteral("Nameless"));
    ASSERT_TRUE(nameless);
    EXPECT_EQ(nameless->GetScriptTypeName(), QStringLiteral("Nameless"));
    EXPECT_TRUE(nameless->HasTimeOut());
    EXPECT_EQ(nameless->DefaultTimeOutPeriod(), 12);
    EXPECT_EQ(nameless->GetToolTip(), QStringLiteral("URL: https://example.invalid/plug"));
    EXPECT_EQ(nameless->GetActionXIcon(), HBaseAction::GetActionTypeXIcon(HActionType::PlugIn));

    // Folder names are one path component; script names match the file-name pattern.
    for (const char* folder : {"../Quavrel Actions/Echo Parameters", "Echo Parameters/..", "..", ".", ""})
    {
        SCOPED_TRACE(folder);
        EXPECT_FALSE(APlugIn::InformationForFolderName(QString::fromUtf8(folder)));
        const auto refused = Load(QString::fromUtf8(folder), {{"Plain", "x"}});
        ASSERT_TRUE(refused) << "the action still loads";
        EXPECT_FALSE(refused->GetTempScriptHolder());
        EXPECT_EQ(refused->DefaultTimeOutPeriod(), 356400);
    }
    EXPECT_FALSE(Load(QStringLiteral("Slash Script"))->GetTempScriptHolder());

    // PlugInParameters is required.
    APlugIn action;
    EXPECT_THROW(action.InitializeFromDictionary({{"PlugInFolderName", "Echo Parameters"}}), XException);
    EXPECT_THROW(action.InitializeFromDictionary({{"PlugInFolderName", "Echo Parameters"}, {"PlugInParameters", "x"}}),
                 XException);

    // A script is run through the shell as its $0; an AppleScript has no runner here.
    const auto holder = echo->GetTempScriptHolder();
    ASSERT_TRUE(holder && holder->Path() && holder->ShellCommand());
    EXPECT_EQ(*holder->ShellCommand(), QStringLiteral("exec \"$0\""));
    EXPECT_FALSE(echo->UnavailableRunner());
    EXPECT_STREQ(Load(QStringLiteral("Apple Plug"))->UnavailableRunner(), "AppleScript");

    // Saving writes every key; a clone saves the same.
    QVariantMap saved;
    echo->SaveToDictionary(saved);
    EXPECT_EQ(saved.value("PlugInFolderName"), QVariant(QStringLiteral("Echo Parameters")));
    EXPECT_EQ(saved.value("TrimResultsNew"), QVariant(true));
    EXPECT_EQ(saved.value("IncludeStdErr"), QVariant(true));
    QVariantMap cloned;
    static_cast<const APlugIn&>(*echo->Clone()).SaveToDictionary(cloned);
    EXPECT_EQ(cloned, saved);
}

TEST_F(PlugInActionTest, TheExecuteBitIsAddedOnlyToTheUsersOwnRegularFile)
{
    const QString folder = QDir(APlugIn::PlugInsFolder()).filePath(QStringLiteral("Echo Parameters"));
    const QByteArray script = QFile::encodeName(folder + QStringLiteral("/echo_params.sh"));
    struct stat before{};
    ASSERT_EQ(::stat(script.constData(), &before), 0);
    ASSERT_EQ(before.st_mode & 0777, 0644u);
    ASSERT_TRUE(Load(QStringLiteral("Echo Parameters"))->GetTempScriptHolder());
    struct stat after{};
    ASSERT_EQ(::stat(script.constData(), &after), 0);
    EXPECT_EQ(after.st_mode & 0777, 0744u) << "owner read and execute added, the rest kept";

    // A link put in the script's place is not followed: its target keeps its mode.
    const QString target = QDir::home().filePath(QStringLiteral("elsewhere.sh"));
    QFile(target).open(QIODevice::WriteOnly);
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0600), 0);
    ASSERT_EQ(::unlink(script.constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), script.constData()), 0);
    Load(QStringLiteral("Echo Parameters"))->GetTempScriptHolder();
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &after), 0);
    EXPECT_EQ(after.st_mode & 0777, 0600u);
}

TEST_F(PlugInActionTest, DescriptionsAreKeptUntilTheCacheIsCleared)
{
    const QString description =
        QDir(APlugIn::PlugInsFolder()).filePath(QStringLiteral("Nameless/Quavrel Action.plist"));
    EXPECT_EQ(Load(QStringLiteral("Nameless"))->DefaultTimeOutPeriod(), 12);
    ASSERT_TRUE(PlistWriteFile(QVariantMap{{"Name", "Renamed"}, {"Timeout", 3}}, description, PlistFormat::XML));
    EXPECT_EQ(Load(QStringLiteral("Nameless"))->DefaultTimeOutPeriod(), 12);
    APlugIn::ClearCache();
    EXPECT_EQ(Load(QStringLiteral("Nameless"))->DefaultTimeOutPeriod(), 3);
    EXPECT_EQ(Load(QStringLiteral("Nameless"))->GetScriptTypeName(), QStringLiteral("Renamed"));

    // A folder that had no description is looked at again: a plug-in installed later is found.
    EXPECT_FALSE(APlugIn::InformationForFolderName(QStringLiteral("Later")));
    QDir(APlugIn::PlugInsFolder()).mkdir(QStringLiteral("Later"));
    ASSERT_TRUE(PlistWriteFile(QVariantMap{{"Name", "Later"}},
                               QDir(APlugIn::PlugInsFolder()).filePath(QStringLiteral("Later/Quavrel Action.plist")),
                               PlistFormat::XML));
    EXPECT_TRUE(APlugIn::InformationForFolderName(QStringLiteral("Later")));
}

TEST(ActionPlists, ReadingActionsFromText)
{
    const QString shell = QStringLiteral(
        "<dict><key>MacroActionType</key><string>ExecuteShellScript</string><key>Text</key><string>true</string></dict>");
    const struct
    {
        const char* label;
        QString text;
        std::optional<QString> error;
        qsizetype appended;
    } cases[] = {
        {"empty", QString(), QStringLiteral("a script must be specified"), 0},
        {"no property list", QStringLiteral("just words"), QStringLiteral("a script must be specified"), 0},
        {"one action", shell, std::nullopt, 1},
        {"empty array", QStringLiteral("<array/>"), std::nullopt, 0},
        {"array", QStringLiteral("<array>") + shell + shell + QStringLiteral("</array>"), std::nullopt, 2},
        {"array with a non-action", QStringLiteral("<array><string>x</string></array>"),
         QStringLiteral("incorrect action array XML"), 0},
        {"plug-in without parameters",
         QStringLiteral("<dict><key>MacroActionType</key><string>PlugIn</string></dict>"),
         QStringLiteral("incorrect action XML"), 0},
        {"no action dictionary", QStringLiteral("<dict><key>Nothing</key><string>x</string></dict>"),
         QStringLiteral("incorrect action XML"), 0},
        {"a string", QStringLiteral("<string>x</string>"), QStringLiteral("unknown action XML"), 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        HActionList actions;
        const QVResult<void> read = ActionPlists::GetStringActionPlist(c.text, actions);
        EXPECT_EQ((read ? QString() : read.error()).toStdString(), c.error.value_or(QString()).toStdString());
        EXPECT_EQ(bool(read), !c.error);
        EXPECT_EQ(actions.Count(), c.appended);
    }
}

} // namespace PlugInActionTests
