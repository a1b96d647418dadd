#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "Actions/Sources/ActionTextDestination.h"
#include "Actions/Sources/ActionTextSource.h"
#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "MFramework/ClipboardTarget.h"
#include "MFramework/XClipboardHistory.h"
#include "OutsidePrograms.h"
#include "Platform/EngineEnvironment.h"
#include "Platform/Folders.h"
#include "Support/TestSupport.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "Utility/Text/QVBasicStringExtension.h"

using TestSupport::OutsideProgram;

using Kind = ActionTextSourceType;

namespace
{

QString Write(const QString& name, const QByteArray& bytes)
{
    const QString path = TestSupport::TestRoot() + "/" + name;
    EXPECT_TRUE(TestSupport::WriteFile(path, bytes));
    return path;
}

} // namespace

TEST(TextSourceKeys, SaveAndLoadByRole)
{
    const struct
    {
        Kind kind;
        QVariantMap plain, prefixed, destination;
    } cases[] = {
        {Kind::kVariable,
         {{"Source", "Variable"}, {"Variable", "Name"}},
         {{"Source", "Variable"}, {"SourceVariable", "Name"}},
         {{"Destination", "Variable"}, {"DestinationVariable", "Name"}}},
        {Kind::kCalculation,
         {{"Source", "Calculation"}, {"Calculation", "Name"}},
         {{"Source", "Calculation"}, {"SourceCalculation", "Name"}},
         {{"Destination", "Calculation"}, {"DestinationCalculation", "Name"}}},
        {Kind::kEnvironmentVariable,
         {{"Source", "EnvironmentVariable"}, {"EnvironmentVariable", "Name"}},
         {{"Source", "EnvironmentVariable"}, {"SourceEnvironmentVariable", "Name"}},
         {{"Destination", "EnvironmentVariable"}, {"DestinationEnvironmentVariable", "Name"}}},
        {Kind::kFile,
         {{"Source", "File"}, {"Path", "Name"}},
         {{"Source", "File"}, {"SourcePath", "Name"}},
         {{"Destination", "File"}, {"DestinationPath", "Name"}}},
        {Kind::kTriggerClipboard,
         {{"Source", "TriggerClipboard"}},
         {{"Source", "TriggerClipboard"}},
         {{"Destination", "TriggerClipboard"}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(kActionTextSourceTypes.Name(c.kind));
        ActionTextSource source(c.kind);
        ActionTextDestination destination(c.kind);
        for (ActionTextEither* either :
             {static_cast<ActionTextEither*>(&source), static_cast<ActionTextEither*>(&destination)})
        {
            either->SetVariable("Name");
            either->SetCalculation("Name");
            either->SetEnvironmentVariable("Name");
            either->SetPath("Name");
        }
        QVariantMap plain, prefixed, asDestination;
        source.SaveToDictionary(plain, false);
        source.SaveToDictionary(prefixed, true);
        destination.SaveToDictionary(asDestination, false);
        EXPECT_EQ(plain, c.plain);
        EXPECT_EQ(prefixed, c.prefixed);
        EXPECT_EQ(asDestination, c.destination);

        ActionTextSource loaded(Kind::kNothing);
        loaded.InitializeFromDictionary(c.prefixed, true);
        EXPECT_EQ(loaded.CompareWithSame(source), 0);
        ActionTextDestination loadedDestination;
        loadedDestination.InitializeFromDictionary(c.destination, false);
        EXPECT_EQ(loadedDestination.CompareWithSame(destination), 0);
    }

    ActionTextSource text(Kind::kText);
    text.SetText("a %Variable%x%", kNothing);
    QVariantMap saved;
    text.SaveToDictionary(saved, false);
    ActionTextSource textBack(Kind::kNothing);
    textBack.InitializeFromDictionary(saved, false);
    EXPECT_EQ(textBack.GetText(), "a %Variable%x%");
    EXPECT_EQ(textBack.GetProcessingMode(), kNothing);
}

TEST(TextSourceKeys, KindRules)
{
    // Wrong case keeps the kind; a destination without a kind writes into the source.
    ActionTextSource source(Kind::kClipboard);
    source.InitializeFromDictionary({{"Source", "text"}, {"Text", "x"}}, false);
    EXPECT_EQ(source.GetSourceType(), Kind::kClipboard);
    EXPECT_FALSE(ActionTextEither::DictionaryHasSource({{"Source", "text"}}));
    EXPECT_TRUE(ActionTextEither::DictionaryHasSource({{"Source", "Nothing"}}));

    ActionTextDestination destination(Kind::kVariable);
    destination.InitializeFromDictionary({}, false);
    EXPECT_EQ(destination.GetSourceType(), Kind::kSource);
    QVariantMap saved;
    destination.SaveToDictionary(saved, false);
    EXPECT_TRUE(saved.isEmpty());

    // Missing or mistyped fields read as their defaults; the other kinds' fields are kept.
    ActionTextSource variable(Kind::kVariable);
    variable.SetPath("/kept");
    variable.InitializeFromDictionary({{"Source", "Variable"}, {"Variable", 5}}, false);
    EXPECT_EQ(variable.GetVariableName(), "VarName");
    EXPECT_EQ(variable.GetPath(), "/kept");
    variable.SetVariable(QString()); // a null name is refused, the one there stays
    EXPECT_EQ(variable.GetVariableName(), "VarName");

    // A copy keeps the texts it was made with when either side changes later.
    ActionTextSource copy(variable);
    copy.SetPath("/changed");
    copy.SetCalculation("1+1");
    EXPECT_EQ(variable.GetPath(), "/kept");
    EXPECT_EQ(variable.GetCalculation(), "");
    EXPECT_EQ(copy.GetEnvironmentVariable(), "USER");
    variable.SetEnvironmentVariable("HOME");
    EXPECT_EQ(copy.GetEnvironmentVariable(), "USER");
    EXPECT_EQ(copy.GetPath(), "/changed");

    // Two environment variables with different names differ.
    ActionTextSource a(Kind::kEnvironmentVariable), b(Kind::kEnvironmentVariable);
    b.SetEnvironmentVariable("HOME");
    EXPECT_NE(a.CompareWithSame(b), 0);
    EXPECT_EQ(ActionTextSource(Kind::kClipboard).CompareWithSame(ActionTextSource(Kind::kVariable)), -1);
}

TEST(TextSourceReading, Kinds)
{
    ActionTextSource text(Kind::kText);
    text.SetText("plain text", kNothing);
    EXPECT_EQ(text.GetSourceResult(true).text, "plain text");
    // Text is expanded in the field's own processing mode.
    const QString typed = QStringLiteral("50%% off\\t%Tab%!");
    const std::pair<TokenTextProcessingModeType, QString> modes[] = {
        {kNormal, QStringLiteral("50% off\t\t!")},
        {kTextTokensOnly, QStringLiteral("50% off\\t\t!")},
        {kNothing, typed},
    };
    for (const auto& [mode, expanded] : modes)
    {
        text.SetText(typed, mode);
        EXPECT_EQ(text.GetSourceResult(true).text, expanded) << mode;
    }

    ActionTextSource calculation(Kind::kCalculation);
    calculation.SetCalculation("1 +* 2");
    ActionTextResult result = calculation.GetSourceResult(true);
    EXPECT_EQ(result.text, QString(""));
    calculation.SetCalculation("(1 + 2) * 4");
    EXPECT_EQ(calculation.GetSourceResult(true).text, "12");

    ActionTextSource nothing(Kind::kNothing);
    result = nothing.GetSourceResult(true);
    EXPECT_FALSE(result.text);
    EXPECT_EQ(result.alwaysText, "");
    EXPECT_TRUE(result.attributedText);

    // A relative path reads nothing, and says which path it was.
    ActionTextSource file(Kind::kFile);
    file.SetPath("notes/today.txt");
    result = file.GetSourceResult(true);
    EXPECT_FALSE(result.text);
    EXPECT_EQ(result.alwaysText, "Could not read the file “notes/today.txt”");
    EXPECT_EQ(result.attributedText->String(), result.alwaysText);

    const struct
    {
        QString path;
        std::optional<QString> text;
    } files[] = {
        {Write("utf8.txt", "caf\xc3\xa9"), QString::fromUtf8("café")},
        {Write("utf16.txt", QByteArray("\xff\xfe"
                                       "c\0a\0f\0\xe9\0",
                                       10)),
         QString::fromUtf8("café")},
        {Write("latin1.txt", "caf\xe9"), QString::fromUtf8("café")},
        {TestSupport::TestRoot() + "/missing.txt", std::nullopt},
        {TestSupport::TestRoot(), std::nullopt}, // a folder
    };
    for (const auto& f : files)
    {
        file.SetPath(f.path);
        EXPECT_EQ(file.GetSourceResult(true).text, f.text) << f.path.toStdString();
    }
}

TEST(TextSourceWriting, EnvironmentVariableReachesChildProcesses)
{
    ActionTextSource source(Kind::kEnvironmentVariable);
    source.SetEnvironmentVariable("QV_TEXT_SOURCE_TEST");
    EXPECT_FALSE(source.GetSourceResult(true).text);

    ActionTextDestination destination(Kind::kSource);
    const QVResult<void> written = destination.SetFromString(source, "hello there");
    ASSERT_TRUE(written) << written.error().toStdString();
    EXPECT_EQ(source.GetSourceResult(true).text, "hello there");
    EXPECT_TRUE(qgetenv("QV_TEXT_SOURCE_TEST").isEmpty()); // the process environment stays as it was

    QProcess child;
    child.setProcessEnvironment(Platform::EngineEnvironment::ProcessEnvironment());
    child.start(OutsideProgram("/bin/sh"), {"-c", "printf %s \"$QV_TEXT_SOURCE_TEST\""});
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.readAllStandardOutput(), "hello there");
}

TEST(TextSourceWriting, Files)
{
    ActionTextDestination destination(Kind::kFile);
    const QString path = TestSupport::TestRoot() + "/out.txt";
    destination.SetPath(path);
    ASSERT_TRUE(destination.SetFromAttributedString(QVStyledText::FromPlain("first")));
    ASSERT_TRUE(destination.SetFromAttributedString(QVStyledText::FromPlain("second")));
    EXPECT_EQ(TestSupport::ReadFile(path), "second");

    // A folder at the path is never replaced (nor moved to the Trash): its contents would be lost.
    const QString folder = TestSupport::TestRoot() + "/keep";
    ASSERT_TRUE(QDir().mkpath(folder + "/inner"));
    destination.SetPath(folder);
    const QVResult<void> ontoFolder = destination.SetFromAttributedString(QVStyledText::FromPlain("x"));
    EXPECT_FALSE(ontoFolder);
    EXPECT_TRUE(ontoFolder.error().startsWith("Write File failed to write file to "))
        << ontoFolder.error().toStdString();
    EXPECT_TRUE(QFileInfo(folder + "/inner").isDir());
    EXPECT_FALSE(QFileInfo::exists(Platform::DataHomeFolder() + "/Trash/files/keep"));

    destination.SetPath("relative.txt");
    EXPECT_EQ(destination.SetFromAttributedString(QVStyledText::FromPlain("x")).error(),
              "Write File failed to get path “relative.txt”");

    const struct
    {
        Kind kind;
        const char* error;
    } unwritable[] = {
        {Kind::kNothing, "check !kNothing"},
        {Kind::kText, "check !kText"},
        {Kind::kCalculation, "check !kCalculation"},
    };
    for (const auto& u : unwritable)
    {
        ActionTextDestination bad(u.kind);
        EXPECT_EQ(bad.SetFromAttributedString(QVStyledText::FromPlain("x")).error(), u.error);
    }
}

TEST(TextSourceWriting, ClipboardsAndSourceDestination)
{
    ActionTextSource clipboard(Kind::kClipboard);
    ActionTextDestination intoSource(Kind::kSource);
    QVTextAttributes bold;
    bold.bold = true;
    ASSERT_TRUE(intoSource.SetFromAttributedString(clipboard, QVStyledText("styled", bold)));
    ActionTextResult styled = clipboard.GetSourceResult(false);
    EXPECT_EQ(styled.text, "styled");
    EXPECT_EQ(styled.attributedText->AttributesAt(0), bold);
    EXPECT_TRUE(clipboard.GetSourceResult(true).attributedText->AttributesAt(0).IsPlain());

    // The styled form is read only when the text goes back to a clipboard.
    const struct
    {
        Kind destination, source;
        bool plain;
    } wants[] = {
        {Kind::kClipboard, Kind::kVariable, false}, {Kind::kSource, Kind::kClipboard, false},
        {Kind::kSource, Kind::kFile, true},         {Kind::kVariable, Kind::kClipboard, true},
        {Kind::kFile, Kind::kNamedClipboard, true}, {Kind::kTriggerClipboard, Kind::kText, false},
    };
    for (const auto& w : wants)
        EXPECT_EQ(ActionTextDestination(w.destination).WantsPlainText(w.source), w.plain);
    EXPECT_FALSE(ActionTextSource(Kind::kClipboard).WantsPlainText());
    EXPECT_TRUE(ActionTextSource(Kind::kCalculation).WantsPlainText());

    // Not run from a clipboard: the trigger clipboard is the system clipboard.
    ActionTextDestination trigger(Kind::kTriggerClipboard);
    EXPECT_TRUE(trigger.SetFromAttributedString(QVStyledText::FromPlain("x")));
    EXPECT_EQ(XClipboardHistory::Get(0)->PlainText(), "x");
}

TEST(TextSourceWriting, VariableFilteredInPlace)
{
    QVVariables::Start();
    VariableInstanceInformation::StartFakeInstance(
        VariableInstanceInformation(QUuid::createUuid(), QUuid::createUuid()));
    ActionTextSource source(Kind::kText);
    source.InitializeFromVariable("Filtered Value");
    ActionTextDestination destination(Kind::kSource);
    const QVResult<void> written = destination.SetFromString(source, "mixed Case");
    ASSERT_TRUE(written) << written.error().toStdString();
    const ActionTextResult before =
        source.GetSourceResult(destination.WantsPlainText(source.GetSourceType()));
    ASSERT_EQ(before.text, "mixed Case");
    ASSERT_TRUE(destination.SetFromString(source, before.text->toUpper()));
    EXPECT_EQ(source.GetSourceResult(true).text, "MIXED CASE");
    EXPECT_EQ(source.GetActionDescriptionString(), "variable “Filtered Value”");

    // A missing variable reads as the empty text, not as nothing.
    source.SetVariable("Never Set");
    EXPECT_EQ(source.GetSourceResult(true).text, QString(""));
    VariableInstanceInformation::FinishFakeInstance();
    QVVariables::ExecutionAllFinished();
    QVVariables::Finish();
}

TEST(TextSourceWriting, NamedClipboards)
{
    const auto clip = CSClipboardDataSet::MakeShared("Snippets", XClipboardDataSet::MakeShared(QVariantList{}), QVUUIDString());
    CSClipboardDomain::InsertClipDataSet(clip, QString());
    ActionTextDestination destination(Kind::kNothing);
    destination.InitializeFromClipboardTarget(
        ClipboardTarget(ClipboardTarget::kNamedClipboard, clip->GetUID()));
    ASSERT_EQ(destination.GetSourceType(), Kind::kNamedClipboard);
    ActionTextSource source(Kind::kNothing);
    source.InitializeFromClipboardTarget(ClipboardTarget(ClipboardTarget::kNamedClipboard, clip->GetUID()));

    // An empty named clipboard has no text: the action fails to get its source.
    ActionTextResult empty = source.GetSourceResult(true);
    EXPECT_FALSE(empty.text);
    EXPECT_EQ(empty.alwaysText, "The clipboard holds no text");

    const QVResult<void> written = destination.SetFromString(source, "kept text");
    ASSERT_TRUE(written) << written.error().toStdString();
    EXPECT_EQ(clip->GetClipboardDataSet()->PlainText(), "kept text");
    EXPECT_EQ(source.GetSourceResult(false).text, "kept text");
    EXPECT_EQ(source.GetActionDescriptionString(), "named clipboard “Snippets”");
    CSClipboardDomain::Stop();
}

TEST(TextSourceWriting, ClipboardTargetWritesStyledOrPlainDataSets)
{
    const auto clip = CSClipboardDataSet::MakeShared("Styled", QVUUIDString());
    CSClipboardDomain::InsertClipDataSet(clip, QString());
    const ClipboardTarget target(ClipboardTarget::kNamedClipboard, clip->GetUID());
    QVTextAttributes italic;
    italic.italic = true;
    const QVStyledText text("slanted", italic);
    for (const bool plainOnly : {false, true})
    {
        ASSERT_TRUE(target.WriteClipboardDataSet(plainOnly, text));
        const auto styled = clip->GetClipboardDataSet()->AttributedString(false);
        ASSERT_TRUE(styled);
        EXPECT_EQ(styled->String(), "slanted");
        EXPECT_EQ(styled->AttributesAt(0).italic, !plainOnly);
    }
    const QVResult<void> gone =
        ClipboardTarget(ClipboardTarget::kNamedClipboard, "NO-SUCH-UID").WriteClipboardDataSet(false, text);
    EXPECT_EQ(gone.error(), "could not find named clipboard NO-SUCH-UID");
    CSClipboardDomain::Stop();
}
