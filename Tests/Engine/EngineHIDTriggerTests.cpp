// Device keys in the engine, driven over the bus as the Stream Deck plug-in and the editor drive
// them: watch mode reports the one key pressed and released, and a Stream Deck key runs the macro
// of a device-key trigger loaded from the macro file, with the key's short name as trigger value.
#include <gtest/gtest.h>

#include <QProcess>

#include "Engine/QVEngineBusService.h"
#include "EngineMacroFile.h"
#include "LogTestSupport.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"

namespace
{

QVariantMap HIDMacroFile()
{
    const QVariantMap trigger{{"MacroTriggerType", "HID"},
                              {"ElementName", "Stream Deck R2C3"},
                              {"ElementShortName", "R2C3"},
                              {"ElementStreamDeck", true},
                              {"ElementVendorID", qint64(0)},
                              {"ElementProductID", qint64(0)},
                              {"ElementDeviceUsagePage", qint64(0)},
                              {"ElementDeviceUsage", qint64(0)},
                              {"ElementUsagePage", qint64(0)},
                              {"ElementUsage", qint64(2)},
                              {"ElementCookie", qint64(3)},
                              {"ElementValue", qint64(1)},
                              {"UseModifiers", false},
                              {"FireType", "Pressed"}};
    const QVariantMap action{
        {"MacroActionType", "SetVariableToText"}, {"Variable", "HID Value"}, {"Text", "%TriggerValue%"}};
    const QVariantMap macro{{"Name", "On Deck Key"},
                            {"UID", "7A3D1C40-0000-4000-8000-0000000000D2"},
                            {"Triggers", QVariantList{trigger}},
                            {"Actions", QVariantList{action}}};
    return {{"MacroDefaultsVersion", qint64(1)},
            {"MacroPreferencesVersion", qint64(1)},
            {"PreferenceSaveUUID", "7A3D1C40-0000-4000-8000-00000000F0D1"},
            {"PreferenceSavedDate", "2026_12_17"},
            {"MacroGroups", QVariantList{QVariantMap{{"Name", "Device Keys"},
                                                     {"UID", "7A3D1C40-0000-4000-8000-0000000000D1"},
                                                     {"Macros", QVariantList{macro}}}}}};
}

QString Variable(const QString& name)
{
    const QVResult<QVariant> answer =
        QVEngineBusService::Call(QStringLiteral("GetVariable"), {{kBusDirectKey, name}});
    return answer ? answer->toString() : QString();
}

void DeckKey(int row, int column, bool pressed)
{
    XNotificationCenter::PostNotification(QStringLiteral("Quavrel Stream Deck Key"),
                                          QVariantMap{{QStringLiteral("row"), qint64(row)},
                                                      {QStringLiteral("column"), qint64(column)},
                                                      {QStringLiteral("pressed"), pressed}});
}

} // namespace

TEST(EngineHIDTrigger, WatchModeRecordsADeckKeyAndADeckKeyRunsItsTrigger)
{
    QV_REQUIRE_PRIVATE_BUS();
    ASSERT_TRUE(TestSupport::PrepareEngineStart({.root = HIDMacroFile()},
                                                QStringLiteral("HExecuteActionListEntry HID")));
    QProcess engine;
    engine.setProcessEnvironment(TestSupport::EngineStartEnvironment());
    engine.start(TestSupport::EngineProgram(), {QStringLiteral("--desktop=simulated")});
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [] { return !TestSupport::LogLines().filter(QStringLiteral("Register HID key")).isEmpty(); }, 30));

    std::optional<QVariantMap> recorded;
    auto observer = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_GotHIDTriggers"),
        [&](const std::optional<QVariantMap>& info) { recorded = info.value_or(QVariantMap()); });
    XNotificationCenter::PostNotification(QStringLiteral("QV_WatchForHIDTriggers"));
    DeckKey(1, 4, true);
    DeckKey(1, 4, false);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return recorded.has_value(); }, 10));
    EXPECT_EQ(recorded->value(QStringLiteral("ElementName")), QVariant(QStringLiteral("Stream Deck R1C4")));
    EXPECT_EQ(recorded->value(QStringLiteral("ElementShortName")), QVariant(QStringLiteral("R1C4")));
    EXPECT_EQ(recorded->value(QStringLiteral("ElementStreamDeck")), QVariant(true));
    EXPECT_EQ(recorded->value(QStringLiteral("ElementUsage")), QVariant(qint64(1)));
    EXPECT_EQ(recorded->value(QStringLiteral("ElementCookie")), QVariant(qint64(4)));
    EXPECT_TRUE(Variable(QStringLiteral("HID Value")).isEmpty()) << "nothing fires in watch mode";

    XNotificationCenter::PostNotification(QStringLiteral("QV_StopWatchingForHIDTriggers"));
    DeckKey(2, 3, true);
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([] { return Variable(QStringLiteral("HID Value")) == u"R2C3"; }, 10))
        << Variable(QStringLiteral("HID Value")).toStdString();

    engine.terminate();
    EXPECT_TRUE(engine.waitForFinished(10000));
}
