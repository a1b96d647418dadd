// Installing an update into application folders built in temporary places: the folder replaced
// directly, the refusals before anything moves, and the privileged route through the test's own
// runner. The relaunch is the test's, so the test process itself does not quit.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "Actions/DesktopEntryRecorder.h"
#include "LogTestSupport.h"
#include "OutsidePrograms.h"
#include "Platform/Folders.h"
#include "SignedApplicationFolder.h"
#include "TestSupport.h"
#include "UVCK/InstallUpdate.h"
#include "Utility/Text/QVQuoting.h"
#include "XCAF/XBinaryPropertyList.h"
#include "XCAF/XNotificationCenter.h"

namespace InstallUpdateTests
{
namespace Signed = SignedApplicationFolder;
using namespace TestSupport;

QString Version(const QString& folder)
{
    return QString::fromUtf8(ReadFile(folder + "/share/quavrel/readme.txt")).trimmed();
}

// Writes a zip archive with Python's zipfile, which stores names and link entries exactly as
// given (the zip program would tidy "../" and absolute names away). Each entry is
// "name=text" for a file or "name->target" for a link.
bool CraftedZip(const QString& path, const QStringList& entries)
{
    const QString program = QStringLiteral(
        "import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
        "    for e in sys.argv[2:]:\n"
        "        if '->' in e:\n"
        "            n, t = e.split('->', 1)\n"
        "            i = zipfile.ZipInfo(n); i.create_system = 3; i.external_attr = 0o120777 << 16\n"
        "            z.writestr(i, t)\n"
        "        else:\n"
        "            n, t = e.split('=', 1)\n"
        "            z.writestr(n, t)\n");
    return Signed::Run(OutsideProgram("python3"), QStringList{"-c", program, path} + entries);
}

// What a child process saw, one "name: value" a line on its standard output.
void Tell(const QString& name, const QString& value)
{
    std::printf("%s: %s\n", qPrintable(name), qPrintable(value));
    std::fflush(stdout);
}
QMap<QString, QString> Told(const QByteArray& output)
{
    QMap<QString, QString> facts;
    for (const QByteArray& line : output.split('\n'))
        if (const qsizetype colon = line.indexOf(": "); colon > 0)
            facts.insert(QString::fromUtf8(line.left(colon)), QString::fromUtf8(line.mid(colon + 2)));
    return facts;
}

// The Trash's items and their records.
QStringList TrashedNames()
{
    QStringList names;
    for (const char* part : {"files", "info"})
        for (const QString& name :
             QDir(Platform::DataHomeFolder() + "/Trash/" + part).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            names << QString::fromLatin1(part) + "/" + name;
    return names;
}

QStringList WorkingFolders(const QString& parent)
{
    return QDir(parent).entryList({"Quavrel-Update-*"}, QDir::Dirs);
}

// The engine's side of an installation whose working folder becomes a read-only mount once
// unpacked; it runs in a mount namespace of its own, with an unzip first on its PATH that mounts
// the folder it unpacked into over itself, read-only. The old folder can still go to the Trash;
// the download cannot leave the mount. The privileged route answers a failure.
QV_TEST_CHILD(InstallFromAReadOnlyWorkingFolder)
{
    const QString installed = arguments.value(0);
    const QString parent = QFileInfo(installed).path();
    InstallUpdate::SetEnginePathForTesting(installed + "/bin/quavrel-engine");
    bool relaunchAsked = false;
    InstallUpdate::SetRelauncherForTesting([&](const QString&) { return relaunchAsked = true; });
    const QStringList trashBefore = TrashedNames();
    InstallUpdate::SetPrivilegedRunner([&](const QStringList&, const QByteArray&, std::function<void(const QString&)> done) {
        // What the direct attempt left is what the privileged route starts from.
        Tell("installed when the helper is asked", Version(installed));
        Tell("Trash when the helper is asked", TrashedNames() == trashBefore ? "as before" : TrashedNames().join(", "));
        const QString working = parent + "/" + WorkingFolders(parent).value(0);
        struct statvfs mount;
        Tell("working folder read-only",
             ::statvfs(QFile::encodeName(working).constData(), &mount) == 0 && (mount.f_flag & ST_RDONLY) ? "yes" : "no");
        Tell("download when the helper is asked", Version(working + "/Quavrel.app"));
        done(QStringLiteral("Moving downloaded application into place failed"));
    });
    bool failed = false;
    XNotificationCenter::AddCocoaObserver(
        &failed, [&](const XNotification&) { failed = true; }, QStringLiteral("QV_InstallFailed"));
    InstallUpdate::Install(arguments.value(1));
    const bool reported = RunMainLoopUntil([&] { return failed; });
    XNotificationCenter::RemoveEveryCocoaObserver(&failed);
    Tell("failure reported", reported ? "yes" : "no");
    Tell("relaunch asked", relaunchAsked ? "yes" : "no");
    for (const QString& working : WorkingFolders(parent))
        ::umount2(QFile::encodeName(parent + "/" + working).constData(), MNT_DETACH);
    XErrorHandler::Flush();
    return 0;
}

// The engine's side run as another user (the test starts it through setpriv) against an
// application folder of root's, which that user can neither move to the Trash nor write beside:
// the privileged route, through a runner of the test's that answers "OK".
QV_TEST_CHILD(InstallAsAnotherUser)
{
    const QString installed = arguments.value(0);
    InstallUpdate::SetEnginePathForTesting(installed + "/bin/quavrel-engine");
    QString relaunched;
    InstallUpdate::SetRelauncherForTesting([&](const QString& target) {
        relaunched = target;
        return true;
    });
    InstallUpdate::SetPrivilegedRunner(
        [&](const QStringList& command, const QByteArray& input, std::function<void(const QString&)> done) {
            const QVariantMap request = XBinaryPropertyList::Read(input).value().toMap();
            Tell("command", command.join(' '));
            for (const char* key : {"CurrentApplication", "DownloadedApplication", "Target"})
                Tell(key, request.value(key).toString());
            Tell("installed when the helper is asked", Version(installed));
            Tell("Trash when the helper is asked", TrashedNames().join(", "));
            done(QStringLiteral("OK"));
        });
    Tell("user", QString::number(::geteuid()));
    InstallUpdate::Install(arguments.value(1));
    RunMainLoopUntil([&] { return !relaunched.isEmpty(); });
    Tell("relaunched", relaunched);
    XErrorHandler::Flush();
    return 0;
}

class InstallUpdateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_PRIVATE_BUS();
        // A failure opens the download page: in a recorder of the test's own, never a browser.
        DesktopEntryRecorder::InstallRecorder({"x-scheme-handler/https"});
        XNotificationCenter::AddCocoaObserver(
            this, [this](const XNotification&) { ++failures; }, QStringLiteral("QV_InstallFailed"));
        InstallUpdate::SetRelauncherForTesting([this](const QString& target) {
            relaunched << target;
            return true;
        });
    }
    void TearDown() override
    {
        XNotificationCenter::RemoveEveryCocoaObserver(this);
        InstallUpdate::SetRelauncherForTesting(nullptr);
        InstallUpdate::SetPrivilegedRunner(nullptr);
        InstallUpdate::SetEnginePathForTesting(QString());
    }

    // An installed, signed folder at `parent`/`name`, which the installation starts from.
    QString Installed(const QString& parent, const QString& name = "Quavrel.app")
    {
        const QString folder = parent + "/" + name;
        EXPECT_TRUE(Signed::Make(folder, "com.tollmere.quavrel.editor", "11.0"));
        EXPECT_TRUE(Signed::Sign(folder, 0, true));
        InstallUpdate::SetEnginePathForTesting(folder + "/bin/quavrel-engine");
        return folder;
    }

    // The update's folder, changed by `change` after signing with `key`, zipped into a working
    // folder of its own as the update window leaves it.
    QString Archive(int key = 0, const std::function<void(const QString&)>& change = {})
    {
        const QString build = TestRoot() + QString("/update-%1").arg(++archives);
        const QString folder = build + "/Quavrel.app";
        EXPECT_TRUE(Signed::Make(folder, "com.tollmere.quavrel.editor", "12.0"));
        EXPECT_TRUE(Signed::Sign(folder, key, true));
        if (change)
            change(folder);
        return Zip(build);
    }
    QString Zip(const QString& build)
    {
        const QString working = Platform::CacheHomeFolder() + QString("/Quavrel-Update-%1").arg(archives);
        EXPECT_TRUE(QDir().mkpath(working));
        const QString archive = working + "/Quavrel-Download.zip";
        QProcess zip;
        zip.setWorkingDirectory(build);
        zip.start(OutsideProgram("zip"), {"-qry", archive, "Quavrel.app"});
        EXPECT_TRUE(zip.waitForFinished(-1) && zip.exitCode() == 0) << "zip is needed for these tests";
        return archive;
    }

    // Waits for the failure report itself, which travels over the bus.
    bool FailureReported()
    {
        return RunMainLoopUntil([this] { return failures > 0; }) && DrainBus();
    }

    int failures = 0;
    // Across the tests of this process, which share its folders.
    static inline int archives = 0;
    QStringList relaunched;
};

bool Trashed(const QString& name)
{
    return QFileInfo::exists(Platform::DataHomeFolder() + "/Trash/files/" + name);
}

TEST_F(InstallUpdateTest, ReplacesAFolderOfAnotherNameWithQuavrelApp)
{
    const QString parent = TestRoot() + "/Applications";
    const QString installed = Installed(parent, "Quavrel 2.app");
    const QString archive = Archive();

    InstallUpdate::Install(archive);

    ASSERT_TRUE(DrainBus());
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(relaunched, QStringList{parent + "/Quavrel.app"});
    EXPECT_EQ(Version(parent + "/Quavrel.app"), "version 12.0");
    EXPECT_FALSE(QFileInfo::exists(installed));
    EXPECT_TRUE(Trashed("Quavrel 2.app"));
    // Neither working folder is left behind.
    EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Quavrel.app"});
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(archive).path()));
}

// When the new folder cannot take its place, or nothing can be started from it, both folders
// go back where they were before the privileged route is tried.
TEST_F(InstallUpdateTest, AFailedMoveIntoPlacePutsBothFoldersBack)
{
    struct Case
    {
        const char* name;
        bool targetTaken;
        bool relaunchStarts;
    };
    const Case cases[] = {{"the target's name is taken", true, true}, {"the relaunch cannot start", false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        failures = 0;
        relaunched.clear();
        const QString parent = TestRoot() + QString("/Rollback-%1").arg(archives);
        const QString installed = Installed(parent, "Quavrel 2.app");
        if (c.targetTaken)
        {
            ASSERT_TRUE(QDir().mkpath(parent + "/Quavrel.app/marker"));
        }
        bool relaunchAsked = false;
        InstallUpdate::SetRelauncherForTesting([&](const QString&) {
            relaunchAsked = true;
            return c.relaunchStarts;
        });
        // Earlier tests of this process may have left folders of the same name in the Trash.
        const auto trash = [] { return TrashedNames(); };
        const QStringList trashBefore = trash();
        int privileged = 0;
        InstallUpdate::SetPrivilegedRunner(
            [&](const QStringList&, const QByteArray&, std::function<void(const QString&)> done) {
                ++privileged;
                // What the direct attempt left is what the privileged route would start from.
                EXPECT_EQ(Version(installed), "version 11.0");
                EXPECT_EQ(trash(), trashBefore);
                done(QStringLiteral("Moving downloaded application into place failed"));
            });
        InstallUpdate::Install(Archive());
        ASSERT_TRUE(FailureReported());

        EXPECT_EQ(privileged, 1);
        EXPECT_EQ(relaunchAsked, !c.targetTaken);
        EXPECT_EQ(Version(installed), "version 11.0");
        EXPECT_EQ(trash(), trashBefore);
        // The download waits in its working folder, as the privileged route leaves it.
        const QStringList working = QDir(parent).entryList({"Quavrel-Update-*"}, QDir::Dirs);
        ASSERT_EQ(working.size(), 1);
        EXPECT_EQ(Version(parent + "/" + working.first() + "/Quavrel.app"), "version 12.0");
        if (c.targetTaken)
            EXPECT_TRUE(QFileInfo::exists(parent + "/Quavrel.app/marker"));
        else
            EXPECT_FALSE(QFileInfo::exists(parent + "/Quavrel.app"));
        EXPECT_EQ(failures, 1);
    }
}

TEST_F(InstallUpdateTest, RefusesAnUpdateThatFailsTheSignatureCheck)
{
    struct Case
    {
        const char* name;
        int key;
        std::function<void(const QString&)> change;
        const char* line;
    };
    const Case cases[] = {
        {"signed by another key", 1, {}, "SecStaticCodeCheckValidity stErr is 21"},
        {"extra unsigned file", 0, [](const QString& f) { ASSERT_TRUE(WriteFile(f + "/bin/extra", "x")); },
         "SecStaticCodeCheckValidity stErr is 24"},
        {"changed file", 0, [](const QString& f) { ASSERT_TRUE(WriteFile(f + "/bin/quavrel-engine", "evil")); },
         "SecStaticCodeCheckValidity stErr is 22"},
        {"no manifest", 0, [](const QString& f) { ASSERT_TRUE(QFile::remove(f + "/Contents/CodeSignature.plist")); },
         "SecStaticCodeCreateWithPath stErr is 11"},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        failures = 0;
        const QString parent = TestRoot() + QString("/signature-%1").arg(index++);
        const QString installed = Installed(parent);
        InstallUpdate::Install(Archive(c.key, c.change));
        ASSERT_TRUE(FailureReported());
        EXPECT_EQ(failures, 1);
        EXPECT_TRUE(relaunched.isEmpty());
        EXPECT_EQ(Version(installed), "version 11.0");
        EXPECT_EQ(LogLines().filter(c.line).size(), 1);
        EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Quavrel.app"});
    }
}

TEST_F(InstallUpdateTest, RefusesAnEngineOutsideAnApplicationFolderBeforeUnpacking)
{
    const QString parent = TestRoot() + "/elsewhere";
    Installed(parent, "Other.app");
    const QString archive = Archive();
    InstallUpdate::Install(archive);
    ASSERT_TRUE(FailureReported());
    EXPECT_EQ(LogLines().filter("Installing updates is not available for this installation").size(), 1);
    EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Other.app"});
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(archive).path()));
    EXPECT_TRUE(LogLines().filter("Execute command").isEmpty());

    // A build folder or a package: the engine does not live in a bin/ folder of an application.
    for (const char* engine : {"/usr/bin/quavrel-engine", "/work/build/quavrel-engine", ""})
        EXPECT_FALSE(InstallUpdate::ApplicationFolder(engine)) << engine;
}

TEST_F(InstallUpdateTest, RefusesArchiveEntriesThatLeaveTheWorkingFolder)
{
    struct Case
    {
        const char* name;
        QStringList entries;
    };
    const Case cases[] = {
        {"parent component", {"Quavrel.app/bin/x=1", "../escaped=evil"}},
        {"absolute path", {"Quavrel.app/bin/x=1", "/tmp/quavrel-update-absolute=evil"}},
        {"link to /etc", {"Quavrel.app/bin/x=1", "Quavrel.app/etc->/etc"}},
        {"link climbing out", {"Quavrel.app/bin/x=1", "Quavrel.app/up->../../.."}},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        failures = 0;
        const QString parent = TestRoot() + QString("/entries-%1").arg(index++);
        const QString installed = Installed(parent);
        const QString working = Platform::CacheHomeFolder() + QString("/Quavrel-Update-crafted-%1").arg(index);
        ASSERT_TRUE(QDir().mkpath(working));
        ASSERT_TRUE(CraftedZip(working + "/Quavrel-Download.zip", c.entries));
        InstallUpdate::Install(working + "/Quavrel-Download.zip");
        ASSERT_TRUE(FailureReported());
        EXPECT_TRUE(relaunched.isEmpty());
        EXPECT_EQ(Version(installed), "version 11.0");
        EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Quavrel.app"});
        EXPECT_FALSE(QFileInfo::exists(parent + "/escaped"));
        EXPECT_FALSE(QFileInfo::exists("/tmp/quavrel-update-absolute"));
    }
}

TEST_F(InstallUpdateTest, TakesThePrivilegedRouteWhenTheFolderCannotBeTrashed)
{
    // The Trash lies on the test folder's file system; a folder on another one cannot go there.
    struct statfs shm, root;
    if (::statfs("/dev/shm", &shm) != 0 || ::statfs(QFile::encodeName(TestRoot()).constData(), &root) != 0 ||
        shm.f_type == root.f_type)
        GTEST_SKIP() << "no second file system at /dev/shm";
    for (const char* reply : {"OK", "Moving downloaded application into place failed", ""})
    {
        SCOPED_TRACE(reply);
        failures = 0;
        relaunched.clear();
        QTemporaryDir place("/dev/shm/quavrel-install-XXXXXX");
        ASSERT_TRUE(place.isValid());
        const QString installed = Installed(place.path());
        QStringList command;
        QVariantMap request;
        InstallUpdate::SetPrivilegedRunner(
            [&](const QStringList& c, const QByteArray& input, std::function<void(const QString&)> done) {
                command = c;
                request = XBinaryPropertyList::Read(input).value().toMap();
                done(QString::fromLatin1(reply));
            });
        InstallUpdate::Install(Archive());
        const bool ok = QByteArray(reply) == "OK";
        if (ok)
            ASSERT_TRUE(RunMainLoopUntil([&] { return !relaunched.isEmpty(); }));
        else
            ASSERT_TRUE(FailureReported());
        EXPECT_EQ(command, (QStringList{installed + "/bin/hoistling", "--replace"}));
        EXPECT_EQ(request.value("CurrentApplication").toString(), installed);
        EXPECT_EQ(request.value("Target").toString(), installed);
        EXPECT_TRUE(request.value("DownloadedApplication").toString().endsWith("/Quavrel.app"));
        EXPECT_TRUE(request.value("DownloadedApplication").toString().startsWith(place.path() + "/Quavrel-Update-"));
        EXPECT_EQ(failures, ok ? 0 : 1);
        EXPECT_EQ(relaunched, ok ? QStringList{installed} : QStringList{});
        if (!ok && !QStandardPaths::findExecutable(OutsideProgram("gio")).isEmpty())
        {
            EXPECT_EQ(DesktopEntryRecorder::NextRecording(),
                      QStringList{QStringLiteral("https://quavrel.tollmere.invalid/download/")});
        }
        // The direct attempt put nothing out of place.
        EXPECT_EQ(Version(installed), "version 11.0");
    }
}

// A read-only bind mount, in a mount namespace of the test's own, makes the move into place
// fail after the old folder went to the Trash: the old folder comes back before the privileged
// route is asked, and the download waits in its working folder.
TEST_F(InstallUpdateTest, AMoveOutOfAReadOnlyMountPutsBothFoldersBack)
{
    const QString unshare = QStandardPaths::findExecutable(OutsideProgram("unshare"));
    const QString unzip = QStandardPaths::findExecutable(OutsideProgram("unzip"));
    if (::geteuid() != 0 || unshare.isEmpty() || unzip.isEmpty())
        GTEST_SKIP() << "mounting in a namespace of one's own needs unshare and root";
    const QString parent = TestRoot() + "/ReadOnly";
    const QString installed = Installed(parent, "Quavrel 2.app");
    const QString archive = Archive();
    const QString tools = TestRoot() + "/read-only-tools";
    ASSERT_TRUE(QDir().mkpath(tools));
    ASSERT_TRUE(WriteFile(tools + "/unzip",
                          ("#!/bin/sh\n" + qvr::shellQuotedArgument(unzip) +
                           " \"$@\" || exit\n"
                           "while [ $# -gt 1 ]; do [ \"$1\" = -d ] && into=$2; shift; done\n"
                           "[ -z \"$into\" ] || { mount --bind \"$into\" \"$into\" && "
                           "mount -o remount,bind,ro \"$into\"; }\n")
                              .toUtf8()));
    ASSERT_TRUE(QFile::setPermissions(tools + "/unzip", QFile::ReadOwner | QFile::ExeOwner));
    const QStringList trashBefore = TrashedNames();

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", tools + ":" + environment.value("PATH"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(unshare, {"-m", "--propagation", "private", QCoreApplication::applicationFilePath(), "--qv-child",
                          "InstallFromAReadOnlyWorkingFolder", installed, archive});
    ASSERT_TRUE(RunMainLoopUntil([&] { return child.state() == QProcess::NotRunning; }, 120));
    ASSERT_EQ(child.exitCode(), 0);
    const QMap<QString, QString> told = Told(child.readAllStandardOutput());

    EXPECT_EQ(told.value("working folder read-only"), "yes");
    // The download could not leave the mount; the old folder had gone to the Trash and came back.
    EXPECT_EQ(LogLines().filter(QRegularExpression("Could not move .*/Quavrel.app to " +
                                                   QRegularExpression::escape(parent + "/Quavrel.app")))
                  .size(),
              1);
    EXPECT_EQ(told.value("installed when the helper is asked"), "version 11.0");
    EXPECT_EQ(told.value("Trash when the helper is asked"), "as before");
    EXPECT_EQ(told.value("download when the helper is asked"), "version 12.0");
    EXPECT_EQ(told.value("failure reported"), "yes");
    EXPECT_EQ(told.value("relaunch asked"), "no");
    // The report reached this process too, as it reaches the editor.
    EXPECT_TRUE(FailureReported());
    EXPECT_EQ(failures, 1);
    // Seen from outside the namespace, once it has gone.
    EXPECT_EQ(Version(installed), "version 11.0");
    EXPECT_EQ(TrashedNames(), trashBefore);
    EXPECT_FALSE(QFileInfo::exists(parent + "/Quavrel.app"));
    const QStringList working = WorkingFolders(parent);
    ASSERT_EQ(working.size(), 1);
    EXPECT_EQ(Version(parent + "/" + working.first() + "/Quavrel.app"), "version 12.0");
}

// The engine run by another user than the application folder's owner: the folder cannot go to
// the Trash, so the installation asks the privileged helper, and nothing is moved before it.
TEST_F(InstallUpdateTest, AnotherUsersFolderIsReplacedThroughThePrivilegedRoute)
{
    const QString setpriv = QStandardPaths::findExecutable(OutsideProgram("setpriv"));
    if (::geteuid() != 0 || setpriv.isEmpty())
        GTEST_SKIP() << "running as another user needs setpriv and root";
    constexpr uid_t kUser = 65534;
    // A place that user can reach: the test's own folder is root's alone.
    QTemporaryDir place(QDir::rootPath() + "tmp/quavrel-other-user-XXXXXX");
    ASSERT_TRUE(place.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(place.path()).constData(), 0755), 0);
    const QString parent = place.path() + "/Applications";
    const QString installed = Installed(parent);
    const QString home = place.path() + "/home";
    const QString download = home + "/.cache/Quavrel-Update-user";
    ASSERT_TRUE(QDir().mkpath(download));
    ASSERT_TRUE(QDir().mkpath(home + "/tmp"));
    ASSERT_TRUE(QDir().mkpath(place.path() + "/runtime"));
    ASSERT_TRUE(QFile::copy(Archive(), download + "/Quavrel-Download.zip"));
    for (const QString& mine : {home, place.path() + "/runtime"})
    {
        QDirIterator items(mine, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        QStringList paths{mine};
        while (items.hasNext())
            paths << items.next();
        for (const QString& path : paths)
            ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), kUser, kUser), 0) << qPrintable(path);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(place.path() + "/runtime").constData(), 0700), 0);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // That user's own folders; QV_TEST_ROOT makes the child take them as they are.
    environment.insert("QV_TEST_ROOT", place.path());
    environment.insert("HOME", home);
    environment.insert("XDG_CONFIG_HOME", home + "/.config");
    environment.insert("XDG_DATA_HOME", home + "/.local/share");
    environment.insert("XDG_STATE_HOME", home + "/.local/state");
    environment.insert("XDG_CACHE_HOME", home + "/.cache");
    environment.insert("XDG_RUNTIME_DIR", place.path() + "/runtime");
    environment.insert("TMPDIR", home + "/tmp");
    // The test's bus is root's; the installation needs none on this path.
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + place.path() + "/runtime/no-bus");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", QCoreApplication::applicationFilePath(),
                          "--qv-child", "InstallAsAnotherUser", installed, download + "/Quavrel-Download.zip"});
    ASSERT_TRUE(RunMainLoopUntil([&] { return child.state() == QProcess::NotRunning; }, 120));
    ASSERT_EQ(child.exitCode(), 0);
    const QMap<QString, QString> told = Told(child.readAllStandardOutput());

    EXPECT_EQ(told.value("user"), "65534");
    EXPECT_EQ(told.value("command"), installed + "/bin/hoistling --replace");
    EXPECT_EQ(told.value("CurrentApplication"), installed);
    EXPECT_EQ(told.value("Target"), installed);
    // Nothing could be written beside the folder, so the download stayed in its own folder.
    EXPECT_EQ(told.value("DownloadedApplication"), download + "/Quavrel.app");
    EXPECT_EQ(told.value("installed when the helper is asked"), "version 11.0");
    EXPECT_EQ(told.value("Trash when the helper is asked"), "");
    EXPECT_EQ(told.value("relaunched"), installed);
    // The runner of the test moved nothing: the folder is as root left it, and the user's Trash
    // holds only the download's folder, put there once the helper had answered.
    EXPECT_EQ(Version(installed), "version 11.0");
    struct stat owner;
    ASSERT_EQ(::lstat(QFile::encodeName(installed).constData(), &owner), 0);
    EXPECT_EQ(owner.st_uid, 0u);
    EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"Quavrel.app"});
    EXPECT_EQ(QDir(home + "/.local/share/Trash/files").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"Quavrel-Update-user"});
}

TEST(InstallUpdate, RelaunchScriptStartsTheTargetOnlyAfterEveryProcessHasEnded)
{
    for (const bool withEditor : {false, true})
    {
        SCOPED_TRACE(withEditor ? "editor" : "engine only");
        const QString base = TestRoot() + QString("/relaunch-%1/it's here").arg(withEditor);
        const QString target = base + "/Quavrel.app";
        const QString marker = base + "/started";
        ASSERT_TRUE(QDir().mkpath(target + "/bin"));
        const QStringList programs = withEditor ? QStringList{"quavrel-engine", "quavrel-editor"} : QStringList{"quavrel-engine"};
        for (const QString& program : programs)
        {
            const QString path = target + "/bin/" + program;
            ASSERT_TRUE(WriteFile(path, ("#!/bin/sh\necho " + program + " > \"$(dirname \"$0\")/../../started\"\n").toUtf8()));
            ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        // Two processes that end when the test closes their input.
        QProcess first, second;
        for (QProcess* process : {&first, &second})
        {
            process->start(OutsideProgram("cat"), QStringList{});
            ASSERT_TRUE(process->waitForStarted(-1));
        }
        const QString waitFile = base + "/waiting";
        const QString script = base + "/relaunch.sh";
        ASSERT_TRUE(WriteFile(script, InstallUpdate::RelaunchScript(waitFile, {first.processId(), second.processId()},
                                                                    target)
                                          .toUtf8()));
        QProcess shell;
        shell.start(OutsideProgram("/bin/sh"), {script});
        ASSERT_TRUE(RunMainLoopUntil([&] { return QFileInfo::exists(waitFile); }, 20));
        first.closeWriteChannel();
        ASSERT_TRUE(first.waitForFinished(-1));
        EXPECT_FALSE(QFileInfo::exists(marker)) << "started while a process was still running";
        second.closeWriteChannel();
        ASSERT_TRUE(second.waitForFinished(-1));
        ASSERT_TRUE(shell.waitForFinished(-1));
        EXPECT_EQ(QString::fromUtf8(ReadFile(marker)).trimmed(), withEditor ? "quavrel-editor" : "quavrel-engine");
    }
}

} // namespace InstallUpdateTests
