#include <typeinfo>

#include <QProcess>

#include "TestSupport.h"
#include "TriggerTestSupport.h"
#include "Triggers/TSubroutineTrigger.h"
#include "Triggers/TTriggerFactory.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{

using TriggerTests::TriggerTest;

QVariantMap Entry(const char* name, const char* subtype = nullptr)
{
    QVariantMap entry{{QStringLiteral("MacroTriggerType"), QString::fromLatin1(name)}};
    if (subtype)
        entry.insert(QStringLiteral("ExecuteType"), QString::fromLatin1(subtype));
    return entry;
}

TEST_F(TriggerTest, StoredNamesLoadAsTheirTypesAndSaveUnderTheCurrentNames)
{
    struct Case
    {
        const char* name;
        const char* subtype;
        TriggerType type;
        const char* savedName;
    };
    const Case cases[] = {
        {"HotKey", nullptr, kTriggerTypeHotKey, "HotKey"},
        {"Time", "Time", kTriggerTypeTime, "Time"},
        {"Time", "While", kTriggerTypePeriodic, "Time"},
        {"Time", "Launch", kTriggerTypeEngineLaunch, "Time"},
        {"Time", "Login", kTriggerTypeLogin, "Time"},
        {"FloatingPalette", nullptr, kTriggerTypeMacroPalette, "MacroPalette"},
        {"MacroPalette", nullptr, kTriggerTypeMacroPalette, "MacroPalette"},
        {"MenuBar", nullptr, kTriggerTypeStatusMenu, "StatusMenu"},
        {"FocussedWindow", nullptr, kTriggerTypeFocusedWindow, "FocussedWindow"},
        {"USBDevice", nullptr, kTriggerTypeUSBDevice, "USBDevice"},
        {"Space", nullptr, kTriggerTypeSpace, "Space"},
        // A subtype beside a name that is not "Time" is not the trigger's: it is dropped.
        {"Wake", "While", kTriggerTypeWake, "Wake"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + "/" + (c.subtype ? c.subtype : ""));
        QVariantMap entry = Entry(c.name, c.subtype);
        if (c.type == kTriggerTypeHotKey)
        {
            entry.insert(QStringLiteral("KeyCode"), qint64(12));
            entry.insert(QStringLiteral("Modifiers"), qint64(0));
        }
        const std::unique_ptr<TBaseTrigger> trigger = TBaseTrigger::CreateFromPropertyList(entry);
        EXPECT_EQ(trigger->GetTriggerType(), c.type);
        const QVariantMap saved = trigger->CopyToPropertyList();
        EXPECT_EQ(saved.value(QStringLiteral("MacroTriggerType")),
                  QVariant(QString::fromLatin1(c.savedName)));
        const char* subtype = TBaseTrigger::TimeSubtypeName(c.type);
        EXPECT_EQ(saved.value(QStringLiteral("ExecuteType")),
                  subtype ? QVariant(QString::fromLatin1(subtype)) : QVariant());
        // And back again to the same type.
        EXPECT_EQ(TBaseTrigger::CreateFromPropertyList(saved)->GetTriggerType(), c.type);
    }
}

TEST_F(TriggerTest, UnreadableEntriesThrowTheirTexts)
{
    QVariantMap numberSubtype = Entry("Time");
    numberSubtype.insert(QStringLiteral("ExecuteType"), qint64(3));
    const std::pair<QVariant, const char*> cases[] = {
        {QStringLiteral("HotKey"), "dictionary && dictionary->IsCorrectTypeID()"},
        {QVariantList{Entry("Wake")}, "dictionary && dictionary->IsCorrectTypeID()"},
        {Entry("Time"), "gotExecuteType"},
        {Entry("Time", "Daily"), "gotExecuteType"},
        {Entry("Time", "while"), "gotExecuteType"},
        {numberSubtype, "gotExecuteType"},
        {Entry("time", "Time"), "false"},
        {Entry("NoSuchTrigger"), "false"},
        {QVariantMap(), "false"},
        {QVariantMap{{QStringLiteral("MacroTriggerType"), qint64(0)}}, "false"},
        // The type's own loading: a hot key without its key code.
        {Entry("HotKey"), "dictionary->Get( CFSTR(\"KeyCode\"), mKeyCode )"},
    };
    for (const auto& [entry, message] : cases)
    {
        try
        {
            TBaseTrigger::CreateFromPropertyList(entry);
            ADD_FAILURE() << "no exception for " << message;
        }
        catch (const XException& e)
        {
            EXPECT_EQ(e.Message(), QString::fromLatin1(message));
        }
    }
}

TEST_F(TriggerTest, FactoriesCreateTheirTypesClassesAndManagers)
{
    const char* classes[kTriggerTypeCount] = {
        "THotKeyTrigger",
        "TAppearanceTrigger",
        "TApplicationTrigger",
        "TTimeTrigger",
        "TPeriodicTrigger",
        "TEngineLaunchTrigger",
        "TLoginTrigger",
        "TWakeTrigger",
        "TSleepTrigger",
        "TUnlockTrigger",
        "TMacroPaletteTrigger",
        "TStatusMenuTrigger",
        "TPublicWebTrigger",
        "TTypedStringTrigger",
        "TMIDITrigger",
        "TVolumeTrigger",
        "TUSBDeviceTrigger",
        "TWirelessNetworkTrigger",
        "THIDTrigger",
        "TClipboardTrigger",
        "TFocusedWindowTrigger",
        "TFolderTrigger",
        "TClipboardFilterTrigger",
        "TGestureTrigger",
        "TRemoteTrigger",
        "TAudioOutputDeviceTrigger",
        "TIdleTrigger",
        "TCronTrigger",
        "TDraggedFileTrigger",
        "TDisplayTrigger",
        "TGroupStatusMenuTrigger",
        "TPowerTrigger",
        "TSubroutineTrigger",
        "TSpaceTrigger",
    };
    for (int type = 0; type < kTriggerTypeCount; ++type)
    {
        SCOPED_TRACE(classes[type]);
        const TTriggerFactory* factory = TTriggerFactory::GetTriggerFactory(TriggerType(type));
        const std::unique_ptr<TBaseTrigger> trigger = factory->CreateTrigger();
        EXPECT_EQ(trigger->GetTriggerType(), type);
        EXPECT_EQ(trigger->GetFactory(), factory);
        // Mangled names hold the class name with its length in front.
        const std::string expected = std::to_string(strlen(classes[type])) + classes[type];
        EXPECT_NE(std::string(typeid(*trigger).name()).find(expected), std::string::npos)
            << typeid(*trigger).name();
        const std::string manager = std::string(classes[type]) + "Manager";
        const std::unique_ptr<TBaseTriggerTypeManager> created = factory->CreateTriggerManager();
        EXPECT_EQ(created->GetTriggerType(), type);
        EXPECT_NE(std::string(typeid(*created).name()).find(std::to_string(manager.size()) + manager),
                  std::string::npos)
            << typeid(*created).name();
        EXPECT_EQ(created->CastTrigger(trigger.get()), trigger.get());
        EXPECT_EQ(TTriggerManagerDomain::GetTriggerManagerOfType(TriggerType(type))->GetTriggerType(), type);
        // Every type describes itself with its own title.
        EXPECT_EQ(trigger->GetTriggerTypeDescription(),
                  qvr::localized(TTriggerFactory::GetTriggerTitleKey(TriggerType(type))));
        EXPECT_NE(trigger->GetTriggerTypeDescription(),
                  TTriggerFactory::GetTriggerTitleKey(TriggerType(type)));
    }
    // A manager refuses another type's trigger.
    const std::unique_ptr<TBaseTrigger> wake =
        TTriggerFactory::GetTriggerFactory(kTriggerTypeWake)->CreateTrigger();
    EXPECT_EQ(TTriggerManagerDomain::GetTriggerManagerOfType(kTriggerTypeSleep)->CastTrigger(wake.get()),
              nullptr);
}

TEST_F(TriggerTest, OutOfRangeTypesGetTheHotKeyFactory)
{
    for (int type : {0, -1, 34, 1000})
        EXPECT_EQ(TTriggerFactory::GetTriggerFactory(TriggerType(type)),
                  TTriggerFactory::GetTriggerFactory(kTriggerTypeHotKey))
            << type;
    EXPECT_EQ(TTriggerFactory::GetTriggerFactory(TriggerType(33))->CreateTrigger()->GetTriggerType(),
              kTriggerTypeSpace);
}

TEST_F(TriggerTest, TypesSharingAnIconEntryHaveSeparateIcons)
{
    const XIcon& wake = TTriggerFactory::GetTriggerFactory(kTriggerTypeWake)->GetTriggerIcon();
    const XIcon& sleep = TTriggerFactory::GetTriggerFactory(kTriggerTypeSleep)->GetTriggerIcon();
    EXPECT_EQ(wake.GetRegistry(), QVIconRegistry::kWakeTrigger);
    EXPECT_EQ(wake, sleep);
    EXPECT_NE(&wake, &sleep);
    EXPECT_EQ(TTriggerFactory::GetTriggerFactory(kTriggerTypeEngineLaunch)->GetTriggerIcon().GetRegistry(),
              QVIconRegistry::kQuavrel);
    EXPECT_EQ(TTriggerFactory::GetTriggerFactory(kTriggerTypeSleep)->CreateTrigger()->GetXIcon(), sleep);
}

TEST_F(TriggerTest, TypeLevelTitlesJoinTheNameAndTheTimeSubtype)
{
    const std::pair<TriggerType, const char*> cases[] = {
        {kTriggerTypeHotKey, "Hot Key Trigger"},
        {kTriggerTypePeriodic, "Periodic Trigger"},
        {kTriggerTypeTime, "Time of Day Trigger"},
        {kTriggerTypeLogin, "Login Trigger"},
        {kTriggerTypeFocusedWindow, "Focused Window Trigger"},
    };
    for (const auto& [type, title] : cases)
        EXPECT_EQ(TTriggerFactory::GetTriggerTypeDescription(type), QString::fromUtf8(title)) << int(type);
}

TEST_F(TriggerTest, EveryTriggerAndEveryCloneTakesTheNextSerialNumber)
{
    const std::unique_ptr<TBaseTrigger> first =
        TTriggerFactory::GetTriggerFactory(kTriggerTypeWake)->CreateTrigger();
    const std::unique_ptr<TBaseTrigger> second =
        TTriggerFactory::GetTriggerFactory(kTriggerTypeSleep)->CreateTrigger();
    const std::unique_ptr<TBaseTrigger> clone = first->Clone();
    EXPECT_NE(first->GetSerialNumber(), 0u);
    EXPECT_EQ(second->GetSerialNumber(), first->GetSerialNumber() + 1);
    EXPECT_EQ(clone->GetSerialNumber(), first->GetSerialNumber() + 2);
    EXPECT_EQ(clone->GetTriggerType(), kTriggerTypeWake);
}

// The first trigger of a process is 1 and its clone 2, with the clone's settings.
QV_TEST_CHILD(FirstTriggerSerialNumbers)
{
    const std::unique_ptr<TBaseTrigger> first = TBaseTrigger::CreateFromPropertyList(
        QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("Subroutine")},
                    {QStringLiteral("Parameters"), QVariantList{QStringLiteral("Local A")}}});
    const std::unique_ptr<TBaseTrigger> clone = first->Clone();
    const bool sameSettings =
        clone->CopyToPropertyList() == first->CopyToPropertyList() && !clone->GetMacro();
    return sameSettings ? int(first->GetSerialNumber() * 10 + clone->GetSerialNumber()) : 99;
}

TEST(TriggerSerialNumbers, TheFirstTriggerOfAProcessIsOneAndItsCloneTwo)
{
    auto child = TestSupport::StartChild(QStringLiteral("FirstTriggerSerialNumbers"));
    ASSERT_TRUE(child && child->waitForFinished(30000));
    EXPECT_EQ(child->exitCode(), 12);
}

} // namespace
