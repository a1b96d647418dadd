// The applications offered by menus, the launcher and the switcher: installed desktop entries,
// running and recently quit applications, and the lists the user adds or excludes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "LogTestSupport.h"
#include "MFramework/CopyAllApplications.h"
#include "MFramework/XApplicationList.h"
#include "MFramework/XRecentApplicationsList.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "TestSupport.h"
#include "XCAF/XRunningApplicationsList.h"

namespace InstalledApplicationsTests
{
QString MakeFile(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).path());
    EXPECT_TRUE(TestSupport::WriteFile(path, contents));
    return path;
}

QString MakeProgram(const QString& name)
{
    return MakeFile(QDir::homePath() + QStringLiteral("/programs/") + name, "#!/bin/sh\n");
}

QByteArray Entry(const char* name, const char* extra = "")
{
    return QByteArray("[Desktop Entry]\nType=Application\nName=") + name + "\nExec=/bin/false\n" + extra;
}

Platform::DesktopApplication App(const QString& name, const QString& path)
{
    Platform::DesktopApplication application;
    application.name = name;
    application.path = path;
    return application;
}

QStringList Names(const XApplicationList& list)
{
    QStringList names;
    for (size_t i = 0; i < list.Count(); ++i)
        names << list.At(i).GetName();
    return names;
}

class InstalledApplications : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mUser = TestSupport::TestRoot() + QStringLiteral("/user-data/applications");
        mSystem = TestSupport::TestRoot() + QStringLiteral("/system-data/applications");
        QDir(mUser).removeRecursively();
        QDir(mSystem).removeRecursively();
        CopyAllApplications::SetFoldersForTesting(QStringList{mUser, mSystem});
        CopyAllApplications::ForgetCacheForTesting();
        mClock->SetAbsoluteTime(700000000);

        MakeFile(mUser + QStringLiteral("/editor.desktop"), Entry("Editor"));
        MakeFile(mSystem + QStringLiteral("/editor.desktop"), Entry("System Editor"));
        MakeFile(mSystem + QStringLiteral("/viewer.desktop"), Entry("Viewer"));
        MakeFile(mUser + QStringLiteral("/calc.desktop"), Entry("Calc", "Categories=Math;Utility;\n"));
        MakeFile(mUser + QStringLiteral("/Utilities/terminal.desktop"), Entry("Terminal"));
        MakeFile(mUser + QStringLiteral("/ghost.desktop"), Entry("Ghost", "NoDisplay=true\n"));
        MakeFile(mUser + QStringLiteral("/link.desktop"), "[Desktop Entry]\nType=Link\nName=Link\nURL=x\n");
        // The user's hidden entry takes the system's application of the same ID away.
        MakeFile(mUser + QStringLiteral("/shadow.desktop"), Entry("Shadow", "Hidden=true\n"));
        MakeFile(mSystem + QStringLiteral("/shadow.desktop"), Entry("Shadow"));
        // Lines that are not keys are skipped; another group's keys do not count.
        MakeFile(mSystem + QStringLiteral("/junk.desktop"),
                 "\x01\xff garbage\n=novalue\n[Desktop Action x]\nNoDisplay=true\n"
                 "[Desktop Entry]\nName=Junk\nType=Application\nHidden=maybe\n");
        // Only the beginning of a huge file is read: its group comes too late.
        MakeFile(mSystem + QStringLiteral("/huge.desktop"),
                 "# " + QByteArray(100 * 1024, 'x') + "\n" + Entry("Huge"));

        // The recently quit list starts empty (clearing it would reach it later over the bus).
        QFile::remove(XRecentApplicationsList::FilePath());
        Platform::XDesktop::Install(mDesktop);
        XRunningApplicationsList::Start();
    }
    void TearDown() override
    {
        XRunningApplicationsList::Stop();
        Platform::XDesktop::Install(nullptr);
        CopyAllApplications::SetFoldersForTesting(std::nullopt);
        CopyAllApplications::ForgetCacheForTesting();
    }
    QStringList Copy(long mask, const XApplicationList& included = {}, const XApplicationList& excluded = {})
    {
        TestSupport::RunPendingEvents();
        XApplicationList out;
        CopyAllApplications::CopyApplications(mask, out, included, excluded);
        return Names(out);
    }

    std::shared_ptr<Platform::SimulatedDesktop> mDesktop = std::make_shared<Platform::SimulatedDesktop>();
    TestSupport::ScopedTestClock mClock;
    QString mUser;
    QString mSystem;
};

QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

TEST_F(InstalledApplications, MasksListsAndTheirOrder)
{
    // Twenty-two applications came and went; then Files came, went and came back, and Mail.
    QStringList quit;
    for (int i = 0; i < 22; ++i)
    {
        const QString name = QStringLiteral("r%1").arg(i, 2, 10, QLatin1Char('0'));
        const qint64 pid = mDesktop->LaunchInFront(App(name, MakeProgram(name)));
        TestSupport::RunPendingEvents();
        mDesktop->Quit(pid);
        TestSupport::RunPendingEvents();
        quit.prepend(name);
    }
    const QString files = MakeProgram(QStringLiteral("Files"));
    const qint64 firstFiles = mDesktop->LaunchInFront(App(QStringLiteral("Files"), files));
    TestSupport::RunPendingEvents();
    mDesktop->Quit(firstFiles);
    TestSupport::RunPendingEvents();
    mDesktop->LaunchInFront(App(QStringLiteral("Mail"), MakeProgram(QStringLiteral("Mail"))));
    mDesktop->LaunchInFront(App(QStringLiteral("NoFile"), QDir::homePath() + QStringLiteral("/programs/gone")));
    // The viewer's entry runs as well: it is listed once, as installed.
    mDesktop->LaunchInFront(App(QStringLiteral("Viewer"), mSystem + QStringLiteral("/viewer.desktop")));
    mDesktop->LaunchInFront(App(QStringLiteral("Files"), files));
    TestSupport::RunPendingEvents();

    XApplicationList included;
    included.Append(XApplicationIdentifier(MakeProgram(QStringLiteral("Extra"))));
    included.Append(XApplicationIdentifier(MakeProgram(QStringLiteral("Both"))));
    included.Append(XApplicationIdentifier(QDir::homePath() + QStringLiteral("/programs/missing")));
    included.Append(XApplicationIdentifier(mUser + QStringLiteral("/editor.desktop")));
    XApplicationList excluded;
    excluded.Append(XApplicationIdentifier(QDir::homePath() + QStringLiteral("/programs/Both")));
    excluded.Append(XApplicationIdentifier(MakeProgram(QStringLiteral("NotListed"))));
    excluded.Append(XApplicationIdentifier(mUser + QStringLiteral("/calc.desktop")));

    const QStringList recentNotRunning = quit.mid(0, 19); // Files was the newest of 20
    const struct
    {
        const char* name;
        long mask;
        bool withLists;
        QStringList expected;
        bool ordered;
    } cases[] = {
        {"installed applications", 1, false, {"Editor", "Junk", "Viewer"}, false},
        {"utilities only under bit 1", 2, false, {"Calc", "Terminal"}, false},
        {"both", 3, false, {"Calc", "Editor", "Junk", "Terminal", "Viewer"}, false},
        {"running with a file, in order of use", 4, false, {"Files", "Viewer", "Mail"}, true},
        {"running, then recent that are not running",
         12,
         false,
         QStringList{"Files", "Viewer", "Mail"} + recentNotRunning,
         true},
        {"included and excluded", 0, true, {"Extra", "Editor"}, true},
        {"excluded installed", 3, true, {"Editor", "Extra", "Junk", "Terminal", "Viewer"}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QStringList got =
            c.withLists ? Copy(c.mask, included, excluded) : Copy(c.mask);
        EXPECT_EQ(c.ordered ? got : Sorted(got), c.expected);
    }
}

TEST_F(InstalledApplications, EntriesAreFilesEndingInDesktopInAnyCase)
{
    MakeFile(mUser + QStringLiteral("/loud.DESKTOP"), Entry("Loud"));
    MakeFile(mUser + QStringLiteral("/notes.txt"), Entry("Notes"));
    MakeFile(mUser + QStringLiteral("/old.desktop.bak"), Entry("Old"));
    // Listed under its file name.
    EXPECT_EQ(Sorted(Copy(1)), (QStringList{"Editor", "Junk", "Viewer", "loud"}));
}

TEST_F(InstalledApplications, TheCacheLastsWhileAskedForWithin120Seconds)
{
    const QStringList first{"Calc", "Editor", "Junk", "Terminal", "Viewer"};
    EXPECT_EQ(Sorted(Copy(3)), first);
    MakeFile(mUser + QStringLiteral("/later.desktop"), Entry("Later"));
    const struct
    {
        double advance;
        bool seesLater;
    } steps[] = {{100, false}, {100, false}, {119, false}, {121, true}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.advance);
        mClock.Advance(step.advance);
        EXPECT_EQ(Copy(1).contains(QStringLiteral("Later")), step.seesLater);
    }
    // Running and recent applications alone never refresh the cache.
    QFile::remove(mUser + QStringLiteral("/later.desktop"));
    mClock.Advance(500);
    Copy(4);
    mClock.Advance(1);
    EXPECT_FALSE(Copy(1).contains(QStringLiteral("Later")));
}

TEST_F(InstalledApplications, ThePrecacheFillsTheCacheAndTheIconsInTheBackground)
{
    ScopedLogPreferences log({{QStringLiteral("Debug"), QStringLiteral("CopyAllApplications")}});
    CopyAllApplications::PrecacheInBackground();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [] { return ScopedLogPreferences::Lines().contains(QStringLiteral("PrecacheInBackground Recached Finish")); }));
    const QStringList lines = log.Lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("PrecacheInBackground Finish")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Convert Finished Cached Applications 3 Cached Utilities 2")));
    EXPECT_EQ(lines.filter(QStringLiteral("PrecacheInBackground Get Icon for ")).size(), 5);
    // The cache is fresh now: a request reuses it.
    MakeFile(mUser + QStringLiteral("/later.desktop"), Entry("Later"));
    EXPECT_FALSE(Copy(1).contains(QStringLiteral("Later")));
}

} // namespace InstalledApplicationsTests
