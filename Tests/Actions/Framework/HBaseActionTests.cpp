#include <gtest/gtest.h>

#include "Actions/ActionTestSupport.h"
#include "Actions/Framework/HActionTypeInfo.h"
#include "Actions/StandIn/HStandInAction.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"

namespace
{
QString ThrownMessage(const QVariant& object)
{
    try
    {
        HBaseAction::CreateFromPropertyList(object);
    }
    catch (const XException& exception)
    {
        return exception.Message();
    }
    return QStringLiteral("no exception");
}

QVariantMap Saved(const HBaseAction& action)
{
    return action.CopyToPropertyList(false);
}
} // namespace

TEST(HActionTypes, TableHasEveryNameOnceInValueOrder)
{
    EXPECT_EQ(kHActionTypeCount, 176);
    EXPECT_EQ(kHActionTypeNames[176], nullptr);
    EXPECT_STREQ(kHActionTypeNames[0], "ProgramSwitcher");
    EXPECT_STREQ(kHActionTypeNames[84], "Pause");
    EXPECT_STREQ(kHActionTypeNames[175], "GetLocation");
    EXPECT_STREQ(kHActionTypeTitleKeys[68], "hkPressButtonItem");
    EXPECT_STREQ(kHActionTypeTitleKeys[102], "hkClipboardSwitcher");
    EXPECT_STREQ(kHActionTypeTitleKeys[84], "hkPause");
    QSet<QString> names;
    for (int i = 0; i < kHActionTypeCount; ++i)
    {
        names.insert(kHActionTypeNames[i]);
        HActionType type;
        ASSERT_TRUE(HActionTypeFromName(kHActionTypeNames[i], &type));
        EXPECT_EQ(static_cast<int>(type), i);
    }
    EXPECT_EQ(names.size(), 176);
    EXPECT_STREQ(GetHActionTypeInfo(HActionType::HideCurrent).className, "AHideApplications");
    EXPECT_STREQ(GetHActionTypeInfo(HActionType::SwitchToLastApplication).className, "ALastApplication");
    EXPECT_EQ(GetHActionTypeInfo(HActionType::HideCurrent).kind, 2);
    EXPECT_EQ(GetHActionTypeInfo(HActionType::QuitOthers).kind, 1);
}

TEST(HActionFactory, CreatesEveryTypeAndNothingBeyond)
{
    for (int i = 0; i < kHActionTypeCount; ++i)
    {
        const auto type = static_cast<HActionType>(i);
        const auto action = HBaseAction::CreateActionOfType(type);
        ASSERT_TRUE(action) << i;
        EXPECT_EQ(action->GetActionType(), GetHActionTypeInfo(type).reports);
        EXPECT_EQ(action->GetActionUID(), 0);
    }
    EXPECT_EQ(HBaseAction::CreateActionOfType(static_cast<HActionType>(176)), nullptr);
    EXPECT_EQ(HBaseAction::CreateActionOfType(static_cast<HActionType>(1000)), nullptr);
    EXPECT_EQ(HBaseAction::CreateActionOfType(static_cast<HActionType>(-1)), nullptr);
}

TEST(HActionFactory, RefusesWhatItCannotUnderstand)
{
    struct Case
    {
        QVariant object;
        const char* message;
    } cases[] = {
        {QVariantList{}, "actionDictionary && actionDictionary->IsCorrectTypeID()"},
        {QVariant(), "actionDictionary && actionDictionary->IsCorrectTypeID()"},
        {QVariantMap{}, "good"},
        {QVariantMap{{"MacroActionType", "pause"}}, "good"},
        {QVariantMap{{"MacroActionType", qint64(84)}}, "good"},
        {QVariantMap{{"MacroActionType", "NoSuchAction"}}, "good"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThrownMessage(c.object), QString::fromLatin1(c.message));
}

namespace
{
// A stand-in for a type that has a time-out and can fail, loaded as the factory loads one.
std::unique_ptr<HBaseAction> StandIn(HActionType type, const QVariantMap& dictionary)
{
    auto action = std::make_unique<HStandInAction>(type);
    action->InitializeFromDictionary(dictionary);
    return action;
}
} // namespace

TEST(HActionFactory, LegacyAndMultiTypeNames)
{
    struct Case
    {
        const char* stored;
        HActionType reported;
        const char* saved;
        const char* classKey; // a key of the class, saved back
        bool value = false;   // its value, one that the class writes
    } cases[] = {
        {"CustomPrompt", HActionType::CustomPrompt, "CustomPrompt", "Asynchronously", true},
        {"ClipboardSwitcherCut", HActionType::ClipboardSwitcherPaste, "ClipboardSwitcherPaste", "SwitcherUnderMouse", true},
        {"ClipboardSwitcherCopy", HActionType::ClipboardSwitcherPaste, "ClipboardSwitcherPaste", "SwitcherUnderMouse", true},
        {"HideCurrent", HActionType::HideCurrent, "HideCurrent", "HonorExcluded"},
        {"QuitOthers", HActionType::QuitOthers, "QuitOthers", "HonorExcluded"},
    };
    for (const Case& c : cases)
    {
        const auto action = Load({{"MacroActionType", c.stored}, {c.classKey, c.value}});
        EXPECT_EQ(action->GetActionType(), c.reported) << c.stored;
        const QVariantMap saved = Saved(*action);
        EXPECT_EQ(saved.value("MacroActionType").toString(), c.saved);
        EXPECT_TRUE(PlistEqual(saved.value(c.classKey), c.value)) << "class keys are kept";
    }
}

TEST(HBaseAction, NewActionWritesOnlyTypeClassKeysAndTimeOutRule)
{
    // Pause has a time-out: "TimeOutAbortsMacro" is always written.
    const auto pause = HBaseAction::CreateActionOfType(HActionType::Pause);
    EXPECT_EQ(Saved(*pause), (QVariantMap{{"MacroActionType", "Pause"}, {"Time", "1.5"}, {"TimeOutAbortsMacro", true}}));
    // Log has none and cannot fail: nothing but its own key.
    const auto log = HBaseAction::CreateActionOfType(HActionType::Log);
    EXPECT_EQ(Saved(*log), (QVariantMap{{"MacroActionType", "Log"}, {"Text", "Message"}}));
}

TEST(HBaseAction, TimeOutKeysFollowTheClassPolicy)
{
    struct Case
    {
        HActionType type;
        double period;
        bool aborts;
        bool notify;
        QVariantMap expected; // the base keys written
    } cases[] = {
        {HActionType::Pause, 0.005, true, true, {{"TimeOutAbortsMacro", true}}},
        {HActionType::Pause, 0.0051, true, true, {{"TimeOutAbortsMacro", true}, {"TimeOutPeriod", 0.0051}}},
        {HActionType::Pause, 0, false, false, {{"TimeOutAbortsMacro", false}}},
        {HActionType::Pause, 0, false, true, {{"TimeOutAbortsMacro", false}, {"NotifyOnTimeOut", true}}},
        // No time-out: none of the three keys, whatever the fields hold.
        {HActionType::Log, 30, false, true, {}},
    };
    for (const Case& c : cases)
    {
        auto action = HBaseAction::CreateActionOfType(c.type);
        action->SetTimeOutPeriod(c.period);
        action->SetTimeOutAbortsMacro(c.aborts);
        action->SetNotifyOnTimeOut(c.notify);
        QVariantMap saved = Saved(*action);
        QVariantMap base;
        for (const char* key : {"TimeOutPeriod", "TimeOutAbortsMacro", "NotifyOnTimeOut"})
            if (saved.contains(key))
                base.insert(key, saved.value(key));
        EXPECT_TRUE(PlistEqual(base, c.expected)) << c.period << " " << c.aborts << " " << c.notify;
    }

    // NotifyOnTimeOut missing takes TimeOutAbortsMacro's value.
    const auto loaded = Load({{"MacroActionType", "Pause"}, {"TimeOutAbortsMacro", false}});
    EXPECT_FALSE(loaded->TimeOutAbortsMacro());
    EXPECT_FALSE(loaded->NotifyOnTimeOut());
    EXPECT_EQ(loaded->TimeOutPeriod(), 356400);
    const auto own = Load({{"MacroActionType", "Pause"}, {"TimeOutPeriod", qint64(3)}});
    EXPECT_EQ(own->TimeOutPeriod(), 3);
}

TEST(HBaseAction, StopOnFailureCollapsesToTheClassDefault)
{
    // ReadFile can fail and does not stop by default; SplitPath stops by default.
    auto readFile = Load({{"MacroActionType", "ReadFile"}, {"StopOnFailure", false}});
    EXPECT_EQ(readFile->GetStopOnFailure(), kStopOnFailureNo);
    EXPECT_FALSE(Saved(*readFile).contains("StopOnFailure")) << "equal to the default: dropped";
    readFile = Load({{"MacroActionType", "ReadFile"}, {"StopOnFailure", true}, {"NotifyOnFailure", false}});
    EXPECT_TRUE(PlistEqual(Saved(*readFile).value("StopOnFailure"), true));
    EXPECT_TRUE(PlistEqual(Saved(*readFile).value("NotifyOnFailure"), false));

    const auto split = HBaseAction::CreateActionOfType(HActionType::SplitPath);
    EXPECT_TRUE(split->EffectiveStopOnFailure());
    // A class that cannot fail writes neither key.
    auto log = HBaseAction::CreateActionOfType(HActionType::Log);
    log->SetStopOnFailure(kStopOnFailureYes);
    log->SetNotifyOnFailure(false);
    EXPECT_FALSE(Saved(*log).contains("StopOnFailure"));
    EXPECT_FALSE(Saved(*log).contains("NotifyOnFailure"));

    // Mistyped: the class default.
    EXPECT_EQ(Load({{"MacroActionType", "ReadFile"}, {"StopOnFailure", qint64(1)}})->GetStopOnFailure(),
              kStopOnFailureClassDefault);
}

TEST(HBaseAction, ColoursNamesNotesAndIdentity)
{
    struct Case
    {
        QVariant color;
        HActionColorType expected;
    } colors[] = {
        {"Green", kActionColorGreen}, {"Search", kActionColorSearch}, {"green", kActionColorNone},
        {"Blue", kActionColorNone},   {qint64(4), kActionColorNone},  {"None", kActionColorNone},
    };
    for (const auto& c : colors)
        EXPECT_EQ(Load({{"MacroActionType", "Log"}, {"Text", "x"}, {"ActionColor", c.color}})->GetActionColor(), c.expected);

    auto action = Load({{"MacroActionType", "Log"}, {"Text", "x"},
                        {"ActionColor", "Purple"},
                        {"ActionName", "Named"},
                        {"ActionNotes", ""},
                        {"ActionUID", qint64(-9)},
                        {"IsActive", false},
                        {"IsDisclosed", false}});
    const QVariantMap saved = Saved(*action);
    EXPECT_EQ(saved.value("ActionColor").toString(), "Purple");
    EXPECT_EQ(saved.value("ActionName").toString(), "Named");
    EXPECT_FALSE(saved.contains("ActionNotes")) << "empty notes are not written";
    EXPECT_TRUE(PlistEqual(saved.value("ActionUID"), qint64(-9)));
    EXPECT_TRUE(PlistEqual(saved.value("IsActive"), false));
    EXPECT_TRUE(PlistEqual(saved.value("IsDisclosed"), false));
    EXPECT_EQ(action->GetActionDescriptionString(), "Named");
    EXPECT_TRUE(action->MacroUseGetActionDescriptionStringForTitle());
    EXPECT_TRUE(action->GetActionDescriptionXIconWithDisabledBadge().IsDimmed());

    // An identity stored as text is ignored.
    const auto text = Load({{"MacroActionType", "Log"}, {"Text", "x"}, {"ActionUID", "12"}});
    EXPECT_EQ(text->GetActionUID(), 0);
    EXPECT_FALSE(Saved(*text).contains("ActionUID"));
    EXPECT_EQ(Load({{"MacroActionType", "Log"}, {"Text", "x"}, {"ActionUID", 12.0}})->GetActionUID(), 12);
}

TEST(HBaseAction, SettingsChangedAfterLoadAreWhatIsSaved)
{
    // The loaded values of the base keys must not come back once the settings change.
    auto action = StandIn(HActionType::CustomPrompt, {{"MacroActionType", "CustomPrompt"},
                                                      {"ActionColor", "Purple"},
                                                      {"ActionName", "Named"},
                                                      {"ActionNotes", "notes"},
                                                      {"IsActive", false},
                                                      {"IsDisclosed", false},
                                                      {"StopOnFailure", true},
                                                      {"NotifyOnFailure", false},
                                                      {"Source", "/tmp/a"}});
    action->SetActionColor(kActionColorNone);
    action->SetActionName(QString());
    action->SetActionNotes(QString());
    action->SetIsActive(true);
    action->SetIsDisclosed(true);
    action->SetStopOnFailure(kStopOnFailureClassDefault);
    action->SetNotifyOnFailure(true);
    const QVariantMap saved = Saved(*action);
    // The type has a time-out, whose setting is always written.
    EXPECT_EQ(saved.keys(), QStringList({"MacroActionType", "Source", "TimeOutAbortsMacro"}));
    EXPECT_EQ(static_cast<HStandInAction&>(*action).KeptKeys().keys(), QStringList({"Source"}));
}

TEST(HBaseAction, CloneKeepsIdentityAndSettingsButNotFailure)
{
    auto action = Load({{"MacroActionType", "CustomPrompt"},
                        {"ActionUID", qint64(77)},
                        {"ActionName", "Read"},
                        {"ActionNotes", "notes"},
                        {"UseText", false},
                        {"Path", "/nonexistent/prompt.html"}});
    action->DoAction(); // a prompt on a file that is not there fails
    ASSERT_TRUE(action->ThisActionHasFailed());
    const auto clone = action->Clone();
    EXPECT_EQ(clone->GetActionUID(), 77);
    EXPECT_EQ(clone->GetActionType(), HActionType::CustomPrompt);
    EXPECT_EQ(clone->GetActionName(), "Read");
    EXPECT_EQ(clone->GetActionNotes(), "notes");
    EXPECT_FALSE(clone->ThisActionHasFailed());
    EXPECT_TRUE(PlistEqual(Saved(*clone), Saved(*action)));
    EXPECT_TRUE(clone->IsA(action.get()));
}

TEST(HBaseAction, TitlesIconsAndSearchStrings)
{
    EXPECT_EQ(HBaseAction::GetActionTypeTitle(static_cast<HActionType>(176)), "Unknown Action");
    EXPECT_EQ(HBaseAction::GetActionTypeTitle(HActionType::Pause), "Pause");
    EXPECT_EQ(HBaseAction::GetActionTypeTitle(HActionType::iTunesControl), "Control Music");
    EXPECT_EQ(HBaseAction::GetActionTypeXIcon(HActionType::Pause).GetRegistry(), QVIconRegistry::kTimeTrigger);
    // Badged types are composites: drawn over their type's icon, never saved.
    const XIcon quit = HBaseAction::GetActionTypeXIcon(HActionType::QuitAll);
    EXPECT_EQ(quit.GetSaveFormat(), XIconSaveFormat::kCantSave);
    EXPECT_TRUE(quit.Defined());
    EXPECT_EQ(HBaseAction::GetActionTypeXIcon(HActionType::SwitchToNextApplication).GetSaveFormat(),
              XIconSaveFormat::kCantSave);
    EXPECT_FALSE(HBaseAction::GetActionTypeXIcon(static_cast<HActionType>(176)).Defined());

    const auto action = Load({{"MacroActionType", "Pause"}, {"ActionUID", qint64(5)}, {"ActionNotes", "why"}});
    StringSearchee searchee;
    action->AddMatchStrings(searchee);
    using K = StringSearchee::Kind;
    EXPECT_EQ(searchee.Elements(), (std::vector<StringSearchee::Element>{
                                       {K::kText, "Pause"}, {K::kText, "Pause for 1.5 Seconds"},
                                       {K::kText, "Pause for 1.5 Seconds"}, {K::kAction, "5"}, {K::kText, "Wait"},
                                       {K::kText, "Delay"}, {K::kNote, "why"}, {K::kText, "1.5"},
                                       {K::kText, "Wait"}}));
}

TEST(HBaseAction, PoliciesThatDependOnSettings)
{
    EXPECT_FALSE(HBaseAction::CreateActionOfType(HActionType::FindImage)->HasTimeOut());
    const auto waiting = Load({{"MacroActionType", "FindImage"}, {"WaitForImage", true}});
    EXPECT_TRUE(waiting->HasTimeOut());
    EXPECT_EQ(waiting->TimeOutPeriod(), 60);
    EXPECT_TRUE(HBaseAction::CreateActionOfType(HActionType::SafariControl)->HasTimeOut()) << "NewTab waits by default";
    EXPECT_FALSE(Load({{"MacroActionType", "SafariControl"}, {"Command", "ClickLink"}})->HasTimeOut());
    // Scripts, plug-ins included, run for at most 99 hours by default.
    EXPECT_TRUE(HBaseAction::CreateActionOfType(HActionType::PlugIn)->HasTimeOut());

    EXPECT_FALSE(HBaseAction::CreateActionOfType(HActionType::SetVariableToText)->ActionCanFail());
    for (const char* bad : {"", "1abc", "a-b", "  "})
        EXPECT_TRUE(Load({{"MacroActionType", "SetVariableToText"}, {"Variable", bad}})->ActionCanFail()) << bad;
    EXPECT_FALSE(Load({{"MacroActionType", "SetVariableToText"}, {"Variable", " Local My_Var 2 "}})->ActionCanFail());
}

// Descriptions whose localised format (or unit) is chosen by a stored name: every name of each
// list gives its own text, never the key, and the singular of a pause unit stays apart.
TEST(HBaseAction, DescriptionsChosenByStoredName)
{
    struct Row
    {
        QVariantMap keys;
        QString expected;
    };
    const auto typed = [](const char* type, QVariantMap keys)
    {
        keys.insert(QStringLiteral("MacroActionType"), QString::fromLatin1(type));
        return keys;
    };
    const std::vector<Row> rows = {
        {typed("InsertText", {{"Action", "ByTyping"}, {"Text", "hi"}}), QStringLiteral("Type “hi”")},
        {typed("InsertText", {{"Action", "ByPasting"}, {"Text", "hi"}}), QStringLiteral("Paste “hi”")},
        {typed("InsertText", {{"Action", "ByPastingStyles"}, {"Text", "hi"}}),
         QStringLiteral("Paste styled “hi”")},
        {typed("InsertText", {{"Action", "DisplayWindow"}, {"Text", "hi"}}),
         QStringLiteral("Display “hi” in a window")},
        {typed("SetVariableToText", {{"Where", "Prepend"}, {"Variable", "V"}, {"Text", "t"}}),
         QStringLiteral("Prepend Variable “V” with Text “t”")},
        {typed("SetVariableToText", {{"Where", "Set"}, {"Variable", "V"}, {"Text", "t"}}),
         QStringLiteral("Set Variable “V” to Text “t”")},
        {typed("SetVariableToText", {{"Where", "Append"}, {"Variable", "V"}, {"Text", "t"}}),
         QStringLiteral("Append to Variable “V” Text “t”")},
        {typed("SearchReplace", {{"Action", "CaseSensitiveString"}}), QStringLiteral("(Case Sensitive)")},
        {typed("SearchReplace", {{"Action", "IgnoreCaseString"}}), QStringLiteral("(Ignoring Case)")},
        {typed("SearchReplace", {{"Action", "CaseSensitiveRegEx"}}),
         QStringLiteral("Regular Expression (Case Sensitive)")},
        {typed("SearchReplace", {{"Action", "IgnoreCaseRegEx"}}),
         QStringLiteral("Regular Expression (Ignoring Case)")},
        {typed("Pause", {{"Time", "1"}, {"Unit", "Hundredths"}}), QStringLiteral("1 Hundredth")},
        {typed("Pause", {{"Time", "2"}, {"Unit", "Hundredths"}}), QStringLiteral("2 Hundredths")},
        {typed("Pause", {{"Time", "1"}, {"Unit", "Minutes"}}), QStringLiteral("1 Minute")},
        {typed("Pause", {{"Time", "3"}, {"Unit", "Hours"}}), QStringLiteral("3 Hours")},
        {typed("SimulateKeystroke",
               {{"KeyCode", qint64(0)}, {"Modifiers", qint64(0)}, {"Press", "PressAndHold"}}),
         QStringLiteral("Press and Hold Keystroke “")},
        {typed("SimulateKeystroke", {{"KeyCode", qint64(0)}, {"Modifiers", qint64(0)}, {"Press", "Release"}}),
         QStringLiteral("Release Keystroke “")},
    };
    for (const Row& row : rows)
    {
        const QString description = Load(row.keys)->GetActionDescriptionString();
        EXPECT_TRUE(description.contains(row.expected))
            << description.toStdString() << " lacks " << row.expected.toStdString();
    }
}
