// The update helper run as the installer runs it: a copy inside an installed application folder,
// the request on its standard input, as root with PKEXEC_UID set (as pkexec leaves it).
#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include "Hoistling.h"

#include "SignedApplicationFolder.h"
#include "TestSupport.h"
#include "XCAF/XBinaryPropertyList.h"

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

// The helper's one answer line; what it logged goes to `log`.
QString Ask(const QString& helper, const QVariantMap& request, bool asPkexec = true, QString* log = nullptr)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("PKEXEC_UID");
    if (asPkexec)
        environment.insert("PKEXEC_UID", "1000");
    process.setProcessEnvironment(environment);
    process.start(helper, {"--replace"});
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
         true, "Downloaded application does not look to be Quavrel"},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString parent = TestRoot() + QString("/refuse-%1/Applications").arg(index);
        const QString downloads = TestRoot() + QString("/refuse-%1/downloads").arg(index++);
        const QString installed = Installed(parent);
        EXPECT_EQ(Ask(installed + "/bin/hoistling", c.request(installed, parent, downloads), c.asPkexec), c.answer);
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

    EXPECT_EQ(Ask(installed + "/bin/hoistling", Request(installed, downloaded, parent + "/Quavrel.app")), "OK");

    const QString target = parent + "/Quavrel.app";
    EXPECT_EQ(Names(parent), QStringList{"Quavrel.app"}); // no staging folder is left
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
        EXPECT_EQ(Ask(installed + "/bin/hoistling", Request(installed, downloaded, parent + "/Quavrel.app"), true, &log),
                  "Downloaded application does not look to be Quavrel");
        EXPECT_TRUE(log.contains(c.logged)) << qPrintable(log);
        EXPECT_EQ(Names(parent), QStringList{"Quavrel.app"});
        EXPECT_EQ(Version(installed), "version 11.0");
    }
}
