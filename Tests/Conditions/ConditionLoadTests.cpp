// Reading and writing conditions and condition lists: the factory's refusals, every type's
// round trip, lenient list loading that keeps what it cannot read, and the stand-in types.
#include <gtest/gtest.h>

#include "Actions/Framework/HBaseExecutionInfo.h"
#include "Conditions/CConditionList.h"
#include "Conditions/CFileAttributeCondition.h"
#include "Conditions/CUnreadableCondition.h"
#include "LogTestSupport.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
QString LoadFailure(const QVariant& value)
{
    try
    {
        CBaseCondition::CreateFromPropertyList(value);
    }
    catch (const XException& exception)
    {
        return exception.Message();
    }
    return QStringLiteral("(loaded)");
}

QVariantMap Calculation(const QString& text)
{
    return {{QStringLiteral("ConditionType"), QStringLiteral("Calculation")}, {QStringLiteral("Text"), text}};
}

bool Evaluate(CConditionList& list)
{
    std::unique_ptr<HBaseExecutionInfo> slot;
    return list.ConditionResult(slot) == ConditionTestResult::kTrue;
}
} // namespace

TEST(ConditionLoad, TheFactoryRefusesWhatIsNotACondition)
{
    const struct
    {
        QVariant value;
        QString message;
    } cases[] = {
        {QVariant(), QStringLiteral("dictionary && dictionary->IsCorrectTypeID()")},
        {QStringLiteral("Text"), QStringLiteral("dictionary && dictionary->IsCorrectTypeID()")},
        {QVariantMap(), QStringLiteral("good")},
        {QVariantMap{{QStringLiteral("ConditionType"), qint64(12)}}, QStringLiteral("good")},
        {QVariantMap{{QStringLiteral("ConditionType"), QStringLiteral("text")}}, QStringLiteral("good")},
        {QVariantMap{{QStringLiteral("ConditionType"), QStringLiteral("Teleport")}}, QStringLiteral("good")},
        {QVariantMap{{QStringLiteral("ConditionType"), QStringLiteral("FileAttribute")}},
         QStringLiteral("good")},
        {QVariantMap{{QStringLiteral("ConditionType"), QStringLiteral("Macro")}},
         QStringLiteral("dictionary->Get( CFSTR(\"MacroUID\"), macroUID )")},
        {QVariantMap{{QStringLiteral("ConditionType"), QStringLiteral("Macro")},
                     {QStringLiteral("MacroUID"), qint64(3)}},
         QStringLiteral("dictionary->Get( CFSTR(\"MacroUID\"), macroUID )")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(QVFormat("%@", c.value).toStdString());
        EXPECT_EQ(LoadFailure(c.value), c.message);
    }
    EXPECT_EQ(CBaseCondition::Create(ConditionType(26)), nullptr);
    EXPECT_EQ(CBaseCondition::Create(ConditionType(-1)), nullptr);
}

TEST(ConditionLoad, EveryTypeRoundTripsAsItself)
{
    for (int32_t index = 0; index < kConditionTypeCount; ++index)
    {
        const auto type = ConditionType(index);
        SCOPED_TRACE(kConditionTypeNames[index]);
        const std::unique_ptr<CBaseCondition> made = CBaseCondition::Create(type);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->GetConditionType(), type);
        const QVariantMap saved = made->CopyToPropertyList();
        EXPECT_EQ(saved.value(QStringLiteral("ConditionType")),
                  QString::fromLatin1(kConditionTypeNames[index]));
        const std::unique_ptr<CBaseCondition> loaded = CBaseCondition::CreateFromPropertyList(saved);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->GetConditionType(), type);
        EXPECT_EQ(loaded->Compare(*made), 0);
        EXPECT_TRUE(PlistEqual(loaded->CopyToPropertyList(), saved));
        EXPECT_EQ(loaded->Clone()->Compare(*loaded), 0);

        StringSearchee searchee;
        made->AddMatchStrings(searchee);
        // Kinds add their own strings after these.
        EXPECT_EQ(searchee.PlainTexts().mid(0, 2),
                  (QStringList{made->GetConditionTypeDescription(), made->GetDescription()}));
    }
}

TEST(ConditionLoad, WikiNamesDropTheWordConditionAndJoinWithUnderscores)
{
    EXPECT_EQ(CBaseCondition::Create(ConditionType::FrontWindow)->WikiName(), QStringLiteral("Front_Window"));
    EXPECT_EQ(CBaseCondition::Create(ConditionType::EnvironmentVariable)->WikiName(),
              QStringLiteral("Environment_Variable"));
    EXPECT_EQ(CBaseCondition::Create(ConditionType::Macro)->WikiName(), QStringLiteral("Macro"));
}

TEST(ConditionLoad, ListsReadMatchNamesExactly)
{
    const struct
    {
        QVariant match;
        CConditionList::Match expected;
    } cases[] = {
        {QStringLiteral("Any"), CConditionList::kAny},
        {QStringLiteral("All"), CConditionList::kAll},
        {QStringLiteral("None"), CConditionList::kNone},
        {QStringLiteral("NotAll"), CConditionList::kNotAll},
        {QStringLiteral("any"), CConditionList::kAll},
        {QStringLiteral("Some"), CConditionList::kAll},
        {qint64(0), CConditionList::kAll},
        {QVariant(), CConditionList::kAll},
    };
    for (const auto& c : cases)
    {
        CConditionList list;
        list.SetMatch(CConditionList::kNone);
        list.LoadFromPropertyList(QVariantMap{{QStringLiteral("ConditionListMatch"), c.match}});
        EXPECT_EQ(list.GetMatch(), c.expected) << QVFormat("%@", c.match).toStdString();
        EXPECT_EQ(list.GetCount(), 0);
    }
    CConditionList list;
    list.LoadFromPropertyList(QStringLiteral("not a dictionary"));
    EXPECT_EQ(list.GetMatch(), CConditionList::kAll);
    EXPECT_TRUE(PlistEqual(list.CopyToPropertyList(),
                           QVariantMap{{QStringLiteral("ConditionList"), QVariantList()},
                                       {QStringLiteral("ConditionListMatch"), QStringLiteral("All")}}));
}

// An element that cannot be read is neither dropped nor allowed to change the list's answer:
// it is written back as it was and tests false.
TEST(ConditionLoad, UnreadableElementsAreKeptWrittenBackAndFalse)
{
    const QVariant unknownType = QVariantMap{{QStringLiteral("ConditionType"), QStringLiteral("Teleport")},
                                             {QStringLiteral("Destination"), QStringLiteral("Mars")}};
    const QVariant notADictionary = QStringLiteral("stray");
    const QVariantMap stored{{QStringLiteral("ConditionList"),
                              QVariantList{Calculation("1"), unknownType, Calculation("2"), notADictionary}},
                             {QStringLiteral("ConditionListMatch"), QStringLiteral("All")}};

    ScopedLogPreferences log({});
    CConditionList list;
    list.LoadFromPropertyList(stored);
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.GetCondition(0).GetConditionType(), ConditionType::Calculation);
    EXPECT_EQ(list.GetCondition(2).GetConditionType(), ConditionType::Calculation);
    EXPECT_TRUE(dynamic_cast<const CUnreadableCondition*>(&list.GetCondition(1)));
    EXPECT_TRUE(PlistEqual(list.CopyToPropertyList(), stored));
    EXPECT_TRUE(PlistEqual(CConditionList(list).CopyToPropertyList(), stored));

    // All of [true, ?, true, ?] is false, not "All of [true, true]".
    EXPECT_FALSE(Evaluate(list));
    EXPECT_EQ(log.Lines().filter(QStringLiteral("it is kept as it is and tests false")).size(), 2);
    EXPECT_EQ(log.Lines().filter(QStringLiteral("A condition that could not be read (good) is false")).size(),
              1);

    // A known type missing a required key is kept the same way.
    const QVariantMap missingKey{{QStringLiteral("ConditionType"), QStringLiteral("FileAttribute")},
                                 {QStringLiteral("Path"), QStringLiteral("/tmp")}};
    list.LoadFromPropertyList(QVariantMap{{QStringLiteral("ConditionList"), QVariantList{missingKey}},
                                          {QStringLiteral("ConditionListMatch"), QStringLiteral("NotAll")}});
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetCondition(0).GetConditionType(), ConditionType::FileAttribute);
    EXPECT_TRUE(PlistEqual(list.CopyToPropertyList().value(QStringLiteral("ConditionList")),
                           QVariantList{missingKey}));
    EXPECT_TRUE(Evaluate(list));
}

// Each type's keys as a new condition writes them, and what missing or wrongly spelled
// values read as.
TEST(ConditionLoad, TypesWriteEveryKeyAndFallBackToTheirDefaults)
{
    const struct
    {
        const char* type;
        QVariantMap written; // a new condition's keys
        QVariantMap loadedFrom;
        QVariantMap readsAs; // the keys saved back after loading `loadedFrom`
    } cases[] = {
        {"Text",
         {{"TextConditionType", "Contains"}, {"Text", ""}, {"TextValue", ""}},
         {{"TextConditionType", "contains"}, {"Text", qint64(4)}},
         {{"TextConditionType", "Contains"}, {"Text", ""}, {"TextValue", ""}}},
        {"Variable",
         {{"VariableConditionType", "Contains"}, {"Variable", "VarName"}, {"VariableValue", "value"}},
         {{"VariableConditionType", "IsEmpty"}},
         {{"VariableConditionType", "IsEmpty"}, {"Variable", "VarName"}, {"VariableValue", "value"}}},
        {"Calculation", {{"Text", "1"}}, {}, {{"Text", "1"}}},
        {"Clipboard",
         {{"ClipboardConditionType", "Contains"}, {"ClipboardText", ""}},
         {{"ClipboardSourceUseNamedClipboard", true},
          {"ClipboardSourceNamedClipboardUID", "ABC"},
          {"ClipboardSourceNamedClipboardRedundantDisplayName", "Spare"},
          {"ClipboardConditionType", "HasImage"}},
         {{"ClipboardSourceUseNamedClipboard", true},
          {"ClipboardSourceNamedClipboardUID", "ABC"},
          {"ClipboardSourceNamedClipboardRedundantDisplayName", "Spare"},
          {"ClipboardConditionType", "HasImage"},
          {"ClipboardText", ""}}},
        {"EnvironmentVariable",
         {{"EnvironmentVariable", "USER"},
          {"EnvironmentVariableText", "jappleseed"},
          {"EnvironmentVariableConditionType", "Contains"}},
         {},
         {{"EnvironmentVariable", ""},
          {"EnvironmentVariableText", ""},
          {"EnvironmentVariableConditionType", "Contains"}}},
        {"TypedString",
         {{"TrippedCaseBehaviour", "None"}},
         {{"TrippedCaseBehaviour", "uppercase"}},
         {{"TrippedCaseBehaviour", "None"}}},
        {"FileAttribute",
         {{"FileAttribute", "ModificationDate"},
          {"Path", ""},
          {"FileAttrtibuteConditionType", "GreaterThan"},
          {"ConditionValue", "NOW()-86400"}},
         {{"FileAttribute", "FileSize"}, {"FileAttrtibuteConditionType", "LessThan"}},
         {{"FileAttribute", "FileSize"},
          {"Path", ""},
          {"FileAttrtibuteConditionType", "LessThan"},
          {"ConditionValue", ""}}},
        {"Disk",
         {{"DiskConditionSelectionType", "Is"}, {"DiskConditionType", "Exists"}, {"DiskTitle", ""}},
         {{"DiskConditionSelectionType", "Matches"}, {"DiskConditionType", "doesnotexist"}},
         {{"DiskConditionSelectionType", "Matches"}, {"DiskConditionType", "Exists"}, {"DiskTitle", ""}}},
        {"Path",
         {{"PathConditionType", "SomethingExists"}, {"Path", ""}},
         {{"PathConditionType", "folderexists"}, {"Path", "~/x"}},
         {{"PathConditionType", "SomethingExists"}, {"Path", "~/x"}}},
        {"ActionResult",
         {{"ActionResultConditionType", "IsOK"}, {"ActionResultText", "OK"}},
         {{"ActionResultConditionType", "IsNotOK"}, {"ActionResultText", qint64(1)}},
         {{"ActionResultConditionType", "IsNotOK"}, {"ActionResultText", "OK"}}},
        {"Macro",
         {{"MacroConditionType", "IsEnabled"}, {"MacroUID", ""}},
         {{"MacroConditionType", "isactive"}, {"MacroUID", "U1"}},
         {{"MacroConditionType", "IsEnabled"}, {"MacroUID", "U1"}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        const std::optional<ConditionType> type = ConditionTypeFromName(QString::fromLatin1(c.type));
        ASSERT_TRUE(type);
        QVariantMap written = c.written, readsAs = c.readsAs, loadedFrom = c.loadedFrom;
        for (QVariantMap* map : {&written, &readsAs, &loadedFrom})
            map->insert(QStringLiteral("ConditionType"), QString::fromLatin1(c.type));
        EXPECT_TRUE(PlistEqual(CBaseCondition::Create(*type)->CopyToPropertyList(), written))
            << QVFormat("%@", CBaseCondition::Create(*type)->CopyToPropertyList()).toStdString();
        const auto loaded = CBaseCondition::CreateFromPropertyList(loadedFrom);
        EXPECT_TRUE(PlistEqual(loaded->CopyToPropertyList(), readsAs))
            << QVFormat("%@", loaded->CopyToPropertyList()).toStdString();
    }
}

// Every text a condition shows comes from the localisation table: a key shown as it is means
// a text is missing.
TEST(ConditionLoad, DescriptionsAreLocalized)
{
    const auto looksLikeAKey = [](const QString& text)
    {
        return text.contains(QStringLiteral("_LongDescription")) || text.contains(QStringLiteral("Title")) ||
               text.startsWith(QStringLiteral("qvGenericCondition")) ||
               text.startsWith(QStringLiteral("kFileAttribute")) ||
               text.contains(QStringLiteral("cMacro_")) || text.contains(QStringLiteral("cDiskSelection_")) ||
               text.contains(QStringLiteral("cTypedString"));
    };
    std::vector<std::unique_ptr<CBaseCondition>> conditions;
    for (int32_t index = 0; index < kConditionTypeCount; ++index)
        conditions.push_back(CBaseCondition::Create(ConditionType(index)));
    for (const char* kind : {"NothingExists", "FileDoesNotExists", "FolderExists"})
        conditions.push_back(CBaseCondition::CreateFromPropertyList(
            QVariantMap{{"ConditionType", "Path"}, {"PathConditionType", kind}, {"Path", "/"}}));
    for (const char* kind : {"IsDisabled", "IsInactive", "IsExecuting", "IsNotExecuting"})
        conditions.push_back(CBaseCondition::CreateFromPropertyList(
            QVariantMap{{"ConditionType", "Macro"}, {"MacroConditionType", kind}, {"MacroUID", "X"}}));
    for (const char* selection : {"Contains", "Matches"})
        conditions.push_back(
            CBaseCondition::CreateFromPropertyList(QVariantMap{{"ConditionType", "Disk"},
                                                               {"DiskConditionSelectionType", selection},
                                                               {"DiskConditionType", "DoesNotExist"}}));
    for (const char* tripped : {"TitleCase", "Uppercase"})
        conditions.push_back(CBaseCondition::CreateFromPropertyList(
            QVariantMap{{"ConditionType", "TypedString"}, {"TrippedCaseBehaviour", tripped}}));
    for (int attribute = 0; attribute < kFileAttributeTypeCount; ++attribute)
        conditions.push_back(CBaseCondition::CreateFromPropertyList(QVariantMap{
            {"ConditionType", "FileAttribute"}, {"FileAttribute", kFileAttributeTypeNames[attribute]}}));
    for (int op = 0; op < kGenericConditionCount; ++op)
        conditions.push_back(CBaseCondition::CreateFromPropertyList(QVariantMap{
            {"ConditionType", "Clipboard"}, {"ClipboardConditionType", kGenericConditionNames[op]}}));
    for (const auto& condition : conditions)
    {
        const QString description = condition->GetDescription();
        SCOPED_TRACE(description.toStdString());
        EXPECT_FALSE(looksLikeAKey(description));
        EXPECT_FALSE(looksLikeAKey(condition->GetConditionTypeDescription()));
        EXPECT_FALSE(looksLikeAKey(condition->GetConditionEditorDescription()));
    }
    for (CConditionList::Match match :
         {CConditionList::kAny, CConditionList::kAll, CConditionList::kNone, CConditionList::kNotAll})
    {
        CConditionList list;
        list.SetMatch(match);
        EXPECT_FALSE(looksLikeAKey(list.GetConditionDisplayText()));
    }
}
