// The engine among the programs started at login, as the desktop's autostart folders hold it:
// which entries count as the engine's and which of them are good, the repair at the editor's
// launch, turning it on and off (a system entry masked by a user file), the file written (read
// back by the desktop-entry rules), and
// the one listener told of changes made from outside.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "LogTestSupport.h"
#include "MFramework/ApplicationURLs.h"
#include "MFramework/DaemonLoginStatus.h"
#include "Platform/DesktopEntries.h"
#include "Platform/Platform.h"
#include "TestSupport.h"
#include "XCAF/XFileMonitor.h"

namespace DaemonLoginStatusTests
{
class DaemonLoginStatusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::SetProcessRole(Platform::ProcessRole::Editor);
        // An engine whose path needs quoting, and another copy elsewhere.
        const QString root = TestSupport::TestRoot();
        mEngine = MakeProgram(root + QStringLiteral("/Quavrel $Apps/quavrel-engine"));
        mOther = MakeProgram(root + QStringLiteral("/old copy/quavrel-engine"));
        ApplicationURLs::SetEditorsEnginePathForTesting(mEngine);
        mUser = DaemonLoginStatus::UserAutostartFolder();
        mSystem = root + QStringLiteral("/xdg-system");
        ASSERT_TRUE(QDir().mkpath(mSystem + QStringLiteral("/autostart")));
        QDir(mUser).removeRecursively();
        qputenv("XDG_CONFIG_DIRS", mSystem.toUtf8());
    }
    void TearDown() override
    {
        qunsetenv("XDG_CONFIG_DIRS");
        QDir(mUser).removeRecursively();
        ApplicationURLs::SetEditorsEnginePathForTesting(QString());
        Platform::SetProcessRole(Platform::ProcessRole::Engine);
    }

    static QString MakeProgram(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeUser);
        return QFileInfo(path).canonicalFilePath();
    }

    static void Write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static QByteArray Entry(const QString& name, const QString& program, const QByteArray& extra = {})
    {
        return "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=" +
               Platform::QuoteExecWord(program).toUtf8() + " --background\n" + extra;
    }

    QStringList UserFiles() const { return QDir(mUser).entryList(QDir::Files, QDir::Name); }

    QString mEngine, mOther, mUser, mSystem;
};

TEST_F(DaemonLoginStatusTest, WhichEntriesAreTheEnginesAndWhichAreGood)
{
    struct Case
    {
        const char* what;
        QByteArray contents; // of the user's file "entry.desktop"; the engine path is %E
        bool on;
    };
    const QByteArray good = Entry(QStringLiteral("Quavrel Engine"), mEngine);
    const Case cases[] = {
        {"the engine beside the editor", good, true},
        {"a longer name that contains the engine's", Entry(QStringLiteral("My Quavrel Engine (login)"), mEngine), true},
        {"another copy of the engine", Entry(QStringLiteral("Quavrel Engine"), mOther), false},
        {"hidden", good + "Hidden=true\n", false},
        {"turned off in the desktop's settings", good + "X-GNOME-Autostart-enabled=false\n", false},
        {"the engine's program under another name", Entry(QStringLiteral("Something Else"), mEngine), false},
        {"in another group only", "[Other]\nName=Quavrel Engine\nExec=" + mEngine.toUtf8() + "\n", false},
        {"larger than an entry may be", good + "Comment=" + QByteArray(DaemonLoginStatus::kMaximumEntryBytes, 'x') + "\n",
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        QDir(mUser).removeRecursively();
        Write(mUser + QStringLiteral("/entry.desktop"), c.contents);
        EXPECT_EQ(DaemonLoginStatus::GetDaemonLoginStatus(), c.on);
    }
    // Two good entries are one too many.
    Write(mUser + QStringLiteral("/second.desktop"), good);
    Write(mUser + QStringLiteral("/entry.desktop"), good);
    EXPECT_FALSE(DaemonLoginStatus::GetDaemonLoginStatus());
}

TEST_F(DaemonLoginStatusTest, TheLaunchRepairsWhatIsWrongAndLeavesTheRestAlone)
{
    ScopedLogPreferences logging({{QStringLiteral("Debug"), QStringLiteral("DaemonLoginStatus")}});
    // Nothing there: nothing added (the user does not want the engine at login).
    DaemonLoginStatus::EnsureCorrectDaemonLoginStatus();
    EXPECT_EQ(UserFiles(), QStringList());

    // An old copy and a hidden entry: both go, one good entry comes.
    Write(mUser + QStringLiteral("/old.desktop"), Entry(QStringLiteral("Quavrel Engine"), mOther));
    Write(mUser + QStringLiteral("/hidden.desktop"), Entry(QStringLiteral("Quavrel Engine"), mEngine, "Hidden=true\n"));
    Write(mUser + QStringLiteral("/unrelated.desktop"), Entry(QStringLiteral("Notes"), mOther));
    DaemonLoginStatus::EnsureCorrectDaemonLoginStatus();
    EXPECT_EQ(UserFiles(), (QStringList{QStringLiteral("quavrel-engine.desktop"), QStringLiteral("unrelated.desktop")}));
    EXPECT_TRUE(DaemonLoginStatus::GetDaemonLoginStatus());
    const QStringList lines = ScopedLogPreferences::Lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("Corrected Quavrel Engine Login Item entry after any 2 good 0")))
        << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("DaemonLoginStatus: Delete DaemonLoginStatus entry for Quavrel Engine")));
    EXPECT_TRUE(lines.contains(QStringLiteral("DaemonLoginStatus: Add login item ") + mEngine));
    EXPECT_TRUE(lines.contains(QStringLiteral("DaemonLoginStatus: Start monitoring login item list")));
    EXPECT_TRUE(lines.contains(QStringLiteral("DaemonLoginStatus: Stop monitoring login item list")));

    // One good entry: left as it is.
    const QFileInfo before(mUser + QStringLiteral("/quavrel-engine.desktop"));
    DaemonLoginStatus::EnsureCorrectDaemonLoginStatus();
    EXPECT_EQ(QFileInfo(mUser + QStringLiteral("/quavrel-engine.desktop")).lastModified(), before.lastModified());
    EXPECT_EQ(ScopedLogPreferences::Lines().filter(QStringLiteral("Corrected")).size(), 1);
}

TEST_F(DaemonLoginStatusTest, OnAndOffWriteTheEntryAndMaskASystemOne)
{
    // A system entry for the engine (a package's), and another program's beside it.
    Write(mSystem + QStringLiteral("/autostart/quavrel.desktop"), Entry(QStringLiteral("Quavrel Engine"), mOther));
    Write(mSystem + QStringLiteral("/autostart/other.desktop"), Entry(QStringLiteral("Other"), mOther));
    EXPECT_FALSE(DaemonLoginStatus::GetDaemonLoginStatus());

    DaemonLoginStatus::SetDaemonLoginStatus(false);
    // Masked by a user file of its name, which does not name the engine itself.
    const std::optional<QHash<QString, QString>> mask =
        Platform::ReadDesktopEntryGroup(mUser + QStringLiteral("/quavrel.desktop"), DaemonLoginStatus::kMaximumEntryBytes);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->value(QStringLiteral("Hidden")), QStringLiteral("true"));
    EXPECT_FALSE(QFileInfo::exists(mUser + QStringLiteral("/other.desktop")));
    EXPECT_TRUE(QFileInfo::exists(mSystem + QStringLiteral("/autostart/quavrel.desktop")));
    EXPECT_FALSE(DaemonLoginStatus::GetDaemonLoginStatus());

    DaemonLoginStatus::SetDaemonLoginStatus(true);
    EXPECT_TRUE(DaemonLoginStatus::GetDaemonLoginStatus());
    EXPECT_EQ(QFileInfo(mUser).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    const QString written = mUser + QStringLiteral("/quavrel-engine.desktop");
    const std::optional<QHash<QString, QString>> keys =
        Platform::ReadDesktopEntryGroup(written, DaemonLoginStatus::kMaximumEntryBytes);
    ASSERT_TRUE(keys);
    EXPECT_EQ(keys->value(QStringLiteral("Type")), QStringLiteral("Application"));
    EXPECT_EQ(keys->value(QStringLiteral("Name")), QStringLiteral("Quavrel Engine"));
    EXPECT_EQ(keys->value(QStringLiteral("X-GNOME-Autostart-enabled")), QStringLiteral("true"));
    // The path with its space and dollar sign comes back as one word.
    EXPECT_EQ(Platform::SplitExec(keys->value(QStringLiteral("Exec"))), QStringList{mEngine});
    DaemonLoginStatus::SetDaemonLoginStatus(false);
    EXPECT_FALSE(QFileInfo::exists(written));
    EXPECT_FALSE(DaemonLoginStatus::GetDaemonLoginStatus());
}

namespace
{
struct Listener : QObject, DaemonLoginStatusChanged
{
    int heard = 0;
    void daemonLoginStatusChanged() override { ++heard; }
};
} // namespace

TEST_F(DaemonLoginStatusTest, TheListenerHearsOfEditsFromOutsideUntilItStops)
{
    TestSupport::ScopedTestClock clock;
    Listener listener;
    DaemonLoginStatus::StartGeneralPreferences(&listener);
    const std::shared_ptr<XFileMonitor> monitor = DaemonLoginStatus::MonitorForTesting();
    ASSERT_TRUE(monitor);
    const auto step = [&] {
        const uint64_t before = monitor->StepsRunForTesting();
        clock.Advance(XFileMonitor::kPollInterval);
        return TestSupport::RunMainLoopUntil([&] { return monitor->StepsRunForTesting() > before; }, 10);
    };
    ASSERT_TRUE(step()); // the watch is in place
    // Operations in between keep the one watch.
    DaemonLoginStatus::SetDaemonLoginStatus(true);
    EXPECT_EQ(DaemonLoginStatus::MonitorForTesting(), monitor);
    ASSERT_TRUE(step());
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return listener.heard > 0; }, 10));

    // Edited in place from outside, as a settings program does.
    const int heard = listener.heard;
    QFile file(mUser + QStringLiteral("/quavrel-engine.desktop"));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("Hidden=true\n");
    file.close();
    ASSERT_TRUE(step());
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return listener.heard > heard; }, 10));
    EXPECT_FALSE(DaemonLoginStatus::GetDaemonLoginStatus());

    DaemonLoginStatus::StopGeneralPreferences();
    EXPECT_FALSE(DaemonLoginStatus::MonitorForTesting());
}
} // namespace DaemonLoginStatusTests
