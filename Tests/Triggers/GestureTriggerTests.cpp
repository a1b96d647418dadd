// Mouse gesture triggers: their saved form, what they require while drawing, which are useless,
// and their manager asked with the gesture drawn so far (as the gesture monitor asks it after
// each direction), with the conflict palette and the monitor's switch and zaps.
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "MFramework/GestureMonitor.h"
#include "Macros/MacroGroupDisplays.h"
#include "Platform/GlobalInputStream.h"
#include "TestSupport.h"
#include "TriggerTestSupport.h"
#include "Triggers/TGestureTrigger.h"
#include "Triggers/TGestureTriggerManager.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "XCAF/HandleFrontAppChangedReceiver.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{

constexpr qint64 kCommand = 0x100;
constexpr qint64 kShift = 0x200;
constexpr qint64 kCapsLock = 0x400;

QVariantMap Entry(const QVariantMap& own)
{
    QVariantMap entry{{QStringLiteral("MacroTriggerType"), QStringLiteral("Gesture")}};
    for (auto it = own.cbegin(); it != own.cend(); ++it)
        entry.insert(it.key(), it.value());
    return entry;
}

QVariantMap Gesture(const QString& gesture, const char* requirement, qint64 modifiers = 0, qint64 button = 0,
                    bool reverse = false)
{
    QVariantMap entry = Entry({{QStringLiteral("Gesture"), gesture},
                               {QStringLiteral("Requirement"), QString::fromLatin1(requirement)},
                               {QStringLiteral("Modifiers"), modifiers},
                               {QStringLiteral("Button"), button}});
    if (reverse)
        entry.insert(QStringLiteral("AllowReverse"), true);
    return entry;
}

std::string Text(const QVariantMap& map)
{
    return QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact).toStdString();
}

std::unique_ptr<TGestureTrigger> Load(const QVariantMap& entry)
{
    std::unique_ptr<TBaseTrigger> trigger = TBaseTrigger::CreateFromPropertyList(entry);
    return std::unique_ptr<TGestureTrigger>(dynamic_cast<TGestureTrigger*>(trigger.release()));
}

TEST(GestureTrigger, LoadingLimitsTheButtonAndSavesOnlyWhatTheRequirementUses)
{
    struct Case
    {
        QVariantMap entry;
        uint32_t modifiers;
        int32_t button;
        QVariantMap saved;
    };
    const QString up = QStringLiteral("↑");
    const Case cases[] = {
        {Entry({{QStringLiteral("Gesture"), up}, {QStringLiteral("Requirement"), QStringLiteral("UseMouse")},
                {QStringLiteral("Button"), 2}}),
         0, 3,
         {{QStringLiteral("Gesture"), up}, {QStringLiteral("Requirement"), QStringLiteral("UseMouse")},
          {QStringLiteral("Button"), qint64(3)}}},
        {Gesture(up, "UseMouse", 0, 9), 0, 6,
         {{QStringLiteral("Gesture"), up}, {QStringLiteral("Requirement"), QStringLiteral("UseMouse")},
          {QStringLiteral("Button"), qint64(6)}}},
        {Gesture(up, "UseModifiersAndMouse", kCommand | kCapsLock | 0x10000, 5, true), 0x100, 5,
         {{QStringLiteral("Gesture"), up}, {QStringLiteral("Requirement"), QStringLiteral("UseModifiersAndMouse")},
          {QStringLiteral("Modifiers"), kCommand}, {QStringLiteral("Button"), qint64(5)},
          {QStringLiteral("AllowReverse"), true}}},
        // Keys the requirement does not use are not read; the button still loads as 3.
        {Gesture(up, "UseModifiers", kShift, 5), 0x200, 3,
         {{QStringLiteral("Gesture"), up}, {QStringLiteral("Requirement"), QStringLiteral("UseModifiers")},
          {QStringLiteral("Modifiers"), kShift}}},
        {Gesture(up, "Nothing", kShift, 5), 0, 3,
         {{QStringLiteral("Gesture"), up}, {QStringLiteral("Requirement"), QStringLiteral("Nothing")}}},
        {Entry({{QStringLiteral("Gesture"), up}, {QStringLiteral("Requirement"), QStringLiteral("UseModifiersOrMouse")},
                {QStringLiteral("Modifiers"), -1}, {QStringLiteral("AllowReverse"), 1}}),
         0, 3,
         {{QStringLiteral("Gesture"), up}, {QStringLiteral("Requirement"), QStringLiteral("UseModifiersOrMouse")},
          {QStringLiteral("Modifiers"), qint64(0)}, {QStringLiteral("Button"), qint64(3)}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Text(c.entry));
        auto trigger = Load(c.entry);
        ASSERT_TRUE(trigger);
        EXPECT_EQ(trigger->GetModifiers(), c.modifiers);
        EXPECT_EQ(trigger->GetButton(), c.button);
        QVariantMap saved;
        trigger->SaveSubclassToDictionary(saved);
        EXPECT_TRUE(PlistEqual(saved, c.saved)) << Text(saved);
    }

    const std::pair<QVariantMap, QString> refused[] = {
        {Entry({{QStringLiteral("Requirement"), QStringLiteral("Nothing")}}),
         QStringLiteral("dictionary->Get( CFSTR(\"Gesture\"), gestureString )")},
        {Entry({{QStringLiteral("Gesture"), 5}, {QStringLiteral("Requirement"), QStringLiteral("Nothing")}}),
         QStringLiteral("dictionary->Get( CFSTR(\"Gesture\"), gestureString )")},
        {Entry({{QStringLiteral("Gesture"), up}, {QStringLiteral("Requirement"), QStringLiteral("usemouse")}}),
         QStringLiteral("good")},
        {Entry({{QStringLiteral("Gesture"), up}}), QStringLiteral("good")},
    };
    for (const auto& [entry, message] : refused)
    {
        SCOPED_TRACE(message.toStdString());
        try
        {
            Load(entry);
            ADD_FAILURE() << "loaded";
        }
        catch (const XException& exception)
        {
            EXPECT_EQ(exception.Message(), message);
        }
    }
}

TEST(GestureTrigger, RequirementsAndUselessGestures)
{
    const QString one = QStringLiteral("↑");
    const QString two = QStringLiteral("↑↘︎");
    struct Case
    {
        QVariantMap entry;
        bool useless;
        // Matches for (length, modifiers, button).
        std::vector<std::tuple<int, uint32_t, int32_t, bool>> matches;
    };
    const Case cases[] = {
        {Gesture(QString(), "UseModifiersAndMouse", kCommand, 3), true, {}},
        {Gesture(one, "Nothing"), true, {}},
        {Gesture(two, "Nothing"), false, {{2, 0, 0, true}, {2, 0x1B00, 4, true}}},
        {Gesture(one, "UseModifiers"), true, {}},
        {Gesture(one, "UseModifiers", kCommand), false,
         {{1, kCommand, 0, true}, {1, kCommand | kCapsLock, 0, true}, {1, kCommand | kShift, 0, false}, {1, 0, 3, false}}},
        {Gesture(two, "UseModifiers"), false, {{2, 0, 3, true}, {2, kShift, 0, false}}},
        {Gesture(one, "UseMouse", 0, 4), false, {{1, 0, 4, true}, {1, kCommand, 4, true}, {1, 0, 3, false}}},
        {Gesture(one, "UseModifiersAndMouse", 0, 3), false, {{1, 0, 3, true}, {1, kShift, 3, false}, {1, 0, 0, false}}},
        {Gesture(one, "UseModifiersOrMouse"), true, {}},
        // No modifiers required and one stroke: the modifiers alone would be any movement, so the
        // button decides.
        {Gesture(two, "UseModifiersOrMouse", 0, 3), false,
         {{2, 0, 0, true}, {1, 0, 0, false}, {1, 0, 3, true}, {2, kShift, 3, true}, {2, kShift, 4, false}}},
        {Gesture(one, "UseModifiersOrMouse", kShift, 5), false,
         {{1, kShift, 0, true}, {1, 0, 5, true}, {1, kCommand, 4, false}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Text(c.entry));
        auto trigger = Load(c.entry);
        ASSERT_TRUE(trigger);
        EXPECT_EQ(trigger->TriggerIsUseless(), c.useless);
        for (const auto& [length, modifiers, button, expected] : c.matches)
            EXPECT_EQ(trigger->ModifiersMatch(length, modifiers, button), expected)
                << length << " " << modifiers << " " << button;
    }
}

TEST(GestureTrigger, DescriptionsNameWhatIsHeld)
{
    SystemDefinedKeys::ResetForTesting();
    auto both = Load(Gesture(QStringLiteral("→↓"), "UseModifiersAndMouse", kCommand, 4));
    ASSERT_TRUE(both);
    EXPECT_EQ(both->GetGestureDescription(),
              SystemDefinedKeys::GetModifierText(kCommand) + QStringLiteral("+🖱4→↓"));
    auto mouse = Load(Gesture(QStringLiteral("→↓"), "UseMouse", 0, 3, true));
    ASSERT_TRUE(mouse);
    EXPECT_EQ(mouse->GetShortDescription(), QStringLiteral("🖱3→↓"));
    EXPECT_EQ(mouse->GetDescription(), QStringLiteral("The mouse gesture 🖱3→↓ is drawn, or drawn in reverse"));
}

// ---- The manager

class RecordingDisplays final : public MacroGroupDisplays
{
public:
    explicit RecordingDisplays(QStringList* log) : mLog(log) {}
    void DisplayDuplicateMacroPalette(const std::vector<MMacro*>&, const QString& title) override
    {
        mLog->append(QStringLiteral("palette ") + title);
    }

private:
    QStringList* mLog;
};

class GestureManagerTest : public TriggerTests::TriggerTest
{
protected:
    void SetUp() override
    {
        MacroGroupDisplays::Install(std::make_shared<RecordingDisplays>(&mFired));
        GestureMonitor::ResetForTesting();
        TriggerTest::SetUp();
        mManager = TGestureTriggerManager::GetManager();
        ASSERT_TRUE(mManager);
    }
    void TearDown() override
    {
        for (auto& trigger : mTriggers)
            TTriggerManagerDomain::RemoveTrigger(trigger.get());
        mTriggers.clear();
        mMacros.clear();
        TriggerTest::TearDown();
        MacroGroupDisplays::Install(nullptr);
        GestureMonitor::ResetForTesting();
    }

    // Each trigger belongs to a macro of its own whose runs are logged as "<name> <value>".
    TGestureTrigger* Add(const QString& name, const QVariantMap& entry)
    {
        auto trigger = Load(entry);
        EXPECT_TRUE(trigger);
        mMacros.push_back(std::make_unique<TriggerTests::RecordingMacro>());
        trigger->SetMacro(mMacros.back().get());
        mNames.push_back(name);
        TTriggerManagerDomain::InsertTrigger(trigger.get());
        trigger->Register();
        mTriggers.push_back(std::move(trigger));
        return mTriggers.back().get();
    }

    QStringList Fired()
    {
        QStringList fired = mFired;
        for (size_t i = 0; i < mMacros.size(); ++i)
            for (const QString& value : mMacros[i]->values)
                fired.append(mNames[i] + QLatin1Char(' ') + value);
        return fired;
    }

    QStringList mFired;
    TGestureTriggerManager* mManager = nullptr;
    std::vector<std::unique_ptr<TGestureTrigger>> mTriggers;
    std::vector<std::unique_ptr<TriggerTests::RecordingMacro>> mMacros;
    QStringList mNames;
};

TEST_F(GestureManagerTest, GesturesDrawnSoFarFireTheirTriggers)
{
    struct Draw
    {
        uint32_t modifiers;
        int32_t button;
        QString gesture;
        bool result;
    };
    struct Case
    {
        const char* name;
        std::vector<std::pair<QString, QVariantMap>> triggers;
        // Entries per gesture text after registration.
        std::vector<std::pair<QString, size_t>> registered;
        std::vector<Draw> draws;
        QStringList fired;
    };
    const QString up = QStringLiteral("↑");
    const QString down = QStringLiteral("↓");
    const QString right = QStringLiteral("→");
    const QString rightDown = QStringLiteral("→↓");
    const QString upDown = QStringLiteral("↑↓");
    const Case cases[] = {
        {"a one-symbol gesture with nothing held is useless",
         {{"Plain", Gesture(up, "UseModifiers")}},
         {{up, 0}},
         {{0, 0, up, false}, {kCommand, 0, up, false}},
         {}},
        {"a one-symbol gesture fires only with its modifier",
         {{"Command", Gesture(up, "UseModifiers", kCommand)}},
         {{up, 1}},
         {{0, 0, up, false}, {kShift, 0, up, false}, {kCommand, 0, up, true}},
         {QStringLiteral("Command ⌘↑")}},
        {"a prefix fires as soon as its last direction is noted",
         {{"Long", Gesture(rightDown, "UseModifiers", kCommand)}, {"Short", Gesture(right, "UseModifiers", kCommand)}},
         {{right, 1}, {rightDown, 1}},
         {{kCommand, 0, right, true}, {kCommand, 0, rightDown, true}},
         {QStringLiteral("Long ⌘→↓"), QStringLiteral("Short ⌘→")}},
        {"a button saved as 2 is the middle button",
         {{"Middle", Entry({{QStringLiteral("Gesture"), rightDown}, {QStringLiteral("Requirement"), QStringLiteral("UseMouse")},
                            {QStringLiteral("Button"), 2}})}},
         {{rightDown, 1}},
         {{0, 2, rightDown, false}, {0, 3, rightDown, true}},
         {QStringLiteral("Middle 🖱3→↓")}},
        {"two triggers with nothing required open the palette",
         {{"First", Gesture(rightDown, "Nothing")}, {"Second", Gesture(rightDown, "Nothing")}},
         {{rightDown, 2}},
         {{0, 0, right, false}, {0, 0, rightDown, true}},
         {QStringLiteral("palette Gesture")}},
        {"a reversible gesture that is its own reverse is registered once",
         {{"Up Down", Gesture(upDown, "UseModifiers", kShift, 0, true)}},
         {{upDown, 1}},
         {{kShift, 0, upDown, true}},
         {QStringLiteral("Up Down ⇧↑↓")}},
        {"a reversible single stroke is registered both ways",
         {{"Up", Gesture(up, "UseModifiers", kShift, 0, true)}},
         {{up, 1}, {down, 1}},
         {{kShift, 0, down, true}, {kShift, 0, up, true}},
         {QStringLiteral("Up ⇧↑"), QStringLiteral("Up ⇧↑")}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const auto& [name, entry] : c.triggers)
            Add(name, entry);
        for (const auto& [gesture, count] : c.registered)
            EXPECT_EQ(TGestureTriggerManager::RegisteredCount(gesture), count) << gesture.toStdString();
        for (const Draw& draw : c.draws)
            EXPECT_EQ(mManager->Trigger(draw.modifiers, draw.button, draw.gesture), draw.result)
                << draw.gesture.toStdString();
        EXPECT_EQ(Fired(), c.fired) << Fired().join('|').toStdString();
        EXPECT_EQ(GestureMonitor::IsListening(), TGestureTriggerManager::RegisteredGestureCount() > 0);

        for (auto& trigger : mTriggers)
            TTriggerManagerDomain::RemoveTrigger(trigger.get());
        mTriggers.clear();
        mMacros.clear();
        mNames.clear();
        mFired.clear();
        EXPECT_EQ(TGestureTriggerManager::RegisteredGestureCount(), 0u);
        EXPECT_FALSE(GestureMonitor::IsListening());
    }
}

TEST_F(GestureManagerTest, MacrosStartingAndFrontApplicationChangesAbandonTheGesture)
{
    QV_REQUIRE_PRIVATE_BUS();
    TestSupport::ScopedTestClock clock;
    auto stream = std::make_shared<Platform::ScriptedInputStream>();
    Platform::GlobalInputStream::Install(stream);
    Add(QStringLiteral("Command"), Gesture(QStringLiteral("→↓"), "UseModifiers", kCommand));
    clock.Advance(10);

    auto drawSomething = [&]
    {
        clock.Advance(1);
        for (int x = 100; x <= 250; x += 30)
            ASSERT_TRUE(stream->MouseMoved(x, 100, kCommand));
        ASSERT_EQ(GestureMonitor::CurrentState(), GestureMonitor::kGotDirection);
    };
    drawSomething();
    XNotificationCenter::PostNotification(QStringLiteral("QV_MacroWillExecute"),
                                          QVariantMap{{QStringLiteral("UID"), QStringLiteral("X")}});
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(GestureMonitor::CurrentState(), GestureMonitor::kWaiting);

    drawSomething();
    HandleFrontAppChangedReceiver::NotifyFrontAppChanged(QVRRunningApplication(), QVRRunningApplication());
    EXPECT_EQ(GestureMonitor::CurrentState(), GestureMonitor::kWaiting);

    // Drawn in full, the gesture fires through the monitor.
    clock.Advance(1);
    for (int y = 100; y <= 250; y += 30)
        ASSERT_TRUE(stream->MouseMoved(100, y, kCommand));
    clock.Advance(0.11);
    for (int x = 100; x <= 250; x += 30)
        ASSERT_TRUE(stream->MouseMoved(x, 250, kCommand));
    clock.Advance(0.11);
    EXPECT_EQ(Fired(), QStringList()) << "↓→ is not →↓";
    clock.Advance(2);
    for (int x = 100; x <= 250; x += 30)
        ASSERT_TRUE(stream->MouseMoved(x, 100, kCommand));
    clock.Advance(0.11);
    for (int y = 100; y <= 250; y += 30)
        ASSERT_TRUE(stream->MouseMoved(250, y, kCommand));
    clock.Advance(0.11);
    EXPECT_EQ(Fired(), QStringList{QStringLiteral("Command ⌘→↓")});

    for (auto& trigger : mTriggers)
        TTriggerManagerDomain::RemoveTrigger(trigger.get());
    mTriggers.clear();
    Platform::GlobalInputStream::Install(nullptr);
}

} // namespace
