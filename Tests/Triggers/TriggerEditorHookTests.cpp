#include <gtest/gtest.h>

#include <map>

#include "Triggers/TApplicationTrigger.h"
#include "Triggers/TBaseTrigger.h"
#include "Triggers/TFolderTrigger.h"
#include "Triggers/THIDTrigger.h"
#include "Triggers/THotKeyTriggerManager.h"
#include "Triggers/TMIDITrigger.h"
#include "Triggers/TRemoteTrigger.h"
#include "Triggers/TTriggerFactory.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearcher.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
std::unique_ptr<TBaseTrigger> Load(const QVariantMap& entry)
{
    auto trigger = TBaseTrigger::CreateFromPropertyList(entry);
    EXPECT_TRUE(trigger);
    return trigger;
}

QVariantMap FolderEntry()
{
    return {{"MacroTriggerType", "Folder"},
            {"Interest", QVariantMap{{"Path", "~/Downloads/Incoming"}, {"UID2", "5C1D7E2A-9B3F-4E60-8A71-0D2C3B4A5F61"},
                                     {"Observe", "Both"}, {"ObserveWhen", "WaitCompletion"}}}};
}

TEST(TriggerEditorHooks, XMLRoundTripsAndRefusesWhatIsNotATrigger)
{
    const auto folder = Load(FolderEntry());
    ASSERT_TRUE(folder);
    const auto back = TBaseTrigger::CreateFromTriggerXML(folder->GetTriggerXML());
    ASSERT_TRUE(back);
    EXPECT_TRUE(PlistEqual(back->CopyToPropertyList(), folder->CopyToPropertyList()));

    const QString array = QString::fromUtf8(PlistToData(QVariantList{1}, PlistFormat::XML).value());
    for (const QString& text : {QString(), QStringLiteral("<plist>broken"), array,
                                QString(TBaseTrigger::kMaximumXMLLength + 1, QLatin1Char(' '))})
        EXPECT_EQ(TBaseTrigger::CreateFromTriggerXML(text), nullptr) << text.left(40).toStdString();
    const QString unknown =
        QString::fromUtf8(PlistToData(QVariantMap{{"MacroTriggerType", "NoSuchType"}}, PlistFormat::XML).value());
    EXPECT_THROW(TBaseTrigger::CreateFromTriggerXML(unknown), XException);
}

TEST(TriggerEditorHooks, PastedFolderWatchesUnderANewNumberOnly)
{
    const auto original = Load(FolderEntry());
    auto copy = original->Clone();
    copy->UpdateForPasteOrAdd();
    const auto& was = static_cast<const TFolderTrigger&>(*original).GetInterest();
    const auto& now = static_cast<const TFolderTrigger&>(*copy).GetInterest();
    EXPECT_NE(now.mUID, was.mUID);
    EXPECT_FALSE(now.mUID.isEmpty());
    // Everything else stays as copied.
    QVariantMap before = original->CopyToPropertyList(), after = copy->CopyToPropertyList();
    QVariantMap beforeInterest = before.value("Interest").toMap(), afterInterest = after.value("Interest").toMap();
    beforeInterest.remove("UID2");
    afterInterest.remove("UID2");
    EXPECT_TRUE(PlistEqual(afterInterest, beforeInterest));
}

TEST(TriggerEditorHooks, MIDIRecordsOnlyWhenNew)
{
    auto trigger = TTriggerFactory::GetTriggerFactory(kTriggerTypeMIDI)->CreateTrigger();
    auto& midi = static_cast<TMIDITrigger&>(*trigger);
    EXPECT_FALSE(midi.GetAllowRecording());
    midi.UpdateForNew();
    EXPECT_TRUE(midi.GetAllowRecording());
    midi.UpdateForStartingEdit();
    EXPECT_FALSE(midi.GetAllowRecording());
}

TEST(TriggerEditorHooks, MIDINeedsAValueOnlyForControlChangeComparisons)
{
    const struct
    {
        MIDITriggerKindType kind;
        MIDITriggerCCFireType fire;
        bool needs;
    } cases[] = {
        {MIDITriggerKindType::kControlChange, MIDITriggerCCFireType::kLessThan, true},
        {MIDITriggerKindType::kControlChange, MIDITriggerCCFireType::kEqualOnce, true},
        {MIDITriggerKindType::kControlChange, MIDITriggerCCFireType::kChanges, false},
        {MIDITriggerKindType::kControlChange, MIDITriggerCCFireType::kChanged, false},
        {MIDITriggerKindType::kControlChange, MIDITriggerCCFireType::kDecreases, false},
        {MIDITriggerKindType::kControlChange, MIDITriggerCCFireType::kIncreases, false},
        {MIDITriggerKindType::kNote, MIDITriggerCCFireType::kLessThan, false},
        {MIDITriggerKindType::kPacket, MIDITriggerCCFireType::kGreaterThan, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int(c.kind) << "/" << int(c.fire));
        auto trigger = TTriggerFactory::GetTriggerFactory(kTriggerTypeMIDI)->CreateTrigger();
        auto& midi = static_cast<TMIDITrigger&>(*trigger);
        midi.SetKind(c.kind);
        midi.SetCCFireType(c.fire);
        EXPECT_EQ(midi.NeedsValue(), c.needs);
    }
}

TEST(TriggerEditorHooks, NewApplicationTriggerNamesTheFileManager)
{
    auto trigger = TTriggerFactory::GetTriggerFactory(kTriggerTypeApplication)->CreateTrigger();
    trigger->UpdateForNew();
    const auto& application = static_cast<const TApplicationTrigger&>(*trigger);
    EXPECT_EQ(application.GetTarget().GetKind(), kApplicationTargetSpecific);
    EXPECT_EQ(application.GetTargetApplication().GetName(), XApplicationIdentifier::FinderDefaultApplication().GetName());
}

TEST(TriggerEditorHooks, RemoteExampleURLAndNameParts)
{
    const auto trigger = Load({{"MacroTriggerType", "Remote"}, {"Name", "abcdefgh/ijklmnop"}, {"Shared", true}});
    const auto& remote = static_cast<const TRemoteTrigger&>(*trigger);
    EXPECT_EQ(remote.GetExampleURL(),
              qvr::localized(QStringLiteral("qvRemoteTriggerURLPrefix")) + QStringLiteral("abcdefgh/ijklmnop?TriggerValue"));
    EXPECT_EQ(remote.GetSharedName(), QStringLiteral("abcdefgh"));
    EXPECT_EQ(remote.GetLocalName(), QStringLiteral("ijklmnop"));
}

TEST(TriggerEditorHooks, SearchWithNothingToFindMatchesEveryTrigger)
{
    const auto folder = Load(FolderEntry());
    EXPECT_TRUE(folder->MatchesTextSearch(StringSearcher(QString())));
    EXPECT_FALSE(folder->MatchesTextSearch(StringSearcher(QStringLiteral("zqxjvwk"))));
}
} // namespace

namespace
{
TEST(TriggerEditorHooks, RecordedDeviceElementReplacesTheOldOneOrNothing)
{
    HIDTriggerElement recorded;
    recorded.vid = 0x1234, recorded.pid = 0x5678, recorded.epage = 9, recorded.eusage = 1, recorded.cookie = 288;
    QVariantMap dictionary;
    THIDTrigger::SaveHIDTriggerElementToDictionary(QStringLiteral("Pad Button 1"), QStringLiteral("B1"), recorded, dictionary);
    EXPECT_EQ(THIDTrigger::HIDTriggerElementNameFromDictionary(dictionary), QStringLiteral("Pad Button 1"));
    EXPECT_EQ(THIDTrigger::HIDTriggerElementNameFromDictionary(QVariantMap{{"ElementName", qint64(3)}}), std::nullopt);

    auto trigger = TTriggerFactory::GetTriggerFactory(kTriggerTypeHID)->CreateTrigger();
    auto& hid = static_cast<THIDTrigger&>(*trigger);
    hid.SetElementAndNameFromDictionary(dictionary);
    EXPECT_EQ(hid.GetElementName(), QStringLiteral("Pad Button 1"));
    EXPECT_EQ(hid.GetElementShortName(), QStringLiteral("B1"));
    EXPECT_EQ(hid.GetElement().pid, 0x5678u);
    EXPECT_EQ(hid.GetElement().cookie, 288u);

    // Not an element: logged, and the trigger keeps what it had.
    hid.SetElementAndNameFromDictionary(QVariantMap{{"ElementName", "Broken"}});
    EXPECT_EQ(hid.GetElementName(), QStringLiteral("Pad Button 1"));
    EXPECT_EQ(hid.GetElement().vid, 0x1234u);

    hid.ClearElement();
    EXPECT_TRUE(hid.GetElement().IsNone());
    EXPECT_EQ(hid.GetElementName(), QStringLiteral("None"));
    EXPECT_EQ(hid.GetElementShortName(), QStringLiteral("-"));
}

TEST(TriggerEditorHooks, RemoteNamesCombineIntoAPair)
{
    EXPECT_EQ(TRemoteTrigger::CombinedSharedAndLocalName(QStringLiteral("abcdefgh"), QStringLiteral("ijklmnop")),
              QStringLiteral("abcdefgh/ijklmnop"));
}
} // namespace

namespace
{
TEST(TriggerEditorHooks, TypesWithAPaneOfTheirOwnMayBeAddedSeveralTimes)
{
    // Type -> the pane that edits it; the others show the generic pane and come once per macro.
    const std::map<TriggerType, QString> panes{
        {kTriggerTypeHotKey, "THotKeyTriggerEditor"},
        {kTriggerTypeApplication, "TApplicationTriggerEditor"},
        {kTriggerTypeTime, "TTimeTriggerEditor"},
        {kTriggerTypePeriodic, "TPeriodicTriggerEditor"},
        {kTriggerTypeStatusMenu, "TStatusMenuTriggerEditor"},
        {kTriggerTypeTypedString, "TTypedStringTriggerEditor"},
        {kTriggerTypeMIDI, "TMIDITriggerEditor"},
        {kTriggerTypeVolume, "TVolumeTriggerEditor"},
        {kTriggerTypeUSBDevice, "TUSBDeviceTriggerEditor"},
        {kTriggerTypeWirelessNetwork, "TWirelessNetworkTriggerEditor"},
        {kTriggerTypeHID, "THIDTriggerEditor"},
        {kTriggerTypeFocusedWindow, "TFocusedWindowTriggerEditor"},
        {kTriggerTypeFolder, "TFolderTriggerEditor"},
        {kTriggerTypeGesture, "TGestureTriggerEditor"},
        {kTriggerTypeRemote, "TRemoteTriggerEditor"},
        {kTriggerTypeIdle, "TIdleTriggerEditor"},
        {kTriggerTypeCron, "TCronTriggerEditor"},
        {kTriggerTypeGroupStatusMenu, "TGroupStatusMenuTriggerEditor"},
        {kTriggerTypeSubroutine, "TSubroutineTriggerEditor"},
    };
    for (int number = 0; number < kTriggerTypeCount; ++number)
    {
        const auto type = static_cast<TriggerType>(number);
        SCOPED_TRACE(TBaseTrigger::TypeName(type).toStdString() + " (" + std::to_string(number) + ")");
        const TTriggerFactory* factory = TTriggerFactory::GetTriggerFactory(type);
        ASSERT_EQ(factory->GetTriggerType(), type);
        const auto pane = panes.find(type);
        EXPECT_EQ(factory->TriggerEditor(), pane == panes.end() ? QString() : pane->second);
        EXPECT_EQ(factory->CanAddMultipleTriggersOfThisType(), pane != panes.end());
        EXPECT_EQ(TTriggerFactory::CanAddMultipleTriggersOfThisType(type), pane != panes.end());
        // A trigger asks its type's factory.
        const std::unique_ptr<TBaseTrigger> trigger = factory->CreateTrigger();
        EXPECT_EQ(trigger->TriggerEditor(), factory->TriggerEditor());
        EXPECT_EQ(trigger->CanAddMultipleTriggersOfThisType(), pane != panes.end());
    }
    // Outside the table: the hot-key factory answers.
    EXPECT_TRUE(TTriggerFactory::CanAddMultipleTriggersOfThisType(static_cast<TriggerType>(kTriggerTypeCount)));
}

TEST(TriggerEditorHooks, TheHotKeyPaneOffersThreeToTenTapCounts)
{
    const struct
    {
        int64_t preference;
        int taps;
    } cases[] = {{0, 3}, {3, 3}, {4, 4}, {10, 10}, {50, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(THotKeyTriggerManager::MaxTapsShowInEditor(c.preference), c.taps) << c.preference;
    const int taps = THotKeyTriggerManager::MaxTapsShowInEditor();
    EXPECT_TRUE(taps >= 3 && taps <= 10) << taps;
}
} // namespace
