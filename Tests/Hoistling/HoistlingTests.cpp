// The update helper run as the installer runs it: a copy inside an installed application folder,
// the request on its standard input, as root with PKEXEC_UID set (as pkexec leaves it).
#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "Hoistling.h"
#include "OutsidePrograms.h"

#include "SignedApplicationFolder.h"
#include "TestSupport.h"
#include "XCAF/XBinaryPropertyList.h"
#include "QVBuiltPaths.h"

namespace
{
namespace Signed = SignedApplicationFolder;
using namespace TestSupport;

QString Version(const QString& folder)
{
    return QString::fromUtf8(ReadFile(folder + "/share/quavrel/readme.txt")).trimmed();
}

// An installed folder at `parent`/`name` carrying a copy of the helper.
QString Installed(const QString& parent, const QString& name = "Quavrel.app")
{
    const QString folder = parent + "/" + name;
    EXPECT_TRUE(Signed::Make(folder, "com.tollmere.quavrel.editor", "11.0"));
    EXPECT_TRUE(QFile::copy(QV_HOISTLING_PROGRAM, folder + "/bin/hoistling"));
    EXPECT_TRUE(Signed::Sign(folder, 0, true));
    return folder;
}

QString Downloaded(const QString& parent, int key = 0, const QString& name = "Quavrel.app",
                   const QString& identifier = "com.tollmere.quavrel.editor")
{
    const QString folder = parent + "/" + name;
    EXPECT_TRUE(Signed::Make(folder, identifier, "12.0"));
    EXPECT_TRUE(Signed::Sign(folder, key, true));
    return folder;
}

// A uid the user database does not know, so that no real user's Trash is ever written.
uid_t UnknownUser()
{
    uid_t uid = 3999999;
    while (::getpwuid(uid))
        --uid;
    return uid;
}

// Who runs the helper: pkexec (root, PKEXEC_UID `user`) or not. With `passwd`, the helper runs
// in a mount namespace of its own where that file stands for /etc/passwd, so that the user it
// serves has a home folder made by the test.
struct Caller
{
    bool asPkexec = true;
    uid_t user = UnknownUser();
    QString passwd{};
};

// The helper's one answer line; what it logged goes to `log`.
QString Ask(const QString& helper, const QVariantMap& request, const Caller& caller = {}, QString* log = nullptr)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("PKEXEC_UID");
    if (caller.asPkexec)
        environment.insert("PKEXEC_UID", QString::number(caller.user));
    process.setProcessEnvironment(environment);
    if (caller.passwd.isEmpty())
        process.start(helper, {"--replace"});
    else
        process.start(OutsideProgram("unshare"),
                      {"-m", "--propagation", "private", OutsideProgram("/bin/sh"), "-c",
                       "mount --bind \"$0\" /etc/passwd && exec \"$1\" --replace", caller.passwd, helper});
    process.write(XBinaryPropertyList::Write(request).value());
    process.closeWriteChannel();
    if (!process.waitForFinished(-1))
        return "(did not run)";
    if (log)
        *log = QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QVariantMap Request(const QString& current, const QString& downloaded, const QString& target)
{
    return {{"CurrentApplication", current}, {"DownloadedApplication", downloaded}, {"Target", target}};
}

QStringList Names(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}
} // namespace

TEST(Hoistling, AnswersItsVersion)
{
    QString output;
    ASSERT_TRUE(Signed::Run(QV_HOISTLING_PROGRAM, {"--version"}, &output));
    EXPECT_EQ(output, "1.0\n");
}

TEST(Hoistling, RefusesRequestsItCannotTrust)
{
    struct Case
    {
        const char* name;
        std::function<QVariantMap(const QString& installed, const QString& parent, const QString& downloads)> request;
        bool asPkexec;
        const char* answer;
    };
    const Case cases[] = {
        {"a download of another name",
         [](const QString& i, const QString& p, const QString& d) {
             return Request(i, Downloaded(d, 0, "Quavrel 11.app"), p + "/Quavrel.app");
         },
         true, "Downloaded application is not Quavrel.app"},
        {"a current application elsewhere",
         [](const QString&, const QString& p, const QString& d) {
             return Request(Installed(d + "/other"), Downloaded(d), p + "/Quavrel.app");
         },
         true, "Current application does not look to be Quavrel"},
        {"not run by pkexec",
         [](const QString& i, const QString& p, const QString& d) {
             return Request(i, Downloaded(d), p + "/Quavrel.app");
         },
         false, "Invalid auth rights"},
        {"another target",
         [](const QString& i, const QString&, const QString& d) {
             return Request(i, Downloaded(d), d + "/Quavrel.app");
         },
         true, "Parameter error"},
        {"a missing field",
         [](const QString& i, const QString& p, const QString&) {
             return QVariantMap{{"CurrentApplication", i}, {"Target", p + "/Quavrel.app"}};
         },
         true, "Parameter error"},
        {"a download of another program",
         [](const QString& i, const QString& p, const QString& d) {
             return Request(i, Downloaded(d, 0, "Quavrel.app", "org.example.other"), p + "/Quavrel.app");
         },
         true, "Downloaded application does not look to be Quavrel"},
        {"a download signed by another key",
         [](const QString& i, const QString& p, const QString& d) {
             return Request(i, Downloaded(d, 1), p + "/Quavrel.app");
         },
         true, "Downloaded application does not look to be Quavrel: the signature does not match"},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString parent = TestRoot() + QString("/refuse-%1/Applications").arg(index);
        const QString downloads = TestRoot() + QString("/refuse-%1/downloads").arg(index++);
        const QString installed = Installed(parent);
        EXPECT_EQ(Ask(installed + "/bin/hoistling", c.request(installed, parent, downloads), Caller{c.asPkexec}), c.answer);
        EXPECT_EQ(Version(installed), "version 11.0");
        EXPECT_EQ(Names(parent), QStringList{"Quavrel.app"});
    }
}

TEST(Hoistling, LeavesAnotherProgramsFolderAtTheTargetAlone)
{
    const QString parent = TestRoot() + "/other/Applications";
    const QString installed = Installed(parent, "Quavrel 2.app");
    ASSERT_TRUE(Signed::Make(parent + "/Quavrel.app", "org.example.other", "1.0"));
    const QString downloaded = Downloaded(TestRoot() + "/other/downloads");
    EXPECT_EQ(Ask(installed + "/bin/hoistling", Request(installed, downloaded, parent + "/Quavrel.app")),
              "Application being replaced does not look to be Quavrel");
    EXPECT_EQ(Names(parent), (QStringList{"Quavrel 2.app", "Quavrel.app"}));
    EXPECT_EQ(Version(parent + "/Quavrel.app"), "version 1.0");
    EXPECT_EQ(Version(installed), "version 11.0");
}

TEST(Hoistling, ReplacesAsRootAndGivesEveryItemTheOldOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "changing owners needs root";
    const QString parent = TestRoot() + "/owned/Applications";
    const QString installed = Installed(parent, "Quavrel 2.app");
    QDirIterator items(installed, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (items.hasNext())
        ASSERT_EQ(::lchown(QFile::encodeName(items.next()).constData(), 65534, 65534), 0);
    ASSERT_EQ(::lchown(QFile::encodeName(installed).constData(), 65534, 65534), 0);
    const QString downloaded = Downloaded(TestRoot() + "/owned/downloads");

    QString log;
    EXPECT_EQ(Ask(installed + "/bin/hoistling", Request(installed, downloaded, parent + "/Quavrel.app"), {}, &log), "OK");

    const QString target = parent + "/Quavrel.app";
    EXPECT_EQ(Names(parent), QStringList{"Quavrel.app"}); // no staging folder is left
    // A user with no home has no Trash: the old folder is deleted, and the log says why.
    EXPECT_TRUE(log.contains(installed + " is deleted rather than moved to the Trash: user ")) << qPrintable(log);
    EXPECT_EQ(Version(target), "version 12.0");
    int checked = 0;
    QDirIterator placed(target, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
    QStringList paths{target};
    while (placed.hasNext())
        paths << placed.next();
    for (const QString& path : paths)
    {
        struct stat status;
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << qPrintable(path);
        EXPECT_EQ(status.st_uid, 65534u) << qPrintable(path);
        EXPECT_EQ(status.st_gid, 65534u) << qPrintable(path);
        ++checked;
    }
    EXPECT_GT(checked, 5);
    // The link itself changed owner; what it points to is a signed file that changed on its own.
    struct stat link;
    ASSERT_EQ(::lstat(QFile::encodeName(target + "/bin/readme").constData(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    // The download the caller named stays as it was, owned by whoever made it.
    struct stat source;
    ASSERT_EQ(::lstat(QFile::encodeName(downloaded + "/bin/quavrel-engine").constData(), &source), 0);
    EXPECT_EQ(source.st_uid, 0u);
}

namespace
{
bool CanMountPrivately()
{
    return ::geteuid() == 0 && !QStandardPaths::findExecutable(OutsideProgram("unshare")).isEmpty();
}

// A user of the test's own with a home folder the test makes: /etc/passwd with one more line.
struct TrashUser
{
    explicit TrashUser(const QString& folder) : home(folder + "/home"), passwd(folder + "/passwd")
    {
        EXPECT_TRUE(QDir().mkpath(home));
        EXPECT_EQ(::chown(QFile::encodeName(home).constData(), uid, uid), 0);
        EXPECT_EQ(::chmod(QFile::encodeName(home).constData(), 0700), 0);
        const QByteArray line = "quavrel-trash:x:" + QByteArray::number(uid) + ':' + QByteArray::number(uid) +
                                "::" + QFile::encodeName(home) + ":/usr/sbin/nologin\n";
        EXPECT_TRUE(WriteFile(passwd, ReadFile("/etc/passwd") + line));
    }
    Caller AsCaller() const { return Caller{true, uid, passwd}; }
    QString Trash() const { return home + "/.local/share/Trash"; }

    uid_t uid = UnknownUser();
    QString home;
    QString passwd;
};

// Every item at and beneath `path`, links themselves.
QStringList Everything(const QString& path)
{
    QStringList paths{path};
    QDirIterator items(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (items.hasNext())
        paths << items.next();
    return paths;
}
} // namespace

// Both folders the new one replaces, the installed one and an older one at the target's name,
// go to the Trash of the user pkexec ran the helper for, handed to that user so that they can
// empty it; the Trash's folders are made when missing.
TEST(Hoistling, MovesTheReplacedFoldersIntoTheInvokingUsersTrash)
{
    if (!CanMountPrivately())
        GTEST_SKIP() << "a user of the test's own needs root and unshare";
    const TrashUser user(TestRoot() + "/trash-user");
    const QString parent = TestRoot() + "/trash-user/Applications";
    const QString installed = Installed(parent, "Quavrel 2.app");
    ASSERT_TRUE(Signed::Make(parent + "/Quavrel.app", "com.tollmere.quavrel.editor", "10.0"));
    const QString downloaded = Downloaded(TestRoot() + "/trash-user/downloads");

    QString log;
    ASSERT_EQ(Ask(installed + "/bin/hoistling", Request(installed, downloaded, parent + "/Quavrel.app"), user.AsCaller(),
                  &log),
              "OK")
        << qPrintable(log);

    EXPECT_EQ(Names(parent), QStringList{"Quavrel.app"});
    EXPECT_EQ(Version(parent + "/Quavrel.app"), "version 12.0");
    const QString files = user.Trash() + "/files";
    EXPECT_EQ(Names(files), (QStringList{"Quavrel 2.app", "Quavrel.app"}));
    EXPECT_EQ(Version(files + "/Quavrel 2.app"), "version 11.0");
    EXPECT_EQ(Version(files + "/Quavrel.app"), "version 10.0");
    EXPECT_EQ(Names(user.Trash() + "/info"), (QStringList{"Quavrel 2.app.trashinfo", "Quavrel.app.trashinfo"}));
    const QString info = QString::fromUtf8(ReadFile(user.Trash() + "/info/Quavrel 2.app.trashinfo"));
    EXPECT_TRUE(info.startsWith("[Trash Info]\nPath=" + QString::fromUtf8(QUrl::toPercentEncoding(installed, "/")) +
                                "\nDeletionDate="))
        << qPrintable(info);
    for (const QString& path : Everything(user.home + "/.local"))
    {
        struct stat status;
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << qPrintable(path);
        EXPECT_EQ(status.st_uid, user.uid) << qPrintable(path);
        EXPECT_EQ(status.st_gid, gid_t(user.uid)) << qPrintable(path);
    }
    struct stat trash;
    ASSERT_EQ(::stat(QFile::encodeName(user.Trash()).constData(), &trash), 0);
    EXPECT_EQ(trash.st_mode & 0777, 0700u);
}

// The helper is root and the home is the user's: a link anywhere on the way to the Trash could
// send root's writes elsewhere. Such a Trash is refused and the old folder deleted, as it is for
// a user without a home.
TEST(Hoistling, RefusesATrashReachedThroughALink)
{
    if (!CanMountPrivately())
        GTEST_SKIP() << "a user of the test's own needs root and unshare";
    struct Case
    {
        const char* name;
        const char* link; // beneath the home, pointing to the folder `elsewhere`
        bool withHome;
    };
    const Case cases[] = {
        {".local a link", ".local", true},
        {"Trash a link", ".local/share/Trash", true},
        {"Trash/files a link", ".local/share/Trash/files", true},
        {"Trash/info a link", ".local/share/Trash/info", true},
        {"a user without a home", nullptr, false},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString root = TestRoot() + QString("/linked-trash-%1").arg(index++);
        const TrashUser user(root);
        // Root's, as /etc is.
        const QString elsewhere = root + "/elsewhere";
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        if (c.link)
        {
            const QString link = user.home + "/" + c.link;
            ASSERT_TRUE(QDir().mkpath(QFileInfo(link).path()));
            for (const QString& path : Everything(user.home))
                ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), user.uid, user.uid), 0);
            ASSERT_TRUE(QFile::link(elsewhere, link));
        }
        const QString parent = root + "/Applications";
        const QString installed = Installed(parent, "Quavrel 2.app");
        const QString downloaded = Downloaded(root + "/downloads");
        Caller caller = user.AsCaller();
        if (!c.withHome)
            caller.passwd.clear(); // the made-up uid is then in no user database

        QString log;
        EXPECT_EQ(Ask(installed + "/bin/hoistling", Request(installed, downloaded, parent + "/Quavrel.app"), caller, &log),
                  "OK");

        EXPECT_EQ(Names(parent), QStringList{"Quavrel.app"});
        EXPECT_EQ(Version(parent + "/Quavrel.app"), "version 12.0");
        EXPECT_EQ(Names(elsewhere), QStringList{});
        EXPECT_TRUE(log.contains(installed + " is deleted rather than moved to the Trash: ")) << qPrintable(log);
        if (c.link)
        {
            EXPECT_TRUE(log.contains(" is a link or not a folder")) << qPrintable(log);
        }
        // Nothing of the old folder is left anywhere in the home.
        for (const QString& path : Everything(user.home))
            EXPECT_FALSE(path.contains("Quavrel 2.app")) << qPrintable(path);
    }
}

// The download is copied as root: one far larger than any application is refused before the
// copy can fill the disk, and the staging folder goes.
TEST(Hoistling, RefusesADownloadLargerThanAnyApplication)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the copy is made only when run as root";
    struct Case
    {
        const char* name;
        std::function<void(const QString& folder)> grow;
        QString logged;
    };
    const Case cases[] = {
        {"more bytes",
         [](const QString& folder) {
             // Sparse: it takes no room here, only in a copy.
             const int fd = ::open(QFile::encodeName(folder + "/share/huge").constData(), O_WRONLY | O_CREAT, 0644);
             ASSERT_GE(fd, 0);
             EXPECT_EQ(::ftruncate(fd, Hoistling::kMaximumBytes + 1), 0);
             ::close(fd);
         },
         QString("more than %1 bytes").arg(Hoistling::kMaximumBytes)},
        {"more items",
         [](const QString& folder) {
             const QByteArray many = QFile::encodeName(folder + "/share/many");
             ASSERT_EQ(::mkdir(many.constData(), 0755), 0);
             for (long long i = 0; i < Hoistling::kMaximumItems; ++i)
             {
                 const int fd = ::open((many + '/' + QByteArray::number(i)).constData(), O_WRONLY | O_CREAT, 0644);
                 ASSERT_GE(fd, 0);
                 ::close(fd);
             }
         },
         QString("more than %1 items").arg(Hoistling::kMaximumItems)},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString parent = TestRoot() + QString("/large-%1/Applications").arg(index);
        const QString installed = Installed(parent);
        const QString downloaded = Downloaded(TestRoot() + QString("/large-%1/downloads").arg(index++));
        c.grow(downloaded);
        QString log;
        EXPECT_EQ(Ask(installed + "/bin/hoistling", Request(installed, downloaded, parent + "/Quavrel.app"), {}, &log),
                  "Downloaded application does not look to be Quavrel");
        EXPECT_TRUE(log.contains(c.logged)) << qPrintable(log);
        EXPECT_EQ(Names(parent), QStringList{"Quavrel.app"});
        EXPECT_EQ(Version(installed), "version 11.0");
    }
}
