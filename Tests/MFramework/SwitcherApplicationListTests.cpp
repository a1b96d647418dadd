#include <functional>
#include <optional>
#include <vector>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "MFramework/PSSwitcherApplicationList.h"
#include "MFramework/XApplicationList.h"
#include "Platform/Folders.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "Support/LogTestSupport.h"
#include "Support/TestSupport.h"
#include "Utility/Keyboard/Modifiers.h"
#include "XCAF/XRunningApplicationsList.h"

using Platform::DesktopApplication;
using Platform::SimulatedDesktop;
using Platform::XDesktop;

namespace
{

// Applications are desktop entries, so an identity read from the file is the same specific
// application as the running record.
class SwitcherApplicationList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        XDesktop::Install(mDesktop);
        QDir().mkpath(Folder());
        for (const char* name : {"Alpha", "Mail", "Safari", "Zed", "Files"})
            TestSupport::WriteFile(Path(name), QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=true\n")
                                                   .arg(QString::fromLatin1(name))
                                                   .toUtf8());
        mSafari = mDesktop->Launch(App("Safari"));
        mMail = mDesktop->LaunchInFront(App("Mail"));
        XRunningApplicationsList::Start();
        XRunningApplicationsList::UpdateNow();
    }
    void TearDown() override
    {
        XRunningApplicationsList::Stop();
        XDesktop::Install(nullptr);
        QFile::remove(Platform::ConfigHomeFolder() + QStringLiteral("/mimeapps.list"));
        QDir(Folder()).removeRecursively();
    }

    static QString Folder() { return Platform::DataHomeFolder() + QStringLiteral("/applications"); }
    static QString Path(const char* name)
    {
        return Folder() + QStringLiteral("/qvswitch") + QString::fromLatin1(name).toLower() + QStringLiteral(".desktop");
    }
    static DesktopApplication App(const char* name)
    {
        DesktopApplication application;
        application.name = QString::fromLatin1(name);
        application.path = Path(name);
        application.bundleIdentifier = QStringLiteral("qvswitch") + QString::fromLatin1(name).toLower();
        return application;
    }
    static XApplicationList List(const std::vector<const char*>& names)
    {
        XApplicationList list;
        for (const char* name : names)
            list.Append(XApplicationIdentifier(Path(name)));
        return list;
    }
    static std::vector<QString> Names(const PSSwitcherApplicationList& list)
    {
        std::vector<QString> names;
        for (size_t i = 0; i < list.Count(); ++i)
            names.push_back(list.At(i).identifier.GetName());
        return names;
    }
    std::vector<QString> LogSince(size_t start) const
    {
        std::vector<QString> lines;
        const std::vector<QString> log = mDesktop->EventLog();
        for (size_t i = start; i < log.size(); ++i)
            lines.push_back(log[i].section(QStringLiteral(": "), 1));
        return lines;
    }
    long IndexOf(const PSSwitcherApplicationList& list, const char* name) const
    {
        for (size_t i = 0; i < list.Count(); ++i)
            if (list.At(i).identifier.GetName() == QLatin1String(name))
                return long(i);
        return -1;
    }

    std::shared_ptr<SimulatedDesktop> mDesktop = std::make_shared<SimulatedDesktop>();
    qint64 mMail = 0, mSafari = 0;
};

struct BuildCase
{
    const char* name;
    PSApplicationSortOrderType order;
    std::vector<const char*> additional;
    std::optional<std::vector<const char*>> excluded;
    std::vector<QString> expected;
    std::optional<long> front;
    std::optional<long> previous;
};

class SwitcherApplicationListBuild : public SwitcherApplicationList, public ::testing::WithParamInterface<BuildCase>
{
};

TEST_P(SwitcherApplicationListBuild, OrdersAndFindsTheFrontApplications)
{
    const BuildCase& c = GetParam();
    const XApplicationList additional = List(c.additional);
    const XApplicationList excluded = List(c.excluded.value_or(std::vector<const char*>{}));
    PSSwitcherApplicationList list(c.order, &additional, c.excluded ? &excluded : nullptr);
    EXPECT_EQ(Names(list), c.expected);
    EXPECT_EQ(list.FrontIndex(), c.front);
    EXPECT_EQ(list.PreviousIndex(), c.previous);
    // No file manager is set up here.
    EXPECT_EQ(list.FinderIndex(), std::nullopt);
    for (size_t i = 0; i < list.Count(); ++i)
        EXPECT_EQ(bool(list.At(i).running), c.expected[i] == "Mail" || c.expected[i] == "Safari") << i;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SwitcherApplicationListBuild,
    ::testing::Values(
        BuildCase{"ByName", kPSApplicationSortAlphabetical, {"Zed", "Alpha"}, std::nullopt, {"Alpha", "Mail", "Safari", "Zed"}, 1, 2},
        BuildCase{"ByUse", kPSApplicationSortByUse, {"Zed", "Alpha"}, std::nullopt, {"Mail", "Safari", "Zed", "Alpha"}, 0, 1},
        BuildCase{"RunningNotTwice", kPSApplicationSortByUse, {"Safari", "Zed", "Zed"}, std::nullopt, {"Mail", "Safari", "Zed"}, 0, 1},
        BuildCase{"RunningNotTwiceByName", kPSApplicationSortAlphabetical, {"Mail"}, std::nullopt, {"Mail", "Safari"}, 0, 1},
        BuildCase{"ExclusionWins", kPSApplicationSortByUse, {"Zed", "Alpha"}, std::vector<const char*>{"Mail", "Zed"}, {"Safari", "Alpha"}, std::nullopt, 0},
        BuildCase{"ByLaunchServedByUse", kPSApplicationSortByLaunch, {"Alpha"}, std::nullopt, {"Mail", "Safari", "Alpha"}, 0, 1}),
    [](const ::testing::TestParamInfo<BuildCase>& info) { return std::string(info.param.name); });

TEST_F(SwitcherApplicationList, AnAdditionalApplicationWhoseFileIsMissingStays)
{
    XApplicationList additional = List({"Zed"});
    QFile::remove(Path("Zed"));
    PSSwitcherApplicationList list(kPSApplicationSortByUse, &additional, nullptr);
    ASSERT_EQ(list.Count(), 3u);
    EXPECT_FALSE(list.At(2).running);
}

// Marks set in order on one entry, and the marks it then holds.
struct MarkCase
{
    const char* name;
    const char* entry;
    std::function<void(PSSwitcherApplicationList&, long)> marks;
    bool quit, forceQuit, launch, hidden;
};

class SwitcherApplicationListMarks : public SwitcherApplicationList, public ::testing::WithParamInterface<MarkCase>
{
};

TEST_P(SwitcherApplicationListMarks, KeepTheirRules)
{
    const MarkCase& c = GetParam();
    const XApplicationList additional = List({"Alpha"});
    PSSwitcherApplicationList list(kPSApplicationSortByUse, &additional, nullptr);
    const long index = IndexOf(list, c.entry);
    ASSERT_GE(index, 0);
    c.marks(list, index);
    const auto& entry = list.At(size_t(index));
    EXPECT_EQ(entry.quit, c.quit);
    EXPECT_EQ(entry.forceQuit, c.forceQuit);
    EXPECT_EQ(entry.launch, c.launch);
    EXPECT_EQ(entry.hidden, c.hidden);
}

using L = PSSwitcherApplicationList;
INSTANTIATE_TEST_SUITE_P(
    Table, SwitcherApplicationListMarks,
    ::testing::Values(
        MarkCase{"LaunchAloneOnRunning", "Mail", [](L& l, long i) { l.SetLaunchApp(i, true); }, false, false, false, false},
        MarkCase{"LaunchAfterQuit", "Mail", [](L& l, long i) { l.SetQuitApp(i, true); l.SetLaunchApp(i, true); }, true, false, true, false},
        MarkCase{"LaunchAfterForceQuit", "Mail", [](L& l, long i) { l.SetForceQuitApp(i, true); l.SetLaunchApp(i, true); }, false, true, true, false},
        MarkCase{"QuitReplacesForceQuit", "Mail",
                 [](L& l, long i) { l.SetForceQuitApp(i, true); l.SetLaunchApp(i, true); l.SetQuitApp(i, true); }, true, false, false, false},
        MarkCase{"ForceQuitReplacesQuit", "Mail",
                 [](L& l, long i) { l.SetQuitApp(i, true); l.SetLaunchApp(i, true); l.SetForceQuitApp(i, true); }, false, true, false, false},
        MarkCase{"UnquitClearsRelaunch", "Mail",
                 [](L& l, long i) { l.SetQuitApp(i, true); l.SetLaunchApp(i, true); l.SetQuitApp(i, false); }, false, false, false, false},
        MarkCase{"NotRunningTakesOnlyLaunch", "Alpha",
                 [](L& l, long i) { l.SetQuitApp(i, true); l.SetForceQuitApp(i, true); l.SetHiddenApp(i, true); l.SetLaunchApp(i, true); }, false, false, true, false},
        MarkCase{"NegativeIndexIgnored", "Mail",
                 [](L& l, long) { l.SetQuitApp(-1, true); l.SetHiddenApp(-1, true); l.SetLaunchApp(-1, true); }, false, false, false, false},
        MarkCase{"Hidden", "Safari", [](L& l, long i) { l.SetHiddenApp(i, true); }, false, false, false, true}),
    [](const ::testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

class SwitcherApplicationListRelaunch : public SwitcherApplicationList, public ::testing::WithParamInterface<bool>
{
};

TEST_P(SwitcherApplicationListRelaunch, QuitsAndRelaunchesOnCommit)
{
    const bool force = GetParam();
    TestSupport::ScopedTestClock clock;
    PSSwitcherApplicationList list(kPSApplicationSortByUse, nullptr, nullptr);
    const long mail = IndexOf(list, "Mail");
    list.SetLaunchApp(mail, true);
    if (force)
        list.SetForceQuitApp(mail, true);
    else
        list.SetQuitApp(mail, true);
    list.SetLaunchApp(mail, true);
    const size_t start = mDesktop->EventLog().size();
    list.SendMessagesToApps();
    auto relaunched = [&]
    {
        const std::vector<QString> lines = LogSince(start);
        return std::any_of(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith(QLatin1String("launch qvswitchmail")); });
    };
    // The relaunch polls on the clock for the application to be gone.
    for (int i = 0; i < 300 && !relaunched(); ++i)
    {
        clock.Advance(0.1);
        TestSupport::RunPendingEvents();
        XRunningApplicationsList::UpdateNow();
    }
    ASSERT_TRUE(relaunched());
    EXPECT_EQ(LogSince(start).front(),
              force ? QStringLiteral("force terminate (%1)").arg(mMail) : QStringLiteral("quit Mail (%1)").arg(mMail));
}

INSTANTIATE_TEST_SUITE_P(QuitOrForceQuit, SwitcherApplicationListRelaunch, ::testing::Bool());

TEST_F(SwitcherApplicationList, HiddenToggledTwiceIsLeftAlone)
{
    PSSwitcherApplicationList list(kPSApplicationSortByUse, nullptr, nullptr);
    const long safari = IndexOf(list, "Safari");
    list.SetHiddenApp(safari, true);
    list.SetHiddenApp(safari, false);
    const size_t start = mDesktop->EventLog().size();
    list.SendMessagesToApps();
    EXPECT_EQ(LogSince(start), std::vector<QString>{});

    // Against the state the entry was made with, not the live one.
    list.SetHiddenApp(safari, true);
    ASSERT_TRUE(mDesktop->SetApplicationHidden(mSafari, true).ok());
    XRunningApplicationsList::UpdateNow();
    const size_t again = mDesktop->EventLog().size();
    list.SendMessagesToApps();
    EXPECT_EQ(LogSince(again), std::vector<QString>{QStringLiteral("hide Safari (%1)").arg(mSafari)});
}

TEST_F(SwitcherApplicationList, LaunchReopensWithTheEventsOptionKey)
{
    for (const bool option : {false, true})
    {
        ScopedLogPreferences logging({{QStringLiteral("Debug"), QStringLiteral("Activate")}});
        const XApplicationList additional = List({"Alpha"});
        PSSwitcherApplicationList list(kPSApplicationSortByUse, &additional, nullptr);
        list.SetLaunchApp(IndexOf(list, "Alpha"), true);
        list.SendMessagesToApps(option ? kCocoaOption : 0);
        EXPECT_EQ(ScopedLogPreferences::Lines()
                      .filter(QStringLiteral("SendMessagesToApps Launch Alpha and reopen %1").arg(int(option)))
                      .size(),
                  1)
            << option;
        EXPECT_TRUE(XApplicationIdentifier(Path("Alpha")).IsRunning() ||
                    TestSupport::RunMainLoopUntil([] {
                        XRunningApplicationsList::UpdateNow();
                        return XApplicationIdentifier(Path("Alpha")).IsRunning();
                    }, 10));
        mDesktop->Quit(XApplicationIdentifier(Path("Alpha")).GetRunningApplication()->processIdentifier());
        XRunningApplicationsList::UpdateNow();
    }
}

TEST_F(SwitcherApplicationList, TheFileManagerEntry)
{
    if (QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty())
        GTEST_SKIP() << "gio is not installed (scripts/setup.sh installs libglib2.0-bin)";
    TestSupport::WriteFile(Platform::ConfigHomeFolder() + QStringLiteral("/mimeapps.list"),
                           "[Default Applications]\ninode/directory=qvswitchfiles.desktop\n");
    {
        PSSwitcherApplicationList list(kPSApplicationSortByUse, nullptr, nullptr);
        EXPECT_EQ(list.FinderIndex(), std::nullopt);
    }
    mDesktop->Launch(App("Files"));
    XRunningApplicationsList::UpdateNow();
    PSSwitcherApplicationList list(kPSApplicationSortByUse, nullptr, nullptr);
    EXPECT_EQ(list.FinderIndex(), std::optional<long>(IndexOf(list, "Files")));
    EXPECT_EQ(list.GetAppName(*list.FinderIndex()), QStringLiteral("Files"));
}

TEST_F(SwitcherApplicationList, OneApplication)
{
    PSSwitcherApplicationList running{XApplicationIdentifier(Path("Mail"))};
    ASSERT_EQ(running.Count(), 1u);
    EXPECT_TRUE(running.At(0).running);
    EXPECT_EQ(running.FrontIndex(), std::optional<long>(0));

    PSSwitcherApplicationList stopped{XApplicationIdentifier(Path("Zed"))};
    ASSERT_EQ(stopped.Count(), 1u);
    EXPECT_FALSE(stopped.At(0).running);
    EXPECT_EQ(stopped.FrontIndex(), std::nullopt);
    EXPECT_EQ(stopped.GetAppName(0), QStringLiteral("Zed"));
}

} // namespace
