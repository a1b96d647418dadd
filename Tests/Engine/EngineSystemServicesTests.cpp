// The engine program's own services as a user meets them: a macro that locks a semaphore, tests
// a text and writes its result to a file, counted in the statistics file that the editor reads
// after the engine has quit; and the installed applications it lists from the desktop entries of
// the test's own data folders.
#include <gtest/gtest.h>

#include <plist/plist.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include "Defines/QVPreferences.h"
#include "EngineMacroFile.h"
#include "LogTestSupport.h"
#include "Platform/Folders.h"
#include "TestSupport.h"

namespace
{
const QString kCountedUID = QStringLiteral("5A0E0000-0000-4000-8000-0000000000C1");

QVariant MacroFileInEngineSystemServices(const QVariantList& actions)
{
    const QVariantMap macro{{QStringLiteral("Name"), QStringLiteral("Counted")},
                            {QStringLiteral("UID"), kCountedUID},
                            {QStringLiteral("Triggers"), QVariantList()},
                            {QStringLiteral("Actions"), actions}};
    return QVariantMap{
        {QStringLiteral("MacroDefaultsVersion"), 1},
        {QStringLiteral("MacroPreferencesVersion"), 1},
        {QStringLiteral("PreferenceSaveUUID"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
        {QStringLiteral("MacroGroups"),
         QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Services")},
                                  {QStringLiteral("UID"), QStringLiteral("5A0E0000-0000-4000-8000-0000000000C0")},
                                  {QStringLiteral("Macros"), QVariantList{macro}}}}},
    };
}

QVariantMap Semaphore(const char* kind)
{
    return {{QStringLiteral("MacroActionType"), QStringLiteral("Semaphore")},
            {QStringLiteral("SemaphoreAction"), QString::fromLatin1(kind)},
            {QStringLiteral("SemaphoreName"), QStringLiteral("Door")}};
}

// If the text contains `value`, then `then`.
QVariantMap IfTextContains(const QString& text, const QString& value, const QVariantList& then)
{
    const QVariantMap condition{{QStringLiteral("ConditionType"), QStringLiteral("Text")},
                                {QStringLiteral("TextConditionType"), QStringLiteral("Contains")},
                                {QStringLiteral("Text"), text},
                                {QStringLiteral("TextValue"), value}};
    return {{QStringLiteral("MacroActionType"), QStringLiteral("IfThenElse")},
            {QStringLiteral("Conditions"), QVariantMap{{QStringLiteral("ConditionList"), QVariantList{condition}},
                                                       {QStringLiteral("ConditionListMatch"), QStringLiteral("All")}}},
            {QStringLiteral("ThenActions"), then},
            {QStringLiteral("ElseActions"), QVariantList()}};
}

// The statistics file's ExecutedCount for `key` as libplist reads it; -1 when it is not there.
qint64 CountInStatsFile(const QString& key)
{
    const QByteArray bytes =
        TestSupport::ReadFile(QVPreferences::FilePath(QStringLiteral("Quavrel Macro Stats.plist")));
    plist_t root = nullptr;
    plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &root);
    qint64 count = -1;
    if (root && plist_get_node_type(root) == PLIST_DICT)
        if (plist_t entry = plist_dict_get_item(root, key.toUtf8().constData()))
            if (plist_t executed = plist_dict_get_item(entry, "ExecutedCount"))
            {
                uint64_t value = 0;
                plist_get_uint_val(executed, &value);
                count = qint64(value);
            }
    if (root)
        plist_free(root);
    return count;
}
} // namespace

TEST(EngineSystemServices, AMacroLocksTestsWritesItsResultAndIsCountedAtQuit)
{
    QV_REQUIRE_PRIVATE_BUS();
    const QString result = TestSupport::TestRoot() + QStringLiteral("/touch-bar-result.txt");
    QFile::remove(result);
    const QVariantMap touchBar{{QStringLiteral("MacroActionType"), QStringLiteral("GetTouchBarSelection")},
                               {QStringLiteral("Buttons"), QStringLiteral("Yes|No")},
                               {QStringLiteral("DisplayKind"), QStringLiteral("File")},
                               {QStringLiteral("SaveToPath"), result}};
    const QVariant file = MacroFileInEngineSystemServices({Semaphore("Lock"),
                                     IfTextContains(QStringLiteral(" Grape "), QStringLiteral("RA"), {touchBar}),
                                     Semaphore("Unlock")});
    QProcess engine;
    ASSERT_TRUE(TestSupport::PrepareEngineStart({.root = file}, QStringLiteral("ActionSemaphore MacroStats")));
    engine.setProcessEnvironment(TestSupport::EngineStartEnvironment());
    engine.start(TestSupport::EngineProgram(),
                 {QStringLiteral("--desktop=simulated"), QStringLiteral("--open-url"),
                  QStringLiteral("qvtrigger://m=Counted")});
    // No Touch Bar here: the action's result says so, in the file its disposition names.
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return QFile::exists(result); }, 30));
    // The engine writes its log in the background: wait for the unlock's lines and the count's.
    QStringList lines;
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&]
        {
            lines = TestSupport::LogLines();
            return lines.contains(QStringLiteral("Macro Stats Add Create Timer")) &&
                   !lines.filter(QStringLiteral("ActionSemaphore Dump Unlock Exit from execution group ")).isEmpty();
        },
        10));
    EXPECT_EQ(TestSupport::ReadFile(result), QByteArray("Touch Bar Not Available"));
    EXPECT_FALSE(lines.filter(QStringLiteral("ActionSemaphore Dump Lock Entry from execution group ")).isEmpty());
    EXPECT_TRUE(lines.contains(QStringLiteral("  Door -> 1 {")));

    engine.terminate();
    ASSERT_TRUE(engine.waitForFinished(15000));
    EXPECT_EQ(CountInStatsFile(kCountedUID), 1);
    EXPECT_EQ(CountInStatsFile(QStringLiteral("All")), 1);
}

TEST(EngineSystemServices, ListsThreeHundredInstalledApplicationsFromItsDataFolders)
{
    QV_REQUIRE_PRIVATE_BUS();
    // The engine's system data folder is the test's own, so the machine's entries do not count.
    const QString dataDir = TestSupport::TestRoot() + QStringLiteral("/engine-share");
    const QString system = dataDir + QStringLiteral("/applications");
    QDir(system).removeRecursively();
    QDir().mkpath(system + QStringLiteral("/Utilities"));
    // Nor do the entries that earlier tests of the process left in the user's own folder.
    const QString own = Platform::DataHomeFolder() + QStringLiteral("/applications");
    struct SetAside
    {
        QString folder;
        ~SetAside() { QDir().rename(folder + QStringLiteral(".aside"), folder); }
    } aside{own};
    QDir(own + QStringLiteral(".aside")).removeRecursively();
    if (QFileInfo::exists(own))
    {
        ASSERT_TRUE(QDir().rename(own, own + QStringLiteral(".aside")));
    }
    int utilities = 0;
    for (int i = 0; i < 300; ++i)
    {
        // Every tenth is a utility: half of them by their folder, half by their categories.
        const bool utility = i % 10 == 0;
        const bool inUtilitiesFolder = i % 20 == 0;
        utilities += utility ? 1 : 0;
        const QString path = system + (inUtilitiesFolder ? QStringLiteral("/Utilities/") : QStringLiteral("/")) +
                             QStringLiteral("generated%1.desktop").arg(i);
        QByteArray text = "[Desktop Entry]\nType=Application\nName=Generated " + QByteArray::number(i) +
                          "\nExec=/bin/true\n";
        if (utility && !inUtilitiesFolder)
            text += "Categories=System;Utility;\n";
        ASSERT_TRUE(TestSupport::WriteFile(path, text));
    }

    ASSERT_TRUE(TestSupport::PrepareEngineStart({.fixture = QStringLiteral("Engine/EngineMacros.plist")},
                                                QStringLiteral("CopyAllApplications")));
    QProcessEnvironment environment = TestSupport::EngineStartEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), dataDir);
    QProcess engine;
    engine.setProcessEnvironment(environment);
    engine.start(TestSupport::EngineProgram(), {QStringLiteral("--desktop=simulated")});
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [] { return TestSupport::LogLines().contains(QStringLiteral("PrecacheInBackground Recached Finish")); },
        30));
    const QStringList lines = TestSupport::LogLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("Convert Finished Cached Applications %1 Cached Utilities %2")
                                   .arg(300 - utilities)
                                   .arg(utilities)))
        << lines.filter(QStringLiteral("Convert Finished")).join(u'\n').toStdString();
    // Masks 1 and 2 give every entry once, and each gets its icon.
    EXPECT_EQ(lines.filter(QStringLiteral("PrecacheInBackground Get Icon for Generated ")).size(), 300);
    engine.terminate();
    ASSERT_TRUE(engine.waitForFinished(15000));
}
