// Filter and Apply Text Factory: the filter table, the older filter forms, styled and plain
// results, and the text factory's exchange file on a system without AppleScript.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFileInfo>

#include "Actions/Scripts/QVAppleScript.h"
#include "Actions/Text/AApplyTextFactory.h"
#include "Actions/Text/AFilter.h"
#include "Actions/Variables/VariableActionFixture.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"
#include "Utility/Files/FileReference.h"

namespace
{
QVTextAttributes Bold()
{
    QVTextAttributes bold;
    bold.bold = true;
    return bold;
}

void PutStyledOnClipboard(const QString& text)
{
    XClipboardHistory::PlaceInClipboard(XClipboardDataSet::MakeShared(QVStyledText(text, Bold())), false);
}

std::optional<QVStyledText> Clipboard()
{
    return XClipboardHistory::Get(0)->AttributedString(false);
}

int Mode(const QString& path)
{
    struct stat info{};
    return ::stat(path.toLocal8Bit().constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}
} // namespace

TEST(FilterLoading, EveryFilterNameAndTheDefaultsOfEachForm)
{
    ASSERT_EQ(FilterText::kCount, 68);
    for (int i = 0; i < FilterText::kCount; ++i)
    {
        const QString name = QString::fromLatin1(kAFilterTextNames[i]);
        SCOPED_TRACE(name.toStdString());
        const QVariantMap saved =
            Load({{"MacroActionType", "Filter"}, {"Action", name}})->CopyToPropertyList(false);
        EXPECT_EQ(saved.value("Action"), name);
    }
    const struct
    {
        QVariantMap stored;
        QVariantMap expected;
    } cases[] = {
        // Without "Action", or with one not in the table.
        {{{"MacroActionType", "Filter"}}, {{"MacroActionType", "Filter"}, {"Source", "Clipboard"}, {"Action", "Capitalize"}}},
        {{{"MacroActionType", "Filter"}, {"Action", "capitalize"}},
         {{"MacroActionType", "Filter"}, {"Source", "Clipboard"}, {"Action", "Capitalize"}}},
        {{{"MacroActionType", "FilterClipboard"}},
         {{"MacroActionType", "Filter"}, {"Source", "Clipboard"}, {"Action", "RemoveStyles"}}},
        {{{"MacroActionType", "FilterClipboard"}, {"TargetUseTriggerClipboard", true}, {"Action", "Reverse"}},
         {{"MacroActionType", "Filter"}, {"Source", "TriggerClipboard"}, {"Action", "Reverse"}}},
        {{{"MacroActionType", "FilterVariable"}, {"ActionColor", "Orange"}},
         {{"MacroActionType", "Filter"},
          {"Source", "Variable"},
          {"Variable", "VarName"},
          {"Action", "Capitalize"},
          {"ActionColor", "Orange"}}},
        {{{"MacroActionType", "FilterVariable"}, {"Variable", "Old Filtered"}, {"Action", "Sort"}},
         {{"MacroActionType", "Filter"}, {"Source", "Variable"}, {"Variable", "Old Filtered"}, {"Action", "Sort"}}},
    };
    for (const auto& c : cases)
    {
        const QVariantMap saved = Load(c.stored)->CopyToPropertyList(false);
        EXPECT_TRUE(PlistEqual(saved, c.expected)) << DescribeDifference(c.expected, saved).toStdString();
    }
}

class FilterRun : public VariableActionFixture
{
};

TEST_F(FilterRun, StylesFollowTheFilterAndTheDestination)
{
    // Into the clipboard itself: Uppercase keeps the styles, RemoveStyles removes them.
    PutStyledOnClipboard("mixed Case");
    EXPECT_EQ(RunAction({{"MacroActionType", "Filter"}, {"Action", "Uppercase"}}), std::nullopt);
    std::optional<QVStyledText> text = Clipboard();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->String(), "MIXED CASE");
    EXPECT_TRUE(text->AttributesAt(0).bold);
    EXPECT_EQ(RunAction({{"MacroActionType", "FilterClipboard"}}), std::nullopt);
    text = Clipboard();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->String(), "MIXED CASE");
    EXPECT_FALSE(text->AttributesAt(0).bold);

    // Into a variable: plain text.
    PutStyledOnClipboard("two words");
    EXPECT_EQ(RunAction({{"MacroActionType", "Filter"},
                         {"Action", "WordCount"},
                         {"Destination", "Variable"},
                         {"DestinationVariable", "Counted"}}),
              std::nullopt);
    EXPECT_EQ(Get("Counted"), "2");

    // The older variable form filters its variable in place.
    Put("Old Filtered", "b\na\nc");
    EXPECT_EQ(RunAction({{"MacroActionType", "FilterVariable"}, {"Variable", "Old Filtered"}, {"Action", "Sort"}}),
              std::nullopt);
    EXPECT_EQ(Get("Old Filtered"), "a\nb\nc\n");
}

TEST_F(FilterRun, FailuresNameWhatCouldNotBeDone)
{
    EXPECT_EQ(RunAction({{"MacroActionType", "Filter"},
                         {"Source", "File"},
                         {"Path", TestSupport::TestRoot() + "/missing.txt"}}),
              QString("Filter action failed to get source"));
    Put("Filtered", "x");
    const std::optional<QString> failure = RunAction({{"MacroActionType", "Filter"},
                                                      {"Source", "Variable"},
                                                      {"Variable", "Filtered"},
                                                      {"Destination", "File"},
                                                      {"DestinationPath", "relative.txt"}});
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, "Filter action failed to set result with error Write File failed to get path “relative.txt”");
}

TEST_F(FilterRun, ApplyTextFactoryNeedsAnAbsoluteFactoryPath)
{
    for (const char* path : {"", "relative/Tidy.textfactory"})
    {
        SCOPED_TRACE(path);
        EXPECT_EQ(RunAction({{"MacroActionType", "ApplyTextFactory"}, {"Path", path}}),
                  QString("Apply Text Factory failed to get factory %1").arg(path));
    }
}

TEST_F(FilterRun, ApplyTextFactoryHandsBackPlainTextThroughAPrivateFile)
{
    // Without the editor the exchange file keeps the text as written, and that comes back plain.
    PutStyledOnClipboard("styled words");
    EXPECT_EQ(RunAction({{"MacroActionType", "ApplyTextFactory"}, {"Path", "/opt/factories/Tidy.textfactory"}}),
              std::nullopt);
    std::optional<QVStyledText> text = Clipboard();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->String(), "styled words");
    EXPECT_FALSE(text->AttributesAt(0).bold);
    EXPECT_FALSE(XClipboardHistory::Get(0)->GetFlavorData(QStringLiteral("public.rtf")));

    // Two at once use two files, in a folder only this user can open.
    PutStyledOnClipboard("second run");
    AApplyTextFactory first;
    AApplyTextFactory second;
    first.SetFactory("~/Tidy.textfactory");
    second.SetFactory("~/Tidy.textfactory");
    first.DoAction();
    second.DoAction();
    const std::optional<QString> firstPath = first.ExchangePathForTesting();
    const std::optional<QString> secondPath = second.ExchangePathForTesting();
    ASSERT_TRUE(firstPath && secondPath);
    EXPECT_NE(*firstPath, *secondPath);
    EXPECT_TRUE(QFileInfo(*firstPath).fileName().startsWith("Quavrel-Clipboard-"));
    EXPECT_TRUE(firstPath->endsWith(".txt"));
    EXPECT_EQ(Mode(*firstPath), 0600);
    EXPECT_EQ(Mode(QFileInfo(*firstPath).absolutePath()), 0700);
    EXPECT_EQ(TestSupport::ReadFile(*firstPath), "second run");

    // Cancelled while the script runs: the file goes, the other run's stays, the clipboard stays.
    first.ActionAborted();
    EXPECT_FALSE(QFileInfo::exists(*firstPath));
    EXPECT_TRUE(QFileInfo::exists(*secondPath));
    EXPECT_TRUE(first.IsActionCompleted());
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return second.IsActionCompleted(); }, 5));
    EXPECT_FALSE(QFileInfo::exists(*secondPath));
    text = Clipboard();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->String(), "second run");
    EXPECT_FALSE(text->AttributesAt(0).bold);
}

TEST(ApplyTextFactoryLoading, TheOlderFileAliasIsTakenAsAPathThatIsNotExpandedAgain)
{
    // A factory whose name holds "%": read back from the alias it must still name that file.
    const QString factory = TestSupport::TestRoot() + "/100% Tidy.textfactory";
    ASSERT_TRUE(TestSupport::WriteFile(factory, "factory"));
    const QVariantMap saved =
        Load({{"MacroActionType", "ApplyTextFactory"}, {"NewFile", factory}})->CopyToPropertyList(false);
    EXPECT_EQ(saved.value("Path").toString(), QString(factory).replace("%", "%%"));
    EXPECT_FALSE(saved.contains("NewFile"));
    EXPECT_EQ(FileReference::PathToActualPath(saved.value("Path").toString()), factory);
    // "Path" wins, even empty.
    EXPECT_EQ(Load({{"MacroActionType", "ApplyTextFactory"}, {"NewFile", factory}, {"Path", ""}})
                  ->CopyToPropertyList(false)
                  .value("Path"),
              QString(""));
}

TEST(ApplyTextFactoryScript, PathsEnterTheScriptOnlyAsQuotedLiterals)
{
    // A factory path that tries to end the literal and add a command stays one literal.
    const QString script = QVAppleScript::sourceWithParam1(
        "tell application \"BBEdit\" to apply text factory POSIX file %@ to POSIX file %@ saving yes",
        QStringLiteral("/f/a\" & (do shell script \"rm x\") & \"\\.textfactory"), QStringLiteral("/tmp/%@.txt"));
    EXPECT_EQ(script, "tell application \"BBEdit\" to apply text factory POSIX file "
                      "\"/f/a\\\" & (do shell script \\\"rm x\\\") & \\\"\\\\.textfactory\" to POSIX file "
                      "\"/tmp/%@.txt\" saving yes");
    EXPECT_EQ(QVAppleScript::sourceWithParam1("x %@", std::nullopt), "x %@");
}
