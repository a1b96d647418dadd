#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

#include "Actions/Executor/DisplayResults.h"
#include "Actions/Sources/ActionTextDestination.h"
#include "Actions/Sources/ActionTextSource.h"
#include "Actions/Sources/ClipboardReference.h"
#include "Actions/Sources/VariableContainer.h"
#include "Defines/QVVariables.h"
#include "Descriptions/Actions/Sources/SharedFieldDescriptions.h"
#include "FreshVariableStoreTest.h"
#include "Macros/MMacroGroup.h"
#include "Platform/Platform.h"
#include "Utility/Collections/CaseInsensitiveMutableSet.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace
{
using Kind = ActionTextSourceType;
using Availability = ActionTextEither::EditorAvailability;

// The names in use are counted only by the editor.
class FieldsEditorRole
{
public:
    FieldsEditorRole() : mPrevious(Platform::GetProcessRole()) { Platform::SetProcessRole(Platform::ProcessRole::Editor); }
    ~FieldsEditorRole() { Platform::SetProcessRole(mPrevious); }

private:
    Platform::ProcessRole mPrevious;
};

ActionTextSource SourceOf(Kind kind)
{
    ActionTextSource source(kind);
    return source;
}

TEST(SharedFields, WhatTheEditorCanPreviewByKind)
{
    struct Case
    {
        Kind kind;
        const char* variable;
        bool allowNothing;
        Availability expected;
    };
    const Case cases[] = {
        {Kind::kNothing, "", false, Availability::kNotAvailable},
        {Kind::kNothing, "", true, Availability::kAvailable},
        {Kind::kClipboard, "", false, Availability::kAvailable},
        {Kind::kNamedClipboard, "", false, Availability::kAvailable},
        {Kind::kTriggerClipboard, "", false, Availability::kNotAvailable},
        {Kind::kVariable, "Total", false, Availability::kAvailable},
        {Kind::kVariable, "MyPassword", false, Availability::kPasswordVariable},
        {Kind::kVariable, "PW Mail", false, Availability::kPasswordVariable},
        {Kind::kText, "", false, Availability::kAvailable},
        {Kind::kCalculation, "", false, Availability::kAvailable},
        {Kind::kEnvironmentVariable, "", false, Availability::kNotAvailable},
        {Kind::kFile, "", false, Availability::kAvailable},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " " << c.variable << " " << c.allowNothing);
        ActionTextSource source(c.kind);
        source.SetVariable(QString::fromUtf8(c.variable));
        source.SetAllowNothing(c.allowNothing);
        EXPECT_EQ(source.AvailableInEditor(), c.expected);
    }
}

TEST(SharedFields, TheAllowNothingFlagIsNeverSavedNorLoaded)
{
    ActionTextSource source(Kind::kNothing);
    source.SetAllowNothing(true);
    QVariantMap saved;
    source.SaveToDictionary(saved, true);
    ActionTextSource loaded(Kind::kNothing);
    loaded.InitializeFromDictionary(saved, true);
    EXPECT_FALSE(loaded.GetAllowNothing());
    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
        EXPECT_FALSE(it.key().contains(QLatin1String("Nothing"), Qt::CaseInsensitive)) << it.key().toStdString();
}

TEST(SharedFields, OnlyPlacesThatHoldATextAreDestinations)
{
    const std::pair<Kind, bool> cases[] = {
        {Kind::kClipboard, true},  {Kind::kNamedClipboard, true},      {Kind::kTriggerClipboard, true},
        {Kind::kVariable, true},   {Kind::kText, false},               {Kind::kCalculation, false},
        {Kind::kFile, true},       {Kind::kEnvironmentVariable, true},
    };
    for (const auto& [kind, valid] : cases)
        EXPECT_EQ(SourceOf(kind).IsValidDestination(), valid) << int(kind);
}

TEST(SharedFields, AVariableFieldStartsWithTheLastChosenNameUnlessTheUserTypedOne)
{
    QVVariables::SetLastSelected(QStringLiteral("  Chosen Name "));
    // An invalid name is not remembered.
    QVVariables::SetLastSelected(QStringLiteral("3 Not A Name"));
    ASSERT_EQ(QVVariables::LastSelected(), QStringLiteral("Chosen Name"));
    struct Case
    {
        const char* name;
        bool reset;
        const char* expected;
    };
    const Case cases[] = {
        {"VarName", false, "Chosen Name"}, {"Variable", false, "Chosen Name"}, {"", false, "Chosen Name"},
        {"Total", false, "Total"},         {"Total", true, "Chosen Name"},     {"varname", false, "varname"},
    };
    for (const Case& c : cases)
    {
        VariableContainer variable{QString::fromUtf8(c.name)};
        variable.UpdateToDefaultValues(c.reset);
        EXPECT_EQ(variable.GetName(), QString::fromUtf8(c.expected)) << c.name << " " << c.reset;
    }
    // A text field's default goes the same way.
    ActionTextSource source(Kind::kVariable);
    source.UpdateToDefaultValues(false);
    EXPECT_EQ(source.GetVariableName(), QStringLiteral("Chosen Name"));
}

TEST(SharedFields, TheListOfNamesInUseTakesTheMostUsedSpelling)
{
    FieldsEditorRole editor;
    std::vector<VariableContainer> held;
    held.reserve(16);
    for (const char* name : {"Shared Total", "Shared Total", "shared total", "Shared Total", "Local Shared",
                             "Instance Shared", "3 Invalid Shared", "Once Shared"})
        held.emplace_back(QString::fromUtf8(name));
    // A name assigned over drops its old spelling from the count.
    held.emplace_back(QStringLiteral("Gone Shared"));
    held.back() = VariableContainer(QStringLiteral("once shared"));
    held.emplace_back(QStringLiteral("once shared"));

    CaseInsensitiveMutableSet global;
    VariableContainer::AddList(global, QVVariables::IncludeLocalVariables::No);
    QStringList names = global.allObjects().filter(QStringLiteral("Shared"), Qt::CaseInsensitive);
    names.sort();
    EXPECT_EQ(names, QStringList({"Shared Total", "once shared"}));

    CaseInsensitiveMutableSet withLocal;
    VariableContainer::AddList(withLocal, QVVariables::IncludeLocalVariables::Yes);
    names = withLocal.allObjects().filter(QStringLiteral("Shared"), Qt::CaseInsensitive);
    names.sort();
    EXPECT_EQ(names, QStringList({"Instance Shared", "Local Shared", "Shared Total", "once shared"}));
}

TEST(SharedFields, AClipboardIsInUseWhileAReferenceHoldsIt)
{
    const QString uid = QStringLiteral("C11B0000-0000-4000-8000-000000000001");
    const QString other = QStringLiteral("C11B0000-0000-4000-8000-000000000002");
    {
        ClipboardReference reference;
        reference.SetClipboardUID(uid);
        const QString held = reference.GetClipboardUID();
        ASSERT_FALSE(held.isEmpty());
        EXPECT_TRUE(ClipboardReference::ClipboardUIDInUse(held));
        EXPECT_FALSE(ClipboardReference::ClipboardUIDInUse(other));
        {
            const ClipboardReference copy(reference);
            EXPECT_TRUE(ClipboardReference::ClipboardUIDInUse(held));
        }
        EXPECT_TRUE(ClipboardReference::ClipboardUIDInUse(held));
    }
    EXPECT_FALSE(ClipboardReference::ClipboardUIDInUse(uid));
}

class SharedFieldPreview : public FreshVariableStoreTest
{
protected:
    QString Folder() const { return QDir::tempPath(); }
    QString WriteFile(const QString& name, const QByteArray& bytes) const
    {
        const QString path = Folder() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
};

TEST_F(SharedFieldPreview, EachKindPreviewsWithoutAnExecution)
{
    ASSERT_TRUE(QVVariables::Set(VariableInstanceInformation(), QStringLiteral("Preview Plain"), QStringLiteral("plain value"),
                                 QVVariables::kFromEngineUnitTest));
    ASSERT_TRUE(QVVariables::Set(VariableInstanceInformation(), QStringLiteral("Preview Password"),
                                 QStringLiteral("secret value"), QVVariables::kFromEngineUnitTest));
    const QString utf8 = WriteFile(QStringLiteral("utf8.txt"), QByteArray("na\xc3\xafve text"));
    const QString latin1 = WriteFile(QStringLiteral("latin1.txt"), QByteArray("caf\xe9 cr\xe8me br\xfbl\xe9"));
    struct Case
    {
        const char* what;
        Kind kind;
        QString value;
        std::optional<QString> text;
        QString alwaysText;
    };
    const QString notAvailable = qvr::localized(QStringLiteral("kNotAvailableInEditor"));
    const Case cases[] = {
        {"nothing", Kind::kNothing, "", std::nullopt, ""},
        {"variable", Kind::kVariable, "Preview Plain", QString("plain value"), "plain value"},
        {"password variable", Kind::kVariable, "Preview Password", QString("Password"), "Password"},
        {"text with a token", Kind::kText, "Sum %Calculate%1+2%", QString("Sum 3"), "Sum 3"},
        {"calculation", Kind::kCalculation, "6*7", QString("42"), "42"},
        {"trigger clipboard", Kind::kTriggerClipboard, "", notAvailable, notAvailable},
        {"environment", Kind::kEnvironmentVariable, "HOME", notAvailable, notAvailable},
        {"relative file", Kind::kFile, "notes/today.txt", std::nullopt, "Could not read the file “notes/today.txt”"},
        {"no file", Kind::kFile, "", std::nullopt, "Could not read the file “None”"},
        {"missing file", Kind::kFile, "/nonexistent/for/sure.txt", std::nullopt,
         "Could not read the file “/nonexistent/for/sure.txt”"},
        {"UTF-8 file", Kind::kFile, utf8, QString::fromUtf8("na\xc3\xafve text"), QString::fromUtf8("na\xc3\xafve text")},
        {"Latin-1 file", Kind::kFile, latin1, QString::fromUtf8("caf\xc3\xa9 cr\xc3\xa8me br\xc3\xbbl\xc3\xa9"),
         QString::fromUtf8("caf\xc3\xa9 cr\xc3\xa8me br\xc3\xbbl\xc3\xa9")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ActionTextSource source(c.kind);
        switch (c.kind)
        {
        case Kind::kVariable: source.SetVariable(c.value); break;
        case Kind::kText: source.SetText(c.value); break;
        case Kind::kCalculation: source.SetCalculation(c.value); break;
        case Kind::kEnvironmentVariable: source.SetEnvironmentVariable(c.value); break;
        case Kind::kFile: source.SetPath(c.value); break;
        default: break;
        }
        const ActionTextResult result = source.SafeGetSourceResult(true);
        EXPECT_EQ(result.text, c.text);
        EXPECT_EQ(result.alwaysText, c.alwaysText);
        ASSERT_TRUE(result.attributedText);
        EXPECT_EQ(result.attributedText->String(), c.alwaysText);
    }
}

TEST_F(SharedFieldPreview, ALargeFileIsReadOnlyUpToTheLimitAndSaysSo)
{
    // A multi-byte character straddles the limit: the preview stays UTF-8.
    QByteArray bytes(ActionTextEither::kPreviewFileLimit - 1, 'a');
    bytes += "\xc3\xa9 and more after the limit";
    ActionTextSource source(Kind::kFile);
    source.SetPath(WriteFile(QStringLiteral("large.txt"), bytes));
    const ActionTextResult result = source.SafeGetSourceResult(true);
    ASSERT_TRUE(result.text);
    EXPECT_TRUE(result.text->startsWith(QString(ActionTextEither::kPreviewFileLimit - 1, QLatin1Char('a'))));
    EXPECT_FALSE(result.text->contains(QLatin1String("after the limit")));
    EXPECT_TRUE(result.text->endsWith(QStringLiteral("(only the first 1 MB of the file is shown)")))
        << result.text->right(80).toStdString();
    // A file at the limit is whole.
    source.SetPath(WriteFile(QStringLiteral("exact.txt"), QByteArray(ActionTextEither::kPreviewFileLimit, 'b')));
    EXPECT_EQ(source.SafeGetSourceResult(true).text->size(), ActionTextEither::kPreviewFileLimit);
}

TEST_F(SharedFieldPreview, ATokenOrCalculationPreviewIsCapped)
{
    ActionTextSource source(Kind::kText);
    source.SetText(QString(200 * 1024, QLatin1Char('x')), kNothing);
    EXPECT_EQ(source.SafeGetSourceResult(true).text->size(), ActionTextEither::kPreviewResultLimit);
}

QVariant FieldsFromJSON(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return document.toVariant();
}

std::string FieldsReadable(QString html)
{
    static const QRegularExpression image(QStringLiteral("src=\"data[^\"]*\""));
    html.replace(image, QStringLiteral("src=IMG"));
    return html.toStdString();
}

TEST(SharedFieldHTML, AMacroSelectionSaysWhatAnEmptyOneMeans)
{
    const MMacroGroup group(FieldsFromJSON(R"({"Name": "Tools & Co", "UID": "5E1E0000-0000-4000-8000-000000000001",
        "Macros": [{"Name": "Paste <Date>", "UID": "5E1E0000-0000-4000-8000-000000000002", "Triggers": [], "Actions": []}]})"));
    struct Case
    {
        const char* what;
        QVariantList uids;
        MacrosAllowedType rule;
        int whenEmpty;
        std::string expected;
    };
    const std::string list = "<ul class=\"IconList\">\n"
                             "<li><img src=IMG width=\"16\" height=\"16\" /><span class=\"IconTitle\">Paste &#60;Date&#62;</span></li>\n"
                             "<li><img src=IMG width=\"16\" height=\"16\" /><span class=\"IconTitle\">Tools &#38; Co</span></li>\n"
                             "</ul>\n";
    const Case cases[] = {
        {"empty, no macro", {}, kMacrosAllowedNormal, 0, "No macros.<br />\n"},
        {"empty, all macros", {}, kMacrosAllowedNormal, 1, "All active macros.<br />\n"},
        {"empty, other", {}, kMacrosAllowedIncludeInactive, 2, "The macros, including inactive ones, of:<br />\n"},
        {"empty, disabled", {}, kMacrosAllowedIncludeDisabled, 1, "All macros, including inactive and disabled ones.<br />\n"},
        {"two and an unknown",
         {"5E1E0000-0000-4000-8000-000000000002", "5E1E0000-0000-4000-8000-0000000000FF",
          "5E1E0000-0000-4000-8000-000000000001"},
         kMacrosAllowedNormal,
         0,
         "The active macros of:<br />\n" + list},
        {"only unknown", {"5E1E0000-0000-4000-8000-0000000000FF"}, kMacrosAllowedNormal, 1, "The active macros of:<br />\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MacrosAllowed macros;
        macros.mUIDs = c.uids;
        macros.mAllowed = c.rule;
        EXPECT_EQ(FieldsReadable(SharedFieldDescriptions::GetActionExtraHTML(macros, c.whenEmpty)), c.expected);
    }
}

TEST(SharedFieldHTML, AResultDispositionNamesItsPlace)
{
    struct Case
    {
        DisplayResultsKind kind;
        std::optional<std::pair<bool, bool>> details;
        QString expected;
    };
    const Case cases[] = {
        {kDisplayResultsNone, std::nullopt, "Ignore results."},
        {kDisplayResultsNone, std::pair{true, true}, "Ignore results."},
        {kDisplayResultsWindow, std::nullopt, "Display results in a window."},
        {kDisplayResultsBriefly, std::pair{true, false}, "Display trimmed results briefly."},
        {kDisplayResultsVariable, std::nullopt, "Save results to variable “Out %@ Name”."},
        {kDisplayResultsAppendVar, std::pair{false, true}, "Append results and errors to variable “Out %@ Name”."},
        {kDisplayResultsFile, std::pair{true, true}, "Save trimmed results and errors to file “~/out.txt”."},
        {kDisplayResultsAsynchronously, std::nullopt, "Run asynchronously."},
    };
    for (const Case& c : cases)
    {
        DisplayResults::Data data;
        data.SetKind(c.kind);
        data.SetVariable(QStringLiteral("Out %@ Name"));
        data.SetSaveToPath(QStringLiteral("~/out.txt"));
        const QString shown = c.details ? SharedFieldDescriptions::GetActionExtraResults(data, c.details->first, c.details->second)
                                        : SharedFieldDescriptions::GetActionExtraResults(data);
        EXPECT_EQ(shown, c.expected) << int(c.kind);
    }
}

TEST(SharedFieldHTML, APlainTextShowsItsCharactersAndABlankOneNothing)
{
    StyledTextSource plain;
    plain.SetPlainText(QStringLiteral("a < b"));
    EXPECT_EQ(SharedFieldDescriptions::GetDisplayHTMLContent(plain),
              QStringLiteral("<div class=\"UserText\">a&#32;&#60;&#32;b</div>"));
    StyledTextSource blank;
    blank.SetPlainText(QStringLiteral("  \n"));
    EXPECT_EQ(SharedFieldDescriptions::GetDisplayHTMLContent(blank), QString());
}
} // namespace

#include "Actions/EngineControl/AGetTouchBarSelection.h"
#include "Actions/Text/AFilterVariable.h"
#include "Actions/Variables/ASetVariableToText.h"
#include "Actions/Variables/AUseVariable.h"

namespace
{
TEST(SharedFields, NewVariableActionsStartWithTheLastChosenVariable)
{
    QVVariables::SetLastSelected(QStringLiteral("Picked"));
    ASetVariableToText placeholder;
    placeholder.SetVariableText(QStringLiteral("VarName"));
    placeholder.UpdateToDefaultValues(false);
    EXPECT_EQ(placeholder.GetVariableText(), QStringLiteral("Picked"));
    ASetVariableToText typed;
    typed.SetVariableText(QStringLiteral("Typed"));
    typed.UpdateToDefaultValues(false);
    EXPECT_EQ(typed.GetVariableText(), QStringLiteral("Typed"));
    AUseVariable use;
    use.UpdateToDefaultValues(true);
    EXPECT_EQ(use.GetVariable(), QStringLiteral("Picked"));
    // A plain name field follows the same rule.
    AGetTouchBarSelection touchBar;
    touchBar.UpdateToDefaultValues(false);
    EXPECT_EQ(touchBar.GetVariable(), QStringLiteral("Picked"));
    touchBar.SetVariable(QStringLiteral("Typed"));
    touchBar.UpdateToDefaultValues(false);
    EXPECT_EQ(touchBar.GetVariable(), QStringLiteral("Typed"));
    AFilterVariable filter;
    filter.UpdateToDefaultValues(false);
    EXPECT_EQ(filter.GetVariable(), QStringLiteral("Picked"));
}
} // namespace
