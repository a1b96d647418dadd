#include <gtest/gtest.h>

#include "Actions/ActionTestSupport.h"
#include "Actions/Framework/HActionList.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "TestSupport.h"
#include "LogTestSupport.h"
#include "XCAF/XPropertyList.h"

namespace
{
// Older types that turn into their successor when they are loaded, and so save as it.
const QMap<QString, QString>& Successors()
{
    static const QMap<QString, QString> successors{
        {"SearchReplaceClipboard", "SearchReplace"}, {"SearchReplaceVariable", "SearchReplace"},
        {"SearchVariable", "SearchRegEx"},           {"SearchClipboard", "SearchRegEx"},
        {"FilterClipboard", "Filter"},               {"FilterVariable", "Filter"},
        {"Growl", "Notification"},
    };
    return successors;
}

QVariantList Corpus()
{
    const QVResult<QVariant> corpus = PlistReadFile(TestSupport::Fixture("Actions/ActionCorpus.plist"));
    EXPECT_TRUE(corpus) << corpus.error().toStdString();
    return corpus ? PlistArray(*corpus).value_or(QVariantList()) : QVariantList();
}
} // namespace

TEST(ActionCorpus, EveryTypeRoundTripsKeyForKey)
{
    ScopedLogPreferences logging({});
    const QVariantList corpus = Corpus();
    ASSERT_EQ(corpus.size(), 176);
    QSet<QString> types;
    QVariantList stored;
    for (const QVariant& entry : corpus)
    {
        QVariantMap expected = entry.toMap();
        types.insert(expected.value("MacroActionType").toString());
        // The engine makes this one for a typed-string conflict; it is never saved or loaded.
        if (expected.value("MacroActionType") == "TypedStringDuplicatePalette")
            continue;
        stored << entry;
        // The two legacy clipboard-switcher names come back as the one the class reports.
        if (expected.value("MacroActionType") == "ClipboardSwitcherCopy" ||
            expected.value("MacroActionType") == "ClipboardSwitcherCut")
            expected.insert("MacroActionType", "ClipboardSwitcherPaste");
        // The older named-clipboard actions come back as copies between clipboards, with their
        // base keys.
        const bool toNamed = expected.value("MacroActionType") == "SaveClipboardToNamedClipboard";
        if (toNamed || expected.value("MacroActionType") == "SetClipboardToNamedClipboard")
        {
            const QString side = toNamed ? "Target" : "Source";
            const QString uid = expected.take("Name").toString();
            const QString name = expected.take("RedundandDisplayName").toString();
            // Known already, so that loading finds it instead of making it.
            CSClipboardDomain::InsertClipDataSet(CSClipboardDataSet::MakeShared(name, uid), QString());
            expected.insert("MacroActionType", "CopyClipboard");
            expected.insert(side + "UseNamedClipboard", true);
            expected.insert(side + "NamedClipboardUID", uid);
            expected.insert(side + "NamedClipboardRedundantDisplayName", name);
        }
        const auto action = HBaseAction::CreateFromPropertyList(entry);
        const QVariantMap saved = action->CopyToPropertyList(false);
        if (const QString successor = Successors().value(expected.value("MacroActionType").toString());
            !successor.isEmpty())
        {
            // What the older keys become is the successor's tests' business; here it must be
            // the successor, and saved as it, that comes back.
            EXPECT_EQ(saved.value("MacroActionType"), successor);
            expected = HBaseAction::CreateFromPropertyList(saved)->CopyToPropertyList(false);
        }
        EXPECT_TRUE(PlistEqual(saved, expected))
            << entry.toMap().value("MacroActionType").toString().toStdString() << ": "
            << DescribeDifference(expected, saved).toStdString();
        // A clone saves the same.
        EXPECT_TRUE(PlistEqual(action->Clone()->CopyToPropertyList(false), saved));
    }
    EXPECT_EQ(types.size(), 176);

    // The whole corpus as one list, through a binary file and back.
    const HActionList list(stored);
    const QVariantList saved = list.CopyActionsToPropertyList();
    const QByteArray bytes = *PlistToData(saved, PlistFormat::Binary);
    EXPECT_TRUE(PlistEqual(*PlistFromData(bytes), saved));
    EXPECT_TRUE(ScopedLogPreferences::Lines().isEmpty()) << ScopedLogPreferences::Lines().join("\n").toStdString();
    CSClipboardDomain::Stop();
}

TEST(ActionCorpus, NewActionsSaveAndReloadUnchanged)
{
    for (int i = 0; i < kHActionTypeCount; ++i)
    {
        const auto action = HBaseAction::CreateActionOfType(static_cast<HActionType>(i));
        QVariantMap saved = action->CopyToPropertyList(false);
        auto reloaded = HBaseAction::CreateFromPropertyList(saved);
        QVariantMap again = reloaded->CopyToPropertyList(false);
        // The older named-clipboard actions load as Copy Clipboard.
        if (static_cast<HActionType>(i) == HActionType::SetClipboardToNamedClipboard ||
            static_cast<HActionType>(i) == HActionType::SaveClipboardToNamedClipboard)
        {
            EXPECT_EQ(reloaded->GetActionType(), HActionType::CopyClipboard);
            continue;
        }
        // An older type comes back as its successor, which from then on saves the same.
        if (const QString successor = Successors().value(kHActionTypeNames[i]); !successor.isEmpty())
        {
            EXPECT_EQ(HActionTypeName(reloaded->GetActionType()), successor);
            saved = again;
            again = HBaseAction::CreateFromPropertyList(saved)->CopyToPropertyList(false);
        }
        // A quick macro loaded while the original lives must not share its UID.
        if (static_cast<HActionType>(i) == HActionType::QuickMacro)
        {
            EXPECT_NE(again.take("QuickMacroUID"), saved.value("QuickMacroUID"));
            again.insert("QuickMacroUID", saved.value("QuickMacroUID"));
        }
        EXPECT_TRUE(PlistEqual(again, saved)) << kHActionTypeNames[i];
        // Only base keys that a new action writes: the type and, with a time-out, the rule.
        for (const char* key : {"IsActive", "IsDisclosed", "TimeOutPeriod", "NotifyOnTimeOut", "StopOnFailure",
                                "NotifyOnFailure", "ActionColor", "ActionName", "ActionNotes", "ActionUID"})
            EXPECT_FALSE(saved.contains(key)) << kHActionTypeNames[i] << " " << key;
        EXPECT_EQ(saved.contains("TimeOutAbortsMacro"), action->HasTimeOut()) << kHActionTypeNames[i];
    }
}

TEST(ActionCorpus, NewActionDefaults)
{
    struct Case
    {
        HActionType type;
        QVariantMap expected; // keys that must be present with these values
        QStringList absent;
    } cases[] = {
        {HActionType::Pause, {{"Time", "1.5"}}, {"Unit"}},
        {HActionType::File, {{"Operation", "Duplicate"}}, {"OutputPath"}},
        {HActionType::ResizeImage,
         {{"ResizeAction", "ResizeTo"}, {"Left", "100"}, {"Top", "100"}, {"Width", "100"}, {"Height", "100"}},
         {}},
        {HActionType::DisplayProgress, {{"Title", "Quavrel Progress"}, {"Progress", "50"}}, {}},
        {HActionType::Group, {{"Actions", QVariantList{}}}, {"ActionListDisclosed"}},
        {HActionType::While, {{"Actions", QVariantList{}}}, {"ActionListDisclosed"}},
        {HActionType::Repeat, {{"Actions", QVariantList{}}, {"CountExpression", "1"}}, {"ActionListDisclosed"}},
        {HActionType::IfThenElse, {{"ThenActions", QVariantList{}}, {"ElseActions", QVariantList{}}}, {}},
        {HActionType::TryCatch, {{"TryActions", QVariantList{}}, {"CatchActions", QVariantList{}}}, {}},
        {HActionType::CreateCalendarEvent,
         {{"StartDate", "TIME(YEAR(),MONTH(),DAY()+1,9,0,0)-GMTOFFSET()"}, {"EndDate", "1.5"}, {"DurationKind", "Hours"}},
         {}},
        {HActionType::SetVariablesToJSON, {{"Prefix", "JSON"}}, {"ReplaceAllKeys", "OutputFormat"}},
        {HActionType::SetDictionaryToJSON, {{"Dictionary", "DictionaryName"}}, {"ReplaceAllKeys"}},
        {HActionType::SearchVariable, {{"Captures", QVariantList{QString("")}}, {"Variable", "VarName"}}, {}},
        // Retry and expire are held (300, 10800) but saved only for the emergency priority.
        {HActionType::SendPushoverNotification,
         {{"Priority", qint64(0)}, {"MessageKind", "Normal"}, {"SoundTitle", "User Default"}},
         {"EmergencyRetry", "EmergencyExpire"}},
        {HActionType::Cancel, {{"Action", "CancelThisMacro"}}, {"Instance"}},
    };
    for (const Case& c : cases)
    {
        const QVariantMap saved = HBaseAction::CreateActionOfType(c.type)->CopyToPropertyList(false);
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it)
            EXPECT_TRUE(PlistEqual(saved.value(it.key()), it.value())) << HActionTypeName(c.type).toStdString() << " "
                                                                       << it.key().toStdString();
        for (const QString& key : c.absent)
            EXPECT_FALSE(saved.contains(key)) << HActionTypeName(c.type).toStdString() << " " << key.toStdString();
    }

    // Each new prompt gets a prompt UID of its own.
    const auto a = HBaseAction::CreateActionOfType(HActionType::PromptWithList)->CopyToPropertyList(false);
    const auto b = HBaseAction::CreateActionOfType(HActionType::PromptWithList)->CopyToPropertyList(false);
    EXPECT_EQ(a.value("PromptUID").toString().size(), 36);
    EXPECT_NE(a.value("PromptUID"), b.value("PromptUID"));
}
