// Folder, clipboard and clipboard-filter triggers, with real folders and the session bus.
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>

#include "Macros/MMacro.h"
#include "TestSupport.h"
#include "TriggerTestSupport.h"
#include "Triggers/TClipboardFilterTriggerManager.h"
#include "Triggers/TClipboardTriggerManager.h"
#include "Triggers/TFolderTriggerManager.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{

using TriggerTests::TriggerTest;

// Each type's trigger with its runs recorded instead of running a macro.
template <typename Base> class Recorded : public Base
{
public:
    void DoActionList(const QString& value) override { runs.append(value); }
    QStringList runs;
};

QVariantMap FolderEntry(const QVariant& interest)
{
    QVariantMap entry{{QStringLiteral("MacroTriggerType"), QStringLiteral("Folder")}};
    if (interest.isValid())
        entry.insert(QStringLiteral("Interest"), interest);
    return entry;
}

TEST_F(TriggerTest, FolderTriggersKeepTheirInterestAndNeedIt)
{
    const QVariantMap interest{
        {"Path", "~/Inbox/"}, {"UID2", "U-1"}, {"Observe", "Remove"}, {"ObserveWhen", "Immediate"}};
    const auto trigger = TBaseTrigger::CreateFromPropertyList(FolderEntry(interest));
    ASSERT_EQ(trigger->GetTriggerType(), kTriggerTypeFolder);
    EXPECT_EQ(trigger->CopyToPropertyList(), FolderEntry(interest));
    // A clone keeps the UID, which names the trigger to the folder monitor.
    EXPECT_EQ(trigger->Clone()->CopyToPropertyList(), FolderEntry(interest));
    EXPECT_EQ(trigger->GetDescription(), QStringLiteral("A file is removed from ~/Inbox/"));
    EXPECT_EQ(trigger->GetShortDescription(), QStringLiteral("Folder"));

    // A new trigger's interest.
    const QVariantMap fresh = TFolderTrigger().CopyToPropertyList().value("Interest").toMap();
    EXPECT_EQ(fresh.value("Path"), QVariant(QStringLiteral("~/Downloads")));
    EXPECT_EQ(fresh.value("Observe"), QVariant(QStringLiteral("Add")));
    EXPECT_EQ(fresh.value("ObserveWhen"), QVariant(QStringLiteral("IgnorePartial")));
    EXPECT_EQ(fresh.value("UID2").toString().size(), 36);

    for (const QVariant& missing : {QVariant(), QVariant(QStringLiteral("not a dictionary"))})
    {
        try
        {
            TBaseTrigger::CreateFromPropertyList(FolderEntry(missing));
            ADD_FAILURE() << "loaded without an interest";
        }
        catch (const XException& e)
        {
            EXPECT_EQ(e.Message(), missing.isValid() ? QStringLiteral("interest dictionary is missing or not a dictionary")
                                                     : QStringLiteral("interest"));
        }
    }
}

TEST_F(TriggerTest, FolderTriggersOrderByPathThenObserveThenWhenButNotUID)
{
    auto make = [](const char* path, const char* observe, const char* when, const char* uid)
    {
        return TBaseTrigger::CreateFromPropertyList(FolderEntry(
            QVariantMap{{"Path", path}, {"UID2", uid}, {"Observe", observe}, {"ObserveWhen", when}}));
    };
    const auto a = make("/a", "Remove", "Immediate", "Z");
    const auto b = make("/b", "Add", "Immediate", "A");
    const auto aAdd = make("/a", "Add", "WaitCompletion", "Y");
    const auto aAddNow = make("/a", "Add", "Immediate", "X");
    const auto aAddNowOther = make("/a", "Add", "Immediate", "W");
    EXPECT_LT(a->CompareWith(*b), 0);
    EXPECT_LT(aAdd->CompareWith(*a), 0);
    EXPECT_LT(aAddNow->CompareWith(*aAdd), 0);
    EXPECT_EQ(aAddNow->CompareWith(*aAddNowOther), 0);
}

class FolderTriggerTest : public TriggerTest
{
protected:
    void SetUp() override
    {
        TriggerTest::SetUp();
        ASSERT_TRUE(mFolder.isValid());
    }
    void TearDown() override
    {
        for (auto& trigger : mTriggers)
            TTriggerManagerDomain::RemoveTrigger(trigger.get());
        ASSERT_TRUE(
            TestSupport::RunMainLoopUntil([] { return DirectoryMonitor::FolderMonitorCount() == 0; }));
        TriggerTest::TearDown();
    }
    Recorded<TFolderTrigger>* Add(const QString& uid)
    {
        auto trigger = std::make_unique<Recorded<TFolderTrigger>>();
        trigger->GetInterest().mUID = uid;
        trigger->GetInterest().mPath = mFolder.path();
        trigger->GetInterest().mObserveWhen = kDirectoryMonitorObserveWhenImmediate;
        TTriggerManagerDomain::InsertTrigger(trigger.get());
        trigger->Register();
        mTriggers.push_back(std::move(trigger));
        return mTriggers.back().get();
    }

    QTemporaryDir mFolder;
    std::vector<std::unique_ptr<Recorded<TFolderTrigger>>> mTriggers;
};

TEST_F(FolderTriggerTest, TwoTriggersOnOneFolderBothFireWithTheFullPath)
{
    Recorded<TFolderTrigger>* one = Add("UID-ONE");
    Recorded<TFolderTrigger>* two = Add("UID-TWO");
    EXPECT_EQ(DirectoryMonitor::FolderMonitorCount(), 1u);
    const QString path = mFolder.path() + "/new.txt";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !one->runs.isEmpty() && !two->runs.isEmpty(); }));
    EXPECT_EQ(one->runs, QStringList{path});
    EXPECT_EQ(two->runs, QStringList{path});
}

TEST_F(FolderTriggerTest, AReportForAnUnregisteredTriggerFiresNothing)
{
    Recorded<TFolderTrigger>* trigger = Add("UID-GONE");
    TFolderTriggerManager* manager = TFolderTriggerManager::GetManager();
    ASSERT_TRUE(manager);
    EXPECT_TRUE(manager->IsRegistered("UID-GONE"));
    trigger->UnRegister();
    EXPECT_FALSE(manager->IsRegistered("UID-GONE"));
    manager->Trigger("UID-GONE", mFolder.path() + "/late.txt");
    EXPECT_TRUE(trigger->runs.isEmpty());
}

class ClipboardTriggerTest : public TriggerTest
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_PRIVATE_BUS();
        TriggerTest::SetUp();
    }
    template <typename T> T* Add()
    {
        auto trigger = std::make_unique<T>();
        T* raw = trigger.get();
        TTriggerManagerDomain::InsertTrigger(raw);
        raw->Register();
        mOwned.push_back(std::move(trigger));
        return raw;
    }
    void TearDown() override
    {
        for (auto& trigger : mOwned)
            TTriggerManagerDomain::RemoveTrigger(trigger.get());
        TriggerTest::TearDown();
    }
    std::vector<std::unique_ptr<TBaseTrigger>> mOwned;
};

TEST_F(ClipboardTriggerTest, EveryClipboardTriggerFiresWithAnEmptyValueAndFiltersNever)
{
    EXPECT_FALSE(TClipboardTriggerManager::IsWatching());
    auto* first = Add<Recorded<TClipboardTrigger>>();
    auto* second = Add<Recorded<TClipboardTrigger>>();
    auto* filter = Add<Recorded<TClipboardFilterTrigger>>();
    EXPECT_TRUE(TClipboardTriggerManager::IsWatching());
    EXPECT_TRUE(TClipboardFilterTriggerManager::GetManager()->GetRegisteredTriggers().Contains(
        filter->GetSerialNumber()));

    XNotificationCenter::PostNotification(QStringLiteral("QV_SystemClipboardChanged"));
    ASSERT_TRUE(TestSupport::DrainBus());
    ASSERT_EQ(first->runs.size(), 1);
    EXPECT_FALSE(first->runs[0].isNull());
    EXPECT_EQ(first->runs[0], QString());
    EXPECT_EQ(second->runs, first->runs);
    EXPECT_TRUE(filter->runs.isEmpty());

    // Unregistered: the watcher stays, the trigger no longer fires.
    second->UnRegister();
    XNotificationCenter::PostNotification(QStringLiteral("QV_SystemClipboardChanged"));
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(first->runs.size(), 2);
    EXPECT_EQ(second->runs.size(), 1);
    EXPECT_TRUE(TClipboardTriggerManager::IsWatching());

    TTriggerManagerDomain::Terminate();
    EXPECT_FALSE(TClipboardTriggerManager::IsWatching());
}

TEST_F(TriggerTest, ClipboardTriggersHaveNoKeysAndCompareEqual)
{
    for (const char* name : {"Clipboard", "ClipboardFilter"})
    {
        const QVariantMap entry{{QStringLiteral("MacroTriggerType"), QString::fromLatin1(name)}};
        const auto trigger = TBaseTrigger::CreateFromPropertyList(entry);
        EXPECT_EQ(trigger->CopyToPropertyList(), entry) << name;
        EXPECT_EQ(trigger->CompareWith(*trigger->Clone()), 0);
        EXPECT_NE(trigger->GetDescription(), trigger->GetTriggerTypeDescription());
    }
}

TEST_F(TriggerTest, ClipboardFilterMenuListsEachRegisteredFilterTrigger)
{
    struct MacroCase
    {
        const char* name;
        QStringList triggerTypes;
        bool registered;
    };
    const std::vector<MacroCase> table{
        {"Beta", {"ClipboardFilter"}, true},
        {"alpha", {"ClipboardFilter", "ClipboardFilter"}, true},
        // Other clipboard and menu triggers, and a macro whose filter is not registered.
        {"Watcher", {"Clipboard"}, true},
        {"Asleep", {"ClipboardFilter"}, false},
        {"In menu", {"StatusMenu"}, true},
    };
    std::vector<std::unique_ptr<MMacro>> macros;
    for (const MacroCase& row : table)
    {
        QVariantList triggers;
        for (const QString& type : row.triggerTypes)
            triggers.append(QVariantMap{{QStringLiteral("MacroTriggerType"), type}});
        macros.push_back(std::make_unique<MMacro>(
            QVariantMap{{QStringLiteral("Name"), QString::fromLatin1(row.name)},
                        {QStringLiteral("UID"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
                        {QStringLiteral("Triggers"), triggers},
                        {QStringLiteral("Actions"), QVariantList()}}));
        if (row.registered)
            macros.back()->RegisterTriggers();
    }
    auto* manager = TClipboardFilterTriggerManager::GetManager();
    ASSERT_TRUE(manager);

    // Each entry names its own filter trigger's macro; names and serials as the menu shows them.
    const auto listed = [&]
    {
        std::vector<std::unique_ptr<TMenuBarListEntry>> list;
        manager->GetTMenuBarList(list);
        QStringList rows;
        for (const auto& entry : list)
        {
            const TBaseTrigger* trigger =
                TBaseTriggerTypeManager::GetTriggerBySerialNumber(entry->GetSerialNumber());
            EXPECT_TRUE(trigger && trigger->GetTriggerType() == kTriggerTypeClipboardFilter)
                << entry->GetName().toStdString();
            EXPECT_TRUE(trigger && trigger->GetMacro()->GetUID() == entry->GetMacroUID())
                << entry->GetName().toStdString();
            rows.append(entry->GetName());
        }
        std::vector<uint32_t> serials;
        for (const auto& entry : list)
            serials.push_back(entry->GetSerialNumber());
        EXPECT_TRUE(std::is_sorted(serials.begin(), serials.end()));

        // The switcher's order: by name regardless of case, one macro's triggers by serial.
        std::stable_sort(list.begin(), list.end(),
                         [](const auto& a, const auto& b)
                         { return TMenuBarListEntry::CompareAlphabetically(*a, *b) < 0; });
        QStringList sorted;
        for (const auto& entry : list)
            sorted.append(entry->GetName());
        if (list.size() >= 2 && list[0]->GetName() == list[1]->GetName())
        {
            EXPECT_LT(list[0]->GetSerialNumber(), list[1]->GetSerialNumber());
        }
        return std::pair{rows, sorted};
    };
    EXPECT_EQ(listed(),
              std::pair(QStringList{"Beta", "alpha", "alpha"}, QStringList{"alpha", "alpha", "Beta"}));

    macros[0]->UnregisterTriggers();
    macros[3]->RegisterTriggers();
    EXPECT_EQ(listed(),
              std::pair(QStringList{"alpha", "alpha", "Asleep"}, QStringList{"alpha", "alpha", "Asleep"}));
}

} // namespace
