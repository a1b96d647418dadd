// The File action on a temporary tree: the checks and their messages, what each operation leaves
// on disk, the unique names, links never followed, the trash and the file manager on the bus.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "Actions/ActionTestSupport.h"
#include "Actions/Files/AFile.h"
#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "Platform/XDispatchQueue.h"
#include "Actions/ExecutorFixture.h"
#include "Actions/Framework/HActionList.h"
#include "Platform/Folders.h"
#include "TestSupport.h"

using namespace ExecutorTest;

namespace
{
QString Root()
{
    return QDir::homePath() + QStringLiteral("/t");
}

QString At(const QString& relative)
{
    return Root() + u'/' + relative;
}

bool Exists(const QString& relative)
{
    struct stat info
    {
    };
    return lstat(QFile::encodeName(At(relative)).constData(), &info) == 0;
}

bool IsLink(const QString& relative)
{
    struct stat info
    {
    };
    return lstat(QFile::encodeName(At(relative)).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

QByteArray Contents(const QString& relative)
{
    QFile file(At(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// a/b.txt, a/e.txt, a/.profile, a/b (no extension), the folder a/d with a/d/inner.txt, and
// outside/keep.txt which a/out links to.
void MakeTree()
{
    QDir(Root()).removeRecursively();
    QDir().mkpath(At(QStringLiteral("a/d")));
    QDir().mkpath(At(QStringLiteral("outside")));
    TestSupport::WriteFile(At(QStringLiteral("a/b.txt")), "bee");
    TestSupport::WriteFile(At(QStringLiteral("a/e.txt")), "e");
    TestSupport::WriteFile(At(QStringLiteral("a/.profile")), "p");
    TestSupport::WriteFile(At(QStringLiteral("a/b")), "plain");
    TestSupport::WriteFile(At(QStringLiteral("a/d/inner.txt")), "inner");
    TestSupport::WriteFile(At(QStringLiteral("outside/keep.txt")), "keep");
    ASSERT_EQ(symlink(QFile::encodeName(At(QStringLiteral("outside"))).constData(),
                      QFile::encodeName(At(QStringLiteral("a/out"))).constData()),
              0);
}

QString Variable(const QString& name)
{
    return QVVariables::GetWithPassword(VariableInstanceInformation::FromCurrent(), name, QVVariables::AllowNil::Yes)
        .value_or(QStringLiteral("(none)"));
}

std::unique_ptr<HBaseAction> FileAction(const char* operation, const QString& source, const QString& destination = {},
                                        const char* output = nullptr)
{
    QVariantMap dictionary{{"MacroActionType", "File"},
                           {"Operation", operation},
                           {"Source", source},
                           {"Destination", destination}};
    if (output)
        dictionary.insert("OutputPath", output);
    return Load(dictionary);
}

class FileActionRun : public ExecutorFixture
{
protected:
    void SetUp() override
    {
        ExecutorFixture::SetUp();
        QVVariables::Start();
        MakeTree();
    }
    void TearDown() override
    {
        ExecutorFixture::TearDown();
        QVVariables::Finish();
    }

    // Runs the action in a list and returns the execution's action result after it: its
    // failure message, or "" when it succeeded ("OK").
    QString Run(std::unique_ptr<HBaseAction> action)
    {
        QString result = QStringLiteral("(not reached)");
        auto after = NewProbe();
        after->onDo = [&] { result = HExecuteActionListManager::ExecutingActionResult(); };
        auto list = std::make_shared<HActionList>();
        list->AppendAction(std::move(action));
        list->AppendAction(std::make_unique<ScriptedAction>(after, Settings{}));
        ExecutorFixture::Run(list);
        // The work runs on another thread in real time; the executor ticks on the test clock.
        EXPECT_TRUE(TestSupport::RunMainLoopUntil(
            [this]
            {
                Tick();
                return !HExecuteActionListManager::IsExecuting();
            },
            10));
        return result == QLatin1String("OK") ? QString() : result;
    }
};

struct Row
{
    const char* operation;
    QString source;
    QString destination;
    QString message; // "" for success
    std::vector<QString> present;
    std::vector<QString> absent;
};

TEST_F(FileActionRun, ChecksAndOperationsOnATree)
{
    const QString a = At(QStringLiteral("a"));
    const std::vector<Row> rows = {
        {"Copy", QStringLiteral("relative/b.txt"), a, QStringLiteral("File action failed because source is not a full path relative/b.txt"), {}, {}},
        {"Delete", QStringLiteral("/"), {}, QStringLiteral("File action failed because source is not a full path /"), {}, {}},
        {"OnlyRename", a + "/b.txt", QStringLiteral("~c.txt"),
         QStringLiteral("File Rename action failed because destination “~c.txt” is not just a file name (perhaps use Move or Rename option?)"),
         {"a/b.txt"}, {}},
        {"OnlyRename", a + "/b.txt", QStringLiteral("x/c.txt"),
         QStringLiteral("File Rename action failed because destination “x/c.txt” is not just a file name (perhaps use Move or Rename option?)"),
         {"a/b.txt"}, {}},
        {"OnlyRename", a + "/b.txt", QStringLiteral("c.txt"), {}, {"a/c.txt"}, {"a/b.txt"}},
        {"OnlyRename", a + "/b.txt", QStringLiteral("d"), {}, {"a/d/b.txt", "a/d/inner.txt"}, {"a/b.txt"}},
        {"Move", a + "/b.txt", a + "/d", {}, {"a/d/b.txt"}, {"a/b.txt"}},
        {"Move", a + "/b.txt", a + "/e.txt", "File action failed because destination already exists " + a + "/e.txt", {"a/b.txt", "a/e.txt"}, {}},
        {"Move", a + "/b.txt", Root() + "/new.txt", {}, {"new.txt"}, {"a/b.txt"}},
        {"Copy", a + "/b.txt", a + "/d", {}, {"a/d/b.txt", "a/b.txt"}, {}},
        {"Copy", a + "/b.txt", a + "/e.txt", "File action failed because destination already exists " + a + "/e.txt", {}, {}},
        {"Copy", a + "/b.txt", Root() + "/new.txt", {}, {"new.txt", "a/b.txt"}, {}},
        {"Copy", a + "/b.txt", a, "File action failed because destination already exists " + a + "/b.txt", {}, {}},
        {"Copy", a, a + "/d", "Copy file " + a + " failed with the destination is inside the item", {}, {"a/d/a"}},
        {"OnlyMove", a + "/b.txt", QStringLiteral("nothing"),
         QStringLiteral("File Move action failed because destination “nothing” is not a directory (perhaps use Move or Rename option?)"),
         {"a/b.txt"}, {}},
        {"OnlyMove", a + "/b.txt", a + "/e.txt", "File action failed because destination already exists " + a + "/e.txt", {"a/b.txt"}, {}},
        {"OnlyMove", a + "/b.txt", Root() + "/outside", {}, {"outside/b.txt"}, {"a/b.txt"}},
        {"Delete", a + "/d", {}, "Delete File action failed because source is a directory " + a + "/d", {"a/d/inner.txt"}, {}},
        {"Delete", a + "/none", {}, "Delete File action failed because source does not exists " + a + "/none", {}, {}},
        {"Delete", a + "/b.txt", {}, {}, {"a/e.txt"}, {"a/b.txt"}},
        {"RecursiveDelete", a + "/d", {}, {}, {"a/b.txt"}, {"a/d"}},
        // A link is removed as a link: what it points to stays.
        {"Delete", a + "/out", {}, {}, {"outside/keep.txt"}, {"a/out"}},
        {"RecursiveDelete", a, {}, {}, {"outside/keep.txt"}, {"a"}},
        {"Duplicate", a + "/b.txt", {}, {}, {"a/b copy 1.txt", "a/b.txt"}, {}},
        {"Duplicate", a + "/d", {}, {}, {"a/d copy 1/inner.txt"}, {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(QStringLiteral("%1 %2 → %3").arg(QString::fromLatin1(row.operation), row.source, row.destination).toStdString());
        MakeTree();
        EXPECT_EQ(Run(FileAction(row.operation, row.source, row.destination)), row.message);
        for (const QString& path : row.present)
            EXPECT_TRUE(Exists(path)) << path.toStdString();
        for (const QString& path : row.absent)
            EXPECT_FALSE(Exists(path)) << path.toStdString();
    }
}

TEST_F(FileActionRun, CopyKeepsContentsModesAndLinksAsLinks)
{
    chmod(QFile::encodeName(At(QStringLiteral("a/b.txt"))).constData(), 0640);
    EXPECT_EQ(Run(FileAction("Copy", At(QStringLiteral("a")), At(QStringLiteral("copied")))), QString());
    EXPECT_EQ(Contents(QStringLiteral("copied/b.txt")), "bee");
    EXPECT_EQ(Contents(QStringLiteral("copied/d/inner.txt")), "inner");
    EXPECT_TRUE(IsLink(QStringLiteral("copied/out")));
    EXPECT_FALSE(Exists(QStringLiteral("copied/out/keep.txt")) && !IsLink(QStringLiteral("copied/out")));
    struct stat info
    {
    };
    ASSERT_EQ(stat(QFile::encodeName(At(QStringLiteral("copied/b.txt"))).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(FileActionRun, AFailedFolderCopyLeavesNoPartOfItBehind)
{
    // A pipe is no kind of item that can be copied; the files before it were.
    ASSERT_EQ(mkfifo(QFile::encodeName(At(QStringLiteral("a/d/z-pipe"))).constData(), 0600), 0);
    const QString message = Run(FileAction("Copy", At(QStringLiteral("a/d")), At(QStringLiteral("copied"))));
    EXPECT_TRUE(message.startsWith("Copy file " + At(QStringLiteral("a/d")) + " failed with ")) << message.toStdString();
    EXPECT_FALSE(Exists(QStringLiteral("copied")));
    EXPECT_TRUE(Exists(QStringLiteral("a/d/inner.txt")));
}

TEST_F(FileActionRun, CreateUniqueNamesAndItsVariable)
{
    const struct
    {
        QString source;
        QString created;
    } cases[] = {
        {At(QStringLiteral("a/new.txt")), At(QStringLiteral("a/new.txt"))},
        {At(QStringLiteral("a/b.txt")), At(QStringLiteral("a/b copy 1.txt"))},
        {At(QStringLiteral("a/b.txt")), At(QStringLiteral("a/b copy 2.txt"))},
        {At(QStringLiteral("a/.profile")), At(QStringLiteral("a/.profile copy 1"))},
        {At(QStringLiteral("a/b")), At(QStringLiteral("a/b copy 1"))},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.source.toStdString());
        EXPECT_EQ(Run(FileAction("CreateUnique", c.source, {}, "Made File")), QString());
        EXPECT_EQ(Variable(QStringLiteral("Made File")), c.created);
        EXPECT_EQ(QFileInfo(c.created).size(), 0);
    }

    // No variable name: the file is made and nothing is stored.
    QVVariables::Set(VariableInstanceInformation::FromCurrent(), QStringLiteral("Made File"), QStringLiteral("before"),
                     QVVariables::kFromEngineAction);
    EXPECT_EQ(Run(FileAction("CreateUnique", At(QStringLiteral("a/quiet.txt")), {}, "")), QString());
    EXPECT_TRUE(Exists(QStringLiteral("a/quiet.txt")));
    EXPECT_EQ(Variable(QStringLiteral("Made File")), QStringLiteral("before"));

    // A name that is no variable fails before anything is made.
    EXPECT_EQ(Run(FileAction("CreateUnique", At(QStringLiteral("a/never.txt")), {}, "1st")),
              QStringLiteral("Create File failed to set variable “1st” (from “1st”)"));
    EXPECT_FALSE(Exists(QStringLiteral("a/never.txt")));
}

TEST_F(FileActionRun, CreateUniqueGivesUpAfterSixFailedCreations)
{
    // Below a plain file every name is free and every creation fails.
    const QString source = At(QStringLiteral("a/b.txt/x.txt"));
    EXPECT_EQ(FileWork::CreateUnique(source), std::nullopt);
    EXPECT_EQ(Run(FileAction("CreateUnique", source, {}, "Made File")), "Create Unique file " + source + " failed");
}

TEST_F(FileActionRun, TrashWritesItsInfoFile)
{
    EXPECT_EQ(Run(FileAction("Trash", At(QStringLiteral("a/e.txt")))), QString());
    EXPECT_FALSE(Exists(QStringLiteral("a/e.txt")));
    const QString trash = Platform::DataHomeFolder() + QStringLiteral("/Trash");
    EXPECT_TRUE(QFile::exists(trash + QStringLiteral("/files/e.txt")));
    QFile info(trash + QStringLiteral("/info/e.txt.trashinfo"));
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    EXPECT_TRUE(info.readAll().contains("Path=" + QUrl::toPercentEncoding(At(QStringLiteral("a/e.txt")), "/")));

    const QString failed = Run(FileAction("Trash", At(QStringLiteral("a/gone.txt"))));
    EXPECT_TRUE(failed.startsWith("Trash file " + At(QStringLiteral("a/gone.txt")) + " failed with ")) << failed.toStdString();
}

class RecordingFileManager : public QDBusVirtualObject
{
public:
    QString introspect(const QString&) const override { return QString(); }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != QLatin1String("ShowItems"))
            return false;
        calls << message.arguments();
        connection.send(message.createReply());
        return true;
    }
    QList<QVariantList> calls;
};

TEST_F(FileActionRun, RevealAsksTheFileManagerOnTheBus)
{
    QV_REQUIRE_PRIVATE_BUS();
    QDBusConnection bus = QDBusConnection::sessionBus();
    RecordingFileManager manager;
    ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    EXPECT_EQ(Run(FileAction("Reveal", At(QStringLiteral("a/b.txt")))), QString());
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return !manager.calls.isEmpty(); }));
    ASSERT_EQ(manager.calls.size(), 1);
    EXPECT_EQ(manager.calls[0].value(0).toStringList(),
              QStringList{QUrl::fromLocalFile(At(QStringLiteral("a/b.txt"))).toString(QUrl::FullyEncoded)});
    bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
}

TEST_F(FileActionRun, AnAbortedRunDropsItsLateResult)
{
    auto action = FileAction("CreateUnique", At(QStringLiteral("a/late.txt")), {}, "Late");
    const size_t pending = ThreadFinished::PendingCount();
    action->DoAction();
    action->ActionAborted();
    EXPECT_EQ(ThreadFinished::PendingCount(), pending);
    action.reset();
    // The work still happens; its report finds nobody and changes nothing.
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([] { return Exists(QStringLiteral("a/late.txt")); }));
    XDispatchQueue::Global().Finish();
    TestSupport::RunPendingEvents();
    EXPECT_EQ(Variable(QStringLiteral("Late")), QStringLiteral("(none)"));
}

TEST_F(FileActionRun, NewFolderMakesFoldersOnlyWhereAsked)
{
    const auto newFolder = [](const QString& destination, bool intermediate)
    {
        QVariantMap dictionary{{"MacroActionType", "NewFolder"}, {"Destination", destination}};
        if (intermediate)
            dictionary.insert("CreateIntermediate", true);
        return Load(dictionary);
    };
    const struct
    {
        QString destination;
        bool intermediate;
        QString message;
        bool made;
    } cases[] = {
        {At(QStringLiteral("a/d")), false, {}, true},
        {At(QStringLiteral("a/fresh")), false, {}, true},
        {At(QStringLiteral("a/no/parent")), false, "New folder " + At(QStringLiteral("a/no/parent")) + " failed with error No such file or directory", false},
        {At(QStringLiteral("a/no/parent")), true, {}, true},
        {At(QStringLiteral("a/b.txt")), false, "New folder " + At(QStringLiteral("a/b.txt")) + " failed with error File exists", false},
        {QStringLiteral("relative/x"), false, QStringLiteral("New Folder failed because destination is not a full path relative/x"), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.destination.toStdString());
        MakeTree();
        EXPECT_EQ(Run(newFolder(c.destination, c.intermediate)), c.message);
        EXPECT_EQ(QFileInfo(c.destination).isDir(), c.made);
    }
    EXPECT_TRUE(Exists(QStringLiteral("a/d/inner.txt")));
    EXPECT_EQ(newFolder(QStringLiteral("relative/x"), false)->DoAction(), 0);
}

TEST_F(FileActionRun, SplitPathSetsItsVariables)
{
    const auto split = [](const QString& path, const char* parent, bool tilde = false)
    {
        QVariantMap dictionary{{"MacroActionType", "SplitPath"}, {"Path", path},  {"Parent", parent},
                               {"FileName", "Split Name"},        {"BaseName", "Split Base"}, {"Extension", "Split Extension"}};
        if (tilde)
            dictionary.insert("AbbreviateWithTilde", true);
        return Load(dictionary);
    };
    const struct
    {
        QString path;
        const char* parentVariable;
        bool tilde;
        QString parent, name, base, extension;
    } cases[] = {
        {QStringLiteral("/Users/a/b.tar.gz"), "Split Parent", false, "/Users/a", "b.tar.gz", "b.tar", "gz"},
        {QStringLiteral("x.txt"), "Split Parent", false, "/Nowhere", "x.txt", "x", "txt"},
        {QStringLiteral("~/a/.profile"), "Split Parent", true, "~/a", ".profile", ".profile", ""},
        {QStringLiteral("/Users/a/README"), "", false, "(unchanged)", "README", "README", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path.toStdString());
        QVVariables::Set(VariableInstanceInformation::FromCurrent(), QStringLiteral("Split Parent"),
                         QStringLiteral("(unchanged)"), QVVariables::kFromEngineAction);
        EXPECT_EQ(Run(split(c.path, c.parentVariable, c.tilde)), QString());
        EXPECT_EQ(Variable(QStringLiteral("Split Parent")), c.parent);
        EXPECT_EQ(Variable(QStringLiteral("Split Name")), c.name);
        EXPECT_EQ(Variable(QStringLiteral("Split Base")), c.base);
        // An empty value removes the variable.
        EXPECT_EQ(Variable(QStringLiteral("Split Extension")), c.extension.isEmpty() ? QStringLiteral("(none)") : c.extension);
    }
    // An empty path fails and stops the macro: the probe after it never runs.
    EXPECT_EQ(Run(split(QString(""), "Split Parent")), QStringLiteral("(not reached)"));
}

TEST_F(FileActionRun, FileAttributesReadAndSet)
{
    const QString file = At(QStringLiteral("a/b.txt"));
    const timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
    const auto get = [](const char* attribute, const QString& path)
    {
        return Load(QVariantMap{{"MacroActionType", "GetFileAttribute"},
                                {"Attribute", attribute},
                                {"Path", path},
                                {"Variable", "Attribute Value"}});
    };
    const auto set = [](const char* attribute, const QString& path, const char* text)
    {
        return Load(QVariantMap{{"MacroActionType", "SetFileAttribute"},
                                {"Attribute", attribute},
                                {"Path", path},
                                {"Text", text}});
    };

    EXPECT_EQ(Run(get("ModificationDate", file)), QString());
    EXPECT_EQ(Variable(QStringLiteral("Attribute Value")), QStringLiteral("1700000000"));

    const QString missing = At(QStringLiteral("a/missing.txt"));
    const QString failed = Run(get("FileSize", missing));
    EXPECT_TRUE(failed.startsWith(QStringLiteral("Get File Attributed "))) << failed.toStdString();
    EXPECT_TRUE(failed.contains(missing)) << failed.toStdString();

    // NOW() is the engine clock's time (the fixture's test clock), not the wall clock's.
    // Its absolute time counts from 2001.
    const double now = Platform::Clock::Get().AbsoluteTime() + 978307200.0;
    EXPECT_EQ(Run(set("ModificationDate", file, "NOW()")), QString());
    EXPECT_NEAR(double(QFileInfo(file).lastModified().toSecsSinceEpoch()), now, 1.0);

    // Type codes have no place here: as four characters or as a number, the action says so.
    for (const char* code : {"TEXT", "1413830740"})
    {
        SCOPED_TRACE(code);
        const QString message = Run(set("HFSTypeCode", file, code));
        EXPECT_TRUE(message.startsWith(QStringLiteral("Set File Attribute failed to set attribute"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("is not available on this system"))) << message.toStdString();
    }

    // An unknown attribute name does not load.
    EXPECT_THROW(get("modificationDate", file), XException);
}

TEST_F(FileActionRun, TagsOfAnUntaggedFileReadAsNothing)
{
    const QString file = At(QStringLiteral("a/b.txt"));
    if (setxattr(QFile::encodeName(file).constData(), "user.qvprobe", "x", 1, 0) != 0)
        GTEST_SKIP() << "this file system refuses user extended attributes";
    removexattr(QFile::encodeName(file).constData(), "user.qvprobe");
    QVVariables::Set(VariableInstanceInformation::FromCurrent(), QStringLiteral("Attribute Value"),
                     QStringLiteral("stale"), QVVariables::kFromEngineAction);
    EXPECT_EQ(Run(Load(QVariantMap{{"MacroActionType", "GetFileAttribute"},
                                   {"Attribute", "Tags"},
                                   {"Path", file},
                                   {"Variable", "Attribute Value"}})),
              QString());
    EXPECT_EQ(Variable(QStringLiteral("Attribute Value")), QStringLiteral("(none)"));
}

TEST(FileActionKeys, SavedKeysAndUnknownOperations)
{
    auto copy = FileAction("copy", QStringLiteral("/x"), QStringLiteral("/y"));
    EXPECT_EQ(static_cast<AFile&>(*copy).GetOperation(), kFileOperationDuplicate);
    QVariantMap saved;
    copy->SaveToDictionary(saved);
    EXPECT_EQ(saved.value("Operation"), QVariant(QStringLiteral("Duplicate")));
    EXPECT_EQ(saved.value("Destination"), QVariant(QStringLiteral("/y")));
    EXPECT_FALSE(saved.contains("OutputPath"));

    auto create = FileAction("CreateUnique", QStringLiteral("/x"));
    EXPECT_EQ(static_cast<AFile&>(*create).GetOutputPath(), QStringLiteral("VarName"));
    QVariantMap createSaved;
    create->Clone()->SaveToDictionary(createSaved);
    EXPECT_EQ(createSaved.value("OutputPath"), QVariant(QStringLiteral("VarName")));
    EXPECT_EQ(createSaved.value("Source"), QVariant(QStringLiteral("/x")));
}
} // namespace

// A deep folder is copied with a bounded number of open descriptors: with room for only 24 more
// than the process holds, a tree 300 folders deep (two descriptors a level would need 600)
// copies whole.
TEST(FileCopyWork, DeepFoldersCopyWithinAFewDescriptors)
{
    const QString root = QDir::homePath() + QStringLiteral("/deep-copy");
    QString path = root + QStringLiteral("/source");
    ASSERT_TRUE(QDir().mkpath(path));
    for (int level = 0; level < 300; ++level)
    {
        path += QStringLiteral("/d");
        ASSERT_EQ(::mkdir(QFile::encodeName(path).constData(), 0700), 0);
        if (level % 50 == 0)
        {
            ASSERT_TRUE(TestSupport::WriteFile(path + QStringLiteral("/file.txt"), QByteArray::number(level)));
        }
    }

    struct rlimit saved
    {
    };
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    struct rlimit tight = saved;
    const rlim_t open = rlim_t(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
    tight.rlim_cur = open + 24;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    const QVResult<void> copied = FileWork::CopyItem(root + QStringLiteral("/source"), root + QStringLiteral("/copy"));
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    ASSERT_TRUE(copied) << copied.error().toStdString();

    QString copy = root + QStringLiteral("/copy");
    for (int level = 0; level < 300; ++level)
    {
        copy += QStringLiteral("/d");
        if (level % 50 == 0)
        {
            QFile file(copy + QStringLiteral("/file.txt"));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << level;
            EXPECT_EQ(file.readAll(), QByteArray::number(level));
        }
    }
    EXPECT_TRUE(QFileInfo(copy).isDir());

    // A FIFO in the tree is refused without blocking the copy's thread.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + QStringLiteral("/source/fifo")).constData(), 0600), 0);
    EXPECT_FALSE(FileWork::CopyItem(root + QStringLiteral("/source"), root + QStringLiteral("/second")));
}
