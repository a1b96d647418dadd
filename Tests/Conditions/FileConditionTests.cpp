// The file-attribute, disk and path conditions, and the file attributes and mounted volumes
// they read.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Conditions/CDiskCondition.h"
#include "Conditions/CFileAttributeCondition.h"
#include "Conditions/CPathCondition.h"
#include "LogTestSupport.h"
#include "MFramework/FileAttributes.h"
#include "Platform/MountedVolumes.h"

namespace
{
QString MakeFile(const QString& path, const QByteArray& contents = "hello", unsigned mode = 0644)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();
    chmod(path.toLocal8Bit().constData(), mode);
    return path;
}

class ScopedVolumes
{
public:
    explicit ScopedVolumes(QStringList names)
    {
        Platform::MountedVolumes::SetNamesForTesting(std::move(names));
    }
    ~ScopedVolumes() { Platform::MountedVolumes::SetNamesForTesting(std::nullopt); }
};

bool Disk(CDiskCondition::Selection selection, CDiskCondition::Existence existence, const QString& title)
{
    CDiskCondition condition;
    condition.mSelection = selection;
    condition.mExistence = existence;
    condition.mTitle = title;
    return condition.ConditionTrue();
}

bool PathIs(CPathCondition::Kind kind, const QString& path)
{
    CPathCondition condition;
    condition.mKind = kind;
    condition.mPath = path;
    return condition.ConditionTrue();
}
} // namespace

TEST(FileAttributes, ReadsStatusNamesAndExtendedAttributes)
{
    QTemporaryDir folder;
    const QString file = MakeFile(folder.filePath(QStringLiteral("report.final.txt")), "12345", 0644);
    const QString link = folder.filePath(QStringLiteral("link"));
    ASSERT_EQ(symlink(file.toLocal8Bit().constData(), link.toLocal8Bit().constData()), 0);
    const QString hidden = MakeFile(folder.filePath(QStringLiteral(".hidden")));

    const auto read = [](FileAttributeType type, const QString& path)
    {
        QString error;
        const std::optional<QString> value = FileAttributes::GetFileAttribute(type, path, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return value.value_or(QStringLiteral("(none)"));
    };
    EXPECT_EQ(read(kFileAttributeFileType, file), QStringLiteral("File"));
    EXPECT_EQ(read(kFileAttributeFileType, folder.path()), QStringLiteral("Directory"));
    EXPECT_EQ(read(kFileAttributeFileType, link), QStringLiteral("Symlink"));
    EXPECT_EQ(read(kFileAttributeFileSize, file), QStringLiteral("5"));
    EXPECT_EQ(read(kFileAttributePosixPermissions, file), QStringLiteral("420"));
    EXPECT_EQ(read(kFileAttributeOwnerID, file), QString::number(getuid()));
    EXPECT_EQ(read(kFileAttributeName, file), QStringLiteral("report.final.txt"));
    EXPECT_EQ(read(kFileAttributeBaseName, file), QStringLiteral("report.final"));
    EXPECT_EQ(read(kFileAttributeExtension, file), QStringLiteral("txt"));
    EXPECT_EQ(read(kFileAttributeParent, file), folder.path());
    EXPECT_EQ(read(kFileAttributeInvisible, file), QStringLiteral("0"));
    EXPECT_EQ(read(kFileAttributeInvisible, hidden), QStringLiteral("1"));
    EXPECT_EQ(read(kFileAttributeHFSTypeCode, file), QStringLiteral("0x00000000"));
    EXPECT_EQ(read(kFileAttributeTags, file), QString());
    EXPECT_EQ(read(kFileAttributeContentKind, file), QStringLiteral("(none)"));
    EXPECT_EQ(read(kFileAttributeModificationDate, file).toLongLong(),
              QFileInfo(file).lastModified().toSecsSinceEpoch());

    const QByteArray native = file.toLocal8Bit();
    if (setxattr(native.constData(), "user.xdg.tags", "work,Alpha", 10, 0) != 0)
        GTEST_SKIP() << "this file system refuses user extended attributes";
    ASSERT_EQ(setxattr(native.constData(), "user.xdg.origin.url", "https://example.com/a", 21, 0), 0);
    EXPECT_EQ(read(kFileAttributeTags, file), QStringLiteral("Alpha,work"));
    EXPECT_EQ(read(kFileAttributeWhereFrom, file), QStringLiteral("https://example.com/a"));
}

TEST(FileAttributes, PathsThatCannotBeReadFailWithTheirText)
{
    QString error;
    EXPECT_FALSE(FileAttributes::GetFileAttribute(kFileAttributeName, QStringLiteral("/"), &error));
    EXPECT_EQ(error, QStringLiteral("failed to get path for /"));
    EXPECT_FALSE(
        FileAttributes::GetFileAttribute(kFileAttributeName, QStringLiteral("relative/path"), &error));
    EXPECT_EQ(error, QStringLiteral("failed to get path for relative/path"));
    EXPECT_FALSE(
        FileAttributes::GetFileAttribute(kFileAttributeName, QStringLiteral("/no/such/item"), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("failed to get attributes for /no/such/item with error ")));
}

TEST(FileAttributes, SettingWritesWhatReadingThenSees)
{
    QTemporaryDir folder;
    const QString file = MakeFile(folder.filePath(QStringLiteral("notes.txt")), "hello", 0600);
    const bool xattrs = setxattr(file.toLocal8Bit().constData(), "user.probe", "1", 1, 0) == 0;
    const QString group = FileAttributes::GetFileAttribute(kFileAttributeGroupName, file, nullptr).value_or(QString());
    const QString notHere = QStringLiteral("failed to set attribute %1 with error Setting the %2 is not available on this "
                                           "system for file “") + file + QStringLiteral("”");
    const struct
    {
        FileAttributeType type;
        QString value;
        QString error;      // the whole failure text; empty for none
        FileAttributeType readBack;
        QString expected;   // what reading `readBack` gives afterwards; null to skip
        bool needsXattrs = false;
    } cases[] = {
        {kFileAttributeModificationDate, QStringLiteral("0"), {}, kFileAttributeModificationDate, QStringLiteral("0")},
        {kFileAttributeModificationDate, QStringLiteral("86400*365"), {}, kFileAttributeModificationDate,
         QStringLiteral("31536000")},
        {kFileAttributeModificationDate, QStringLiteral("1+"), QStringLiteral("failed to calculate 1+"),
         kFileAttributeModificationDate, QStringLiteral("31536000")},
        {kFileAttributePosixPermissions, QStringLiteral("420"), {}, kFileAttributePosixPermissions, QStringLiteral("420")},
        {kFileAttributePosixPermissions, QStringLiteral("0x1C0"), {}, kFileAttributePosixPermissions, QStringLiteral("448")},
        {kFileAttributeOwnerID, QString::number(getuid()), {}, kFileAttributeOwnerID, QString::number(getuid())},
        {kFileAttributeGroupName, group, {}, kFileAttributeGroupName, group},
        {kFileAttributeCreationDate, QStringLiteral("0"), notHere.arg(QStringLiteral("Creation date"), QStringLiteral("creation date")),
         kFileAttributeFileSize, QStringLiteral("5")},
        {kFileAttributeExtensionHidden, QStringLiteral("1"),
         notHere.arg(QStringLiteral("Extension hidden"), QStringLiteral("extension hidden")), kFileAttributeExtensionHidden,
         QStringLiteral("0")},
        {kFileAttributeHFSTypeCode, QStringLiteral("TEXT"), notHere.arg(QStringLiteral("HFS type code"), QStringLiteral("HFS type code")),
         kFileAttributeHFSTypeCode, QStringLiteral("0x00000000")},
        // Invisibility cannot be set and says nothing; a value that is not a number still fails.
        {kFileAttributeInvisible, QStringLiteral("1"), {}, kFileAttributeInvisible, QStringLiteral("0")},
        {kFileAttributeInvisible, QStringLiteral("*"), QStringLiteral("failed to calculate *"), kFileAttributeInvisible,
         QStringLiteral("0")},
        // Read-only attributes change nothing and give no failure.
        {kFileAttributeFileSize, QStringLiteral("1"), {}, kFileAttributeFileSize, QStringLiteral("5")},
        {kFileAttributeName, QStringLiteral("other"), {}, kFileAttributeName, QStringLiteral("notes.txt")},
        {kFileAttributeTags, QStringLiteral("Red, blue ,red"), {}, kFileAttributeTags, QStringLiteral("blue,Red"), true},
        {kFileAttributeTagsAdd, QStringLiteral("Green"), {}, kFileAttributeTags, QStringLiteral("blue,Green,Red"), true},
        {kFileAttributeTagsToggle, QStringLiteral("GREEN,Work"), {}, kFileAttributeTags, QStringLiteral("blue,Red,Work"), true},
        {kFileAttributeTagsRemove, QStringLiteral("red,blue"), {}, kFileAttributeTags, QStringLiteral("Work"), true},
        {kFileAttributeComment, QStringLiteral("Grüße \"quoted\"; rm -rf"), {}, kFileAttributeComment,
         QStringLiteral("Grüße \"quoted\"; rm -rf"), true},
    };
    ScopedLogPreferences log({});
    for (const auto& c : cases)
    {
        SCOPED_TRACE(QStringLiteral("%1 = %2").arg(QLatin1String(kFileAttributeTypeNames[c.type]), c.value).toStdString());
        if (c.needsXattrs && !xattrs)
            continue;
        QString error = QStringLiteral("stale");
        FileAttributes::SetFileAttribute(c.type, file, c.value, &error);
        EXPECT_EQ(error, c.error);
        if (!c.expected.isNull())
        {
            EXPECT_EQ(FileAttributes::GetFileAttribute(c.readBack, file, nullptr).value_or(QStringLiteral("(none)")),
                      c.expected);
        }
    }
    // The read-only attributes reported themselves (the log folds the repeat).
    EXPECT_FALSE(log.Lines().filter(QStringLiteral("Assertion Failed: false,")).isEmpty());
    if (!xattrs)
        GTEST_SKIP() << "this file system refuses user extended attributes";
}

TEST(FileAttributes, SettingNeedsAnAbsolutePathAndAnItem)
{
    const struct
    {
        FileAttributeType type;
        const char* path;
        const char* errorStart;
    } cases[] = {
        {kFileAttributeModificationDate, "/", "failed to get path for /"},
        {kFileAttributeTags, "relative/file", "failed to get path for relative/file"},
        {kFileAttributeModificationDate, "/no/such/item", "failed to set attribute Modification date with error "},
        {kFileAttributeOwnerName, "/no/such/item", "failed to set attribute Owner name with error there is no user"},
        {kFileAttributeTags, "/no/such/item", "failed to set tags to ”a” for file “/no/such/item”"},
        {kFileAttributeComment, "/no/such/item", "failed to set comment “a” for file “/no/such/item”"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        QString error;
        const QString value = c.type == kFileAttributeOwnerName         ? QStringLiteral("no-such-user-here")
                              : c.type == kFileAttributeModificationDate ? QStringLiteral("0")
                                                                         : QStringLiteral("a");
        FileAttributes::SetFileAttribute(c.type, QString::fromUtf8(c.path), value, &error);
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.errorStart))) << error.toStdString();
    }
}

TEST(FileAttributes, CodesAndHowTypedValuesAreRead)
{
    // "TEXT" and its number are the same code; other texts are calculations, 0 when they fail.
    EXPECT_EQ(FileAttributes::HFSCodeFromText(QStringLiteral("TEXT")), 0x54455854u);
    EXPECT_EQ(FileAttributes::HFSCodeFromText(QStringLiteral("1413830740")), 0x54455854u);
    EXPECT_EQ(FileAttributes::HFSCodeFromText(QStringLiteral("TEX")), 0u);
    EXPECT_EQ(FileAttributes::HFSCodeFromText(QStringLiteral("4*4+1")), 17u);

    const struct
    {
        FileAttributeType type;
        const char* value;
        bool token, calculation;
    } cases[] = {
        {kFileAttributeFileType, "x", true, false},      {kFileAttributeModificationDate, "x", false, true},
        {kFileAttributeOwnerName, "x", true, false},     {kFileAttributePosixPermissions, "x", false, true},
        {kFileAttributeHFSTypeCode, "TEXT", false, false}, {kFileAttributeHFSTypeCode, "12", false, true},
        {kFileAttributeTagsToggle, "x", true, false},    {kFileAttributeInvisible, "x", false, true},
        {kFileAttributeLastUsedDate, "x", false, true},  {kFileAttributeComment, "x", true, false},
        {FileAttributeType(29), "x", false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.type));
        bool token = true, calculation = true;
        FileAttributes::GetTransformationMethod(c.type, QString::fromUtf8(c.value), &token, &calculation);
        EXPECT_EQ(token, c.token);
        EXPECT_EQ(calculation, c.calculation);
    }
}

TEST(FileAttributeCondition, AMissingItemIsFalseForEveryOperator)
{
    CFileAttributeCondition condition;
    condition.mPath = QStringLiteral("/no/such/item");
    for (FileAttributeType attribute : {kFileAttributeName, kFileAttributeFileSize, kFileAttributeComment})
        for (int op = 0; op < kGenericConditionCount; ++op)
        {
            condition.mAttribute = attribute;
            condition.mOperator = GenericConditionType(op);
            EXPECT_FALSE(condition.ConditionTrue())
                << kFileAttributeTypeNames[attribute] << " " << kGenericConditionNames[op];
        }
}

TEST(FileAttributeCondition, DatesAndSizesCompareAsNumbers)
{
    QTemporaryDir folder;
    CFileAttributeCondition condition;
    condition.mPath = MakeFile(folder.filePath(QStringLiteral("fresh.txt")));
    // The default test (modified after NOW()-86400) with the moment written out.
    condition.mValue = QString::number(QDateTime::currentSecsSinceEpoch() - 86400);
    EXPECT_TRUE(condition.ConditionTrue());
    condition.mOperator = kGenericConditionLessThan;
    EXPECT_FALSE(condition.ConditionTrue());
    condition.mOperator = kGenericConditionGreaterThan;
    condition.mAttribute = kFileAttributeFileSize;
    condition.mOperator = kGenericConditionEqual;
    condition.mValue = QStringLiteral("2+3");
    EXPECT_TRUE(condition.ConditionTrue());
    condition.mAttribute = kFileAttributeExtension;
    condition.mOperator = kGenericConditionIs;
    condition.mValue = QStringLiteral("TXT");
    EXPECT_TRUE(condition.ConditionTrue());
}

TEST(DiskCondition, TitlesMatchVolumeNames)
{
    ScopedVolumes volumes({QStringLiteral("/"), QStringLiteral("Backup"), QStringLiteral("A|B drive"),
                           QStringLiteral("Photos…")});
    using C = CDiskCondition;
    const struct
    {
        C::Selection selection;
        const char* title;
        bool exists;
    } cases[] = {
        {C::kIs, "Backup", true},         {C::kIs, "backup", false},
        {C::kIs, "Nothing|Backup", true}, {C::kContains, "Nothing|Backup", false},
        {C::kContains, "A|B", true},      {C::kIs, "Photos...", true},
        {C::kContains, "tos...", true},   {C::kIs, "", false},
        {C::kContains, "", false},        {C::kMatches, "^Back", true},
        {C::kMatches, "^ack", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(Disk(c.selection, C::kExists, QString::fromUtf8(c.title)), c.exists);
        EXPECT_EQ(Disk(c.selection, C::kDoesNotExist, QString::fromUtf8(c.title)), !c.exists);
    }
    ScopedVolumes ellipsis({QStringLiteral("Photos...")});
    EXPECT_TRUE(Disk(C::kIs, C::kExists, QStringLiteral("Photos…")));
}

TEST(MountedVolumes, SystemMountsAreHiddenAndNamesUnescaped)
{
    const QByteArray info = "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
                            "23 22 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
                            "24 22 0:22 / /sys rw shared:2 - sysfs sysfs rw\n"
                            "25 22 0:5 / /dev rw shared:3 - devtmpfs udev rw\n"
                            "26 22 0:23 / /run rw shared:5 - tmpfs tmpfs rw\n"
                            "27 22 0:24 / /tmp rw shared:6 - tmpfs tmpfs rw\n"
                            "28 22 8:17 / /media/sam/USB\\040STICK rw shared:7 - vfat /dev/sdb1 rw\n"
                            "29 22 8:33 / /run/media/sam/Backup rw shared:8 - ext4 /dev/sdc1 rw\n"
                            "30 22 8:49 / /mnt/data rw - xfs /dev/sdd1 rw\n"
                            "31 22 7:0 / /snap/core/1 ro shared:9 - squashfs /dev/loop0 ro\n"
                            "garbage line\n"
                            "32 22 8:1 / /boot/efi rw - vfat /dev/sda1 rw\n";
    EXPECT_EQ(Platform::MountedVolumes::ParseMountInfo(info),
              (QStringList{QStringLiteral("/"), QStringLiteral("USB STICK"), QStringLiteral("Backup"),
                           QStringLiteral("data")}));
    // This machine's own table reads without failing and names its root.
    EXPECT_TRUE(Platform::MountedVolumes::Names().contains(QStringLiteral("/")));
}

TEST(PathCondition, KindsAnswerForFilesFoldersAndNothing)
{
    QTemporaryDir folder;
    const QString file = MakeFile(folder.filePath(QStringLiteral("a.txt")));
    const QString sub = folder.filePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkpath(sub));
    const QString none = folder.filePath(QStringLiteral("none"));
    using C = CPathCondition;
    const struct
    {
        QString path;
        bool nothing, something, fileExists, fileNot, folderExists, folderNot;
    } cases[] = {
        {file, false, true, true, false, false, true},
        {sub, false, true, false, true, true, false},
        {none, true, false, false, true, false, true},
        {QString(), true, false, false, true, false, true},
        // Standardised first: a ".." reaches the folder again.
        {sub + QStringLiteral("/../sub"), false, true, false, true, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(PathIs(C::kNothingExists, c.path), c.nothing);
        EXPECT_EQ(PathIs(C::kSomethingExists, c.path), c.something);
        EXPECT_EQ(PathIs(C::kFileExists, c.path), c.fileExists);
        EXPECT_EQ(PathIs(C::kFileDoesNotExists, c.path), c.fileNot);
        EXPECT_EQ(PathIs(C::kFolderExists, c.path), c.folderExists);
        EXPECT_EQ(PathIs(C::kFolderDoesNotExists, c.path), c.folderNot);
    }
    // A tilde is the home folder (the test's own).
    ASSERT_TRUE(QDir().mkpath(QDir::homePath() + QStringLiteral("/Inbox")));
    EXPECT_TRUE(PathIs(C::kFolderExists, QStringLiteral("~/Inbox/../Inbox")));
}

// A path that cannot be examined says nothing about what is there: every kind is false, and
// the reason is logged.
TEST(PathCondition, AnUnexaminablePathIsFalseForEveryKind)
{
    QTemporaryDir folder;
    const QString loop = folder.filePath(QStringLiteral("loop"));
    ASSERT_EQ(symlink(loop.toLocal8Bit().constData(), loop.toLocal8Bit().constData()), 0);
    ScopedLogPreferences log({});
    for (int kind = CPathCondition::kNothingExists; kind <= CPathCondition::kFolderDoesNotExists; ++kind)
        EXPECT_FALSE(PathIs(CPathCondition::Kind(kind), loop)) << kind;
    EXPECT_FALSE(log.Lines().filter(QStringLiteral("Path condition cannot examine")).isEmpty());

    if (geteuid() == 0)
        return; // permissions do not stop the superuser
    const QString locked = folder.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    MakeFile(locked + QStringLiteral("/inside"));
    chmod(locked.toLocal8Bit().constData(), 0);
    EXPECT_FALSE(PathIs(CPathCondition::kNothingExists, locked + QStringLiteral("/inside")));
    EXPECT_FALSE(PathIs(CPathCondition::kSomethingExists, locked + QStringLiteral("/inside")));
    chmod(locked.toLocal8Bit().constData(), 0700);
}
