#include "Actions/Files/AFile.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "MFramework/XIcon.h"
#include "Platform/FileOpener.h"
#include "Platform/Platform.h"
#include "Platform/QVFormat.h"
#include "Platform/Workspace.h"
#include "Platform/XDispatchQueue.h"
#include "Utility/Files/FileReference.h"
#include "Utility/Files/QVPathExtension.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kOutputPathKey = QStringLiteral("OutputPath");

// A failed creation of a candidate that was free a moment ago is counted; this many end the search.
constexpr int kMaxFailedCreations = 6;

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

QString ErrorText(int error)
{
    return QString::fromLocal8Bit(strerror(error));
}

bool ExistsNoFollow(const QString& path)
{
    struct stat info
    {
    };
    return lstat(Native(path).constData(), &info) == 0;
}

bool UsesDestination(FileOperationType operation)
{
    return operation >= kFileOperationOnlyMove && operation <= kFileOperationCopy;
}

QString WithoutFinalPeriod(QString text)
{
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

QString Standardized(const QString& path)
{
    return QDir::cleanPath(path);
}

// Copies one open regular file into a new file beside nothing: `targetFd` was created here.
bool CopyContents(int sourceFd, int targetFd)
{
    // The kernel copies (and may share extents) without the data passing through here; file
    // systems or files that refuse it fall back to reading and writing.
    for (bool first = true;; first = false)
    {
        const ssize_t copied = copy_file_range(sourceFd, nullptr, targetFd, nullptr, size_t(1) << 30, 0);
        if (copied == 0)
            return true;
        if (copied < 0)
        {
            if (errno == EINTR)
                continue;
            if (first && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
                break;
            return false;
        }
    }
    char buffer[1 << 16];
    for (;;)
    {
        const ssize_t got = read(sourceFd, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (ssize_t done = 0; done < got;)
        {
            const ssize_t put = write(targetFd, buffer + done, size_t(got - done));
            if (put < 0)
            {
                if (errno == EINTR)
                    continue;
                return false;
            }
            done += put;
        }
    }
}

// Opens the regular file `name` of `folder` for reading without blocking on what stands there: a
// FIFO or a device swapped in after the folder was listed opens at once and is refused through
// its descriptor instead of holding a pool thread for good.
int OpenRegularFileAt(int folder, const char* name)
{
    const int fd = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    struct stat opened
    {
    };
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || flags < 0 ||
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    {
        const int saved = S_ISREG(opened.st_mode) ? errno : ENOTSUP;
        close(fd);
        return -saved;
    }
    return fd;
}

// Copies the entry `name` of `sourceDir` when it is not a folder (a link as a link, a regular
// file by its contents), never following a link and never replacing anything. 0 or an errno.
int CopyLeafAt(int sourceDir, const char* sourceName, int targetDir, const char* targetName, const struct stat& info)
{
    if (S_ISLNK(info.st_mode))
    {
        std::string target(size_t(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
        const ssize_t length = readlinkat(sourceDir, sourceName, target.data(), target.size());
        if (length < 0)
            return errno;
        target.resize(size_t(length));
        return symlinkat(target.c_str(), targetDir, targetName) == 0 ? 0 : errno;
    }
    if (S_ISREG(info.st_mode))
    {
        const int in = OpenRegularFileAt(sourceDir, sourceName);
        if (in < 0)
            return -in;
        const int out = openat(targetDir, targetName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                               info.st_mode & 07777);
        if (out < 0)
        {
            const int saved = errno;
            close(in);
            return saved;
        }
        const bool copied = CopyContents(in, out);
        const int saved = errno;
        close(in);
        if (close(out) != 0 || !copied)
        {
            unlinkat(targetDir, targetName, 0);
            return copied ? EIO : saved;
        }
        return 0;
    }
    return ENOTSUP;
}

// One folder of a folder copy under way: the names still to copy, and its two descriptors
// while it is the folder being worked on.
struct FolderCopyLevel
{
    std::vector<std::string> names;
    size_t next = 0;
    int source = -1;
    int target = -1;
    struct stat sourceInfo
    {
    };
    struct stat targetInfo
    {
    };
};

void CloseFolderCopyLevel(FolderCopyLevel& level)
{
    if (level.source >= 0)
        close(level.source);
    if (level.target >= 0)
        close(level.target);
    level.source = level.target = -1;
}

// The names in the open folder `fd` (without "." and ".."), read through a descriptor of its own.
int ReadFolderCopyNames(int fd, std::vector<std::string>& names)
{
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return errno;
    DIR* listing = fdopendir(copy);
    if (!listing)
    {
        const int saved = errno;
        close(copy);
        return saved;
    }
    rewinddir(listing);
    while (dirent* entry = readdir(listing))
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    closedir(listing);
    return 0;
}

// Opens the source folder `name` of `sourceDir`, makes its copy `name` in `targetDir` and lists
// it. 0 or an errno.
int StartFolderCopyLevel(int sourceDir, const char* sourceName, int targetDir, const char* targetName,
                         const struct stat& info, FolderCopyLevel& level)
{
    level.source = openat(sourceDir, sourceName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (level.source < 0)
        return errno;
    if (fstat(level.source, &level.sourceInfo) != 0)
        return errno;
    if (level.sourceInfo.st_dev != info.st_dev || level.sourceInfo.st_ino != info.st_ino)
        return ENOENT;
    // Made owner-writable first so the contents can go in; the mode is set at the end.
    if (mkdirat(targetDir, targetName, 0700) != 0)
        return errno;
    level.target = openat(targetDir, targetName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (level.target < 0 || fstat(level.target, &level.targetInfo) != 0)
        return errno;
    return ReadFolderCopyNames(level.source, level.names);
}

// Opens the parent of the open folder `child` again, provided it is still the folder `expected`
// (a folder moved away meanwhile is not followed to its new place).
int ReopenFolderCopyParent(int child, const struct stat& expected)
{
    const int fd = openat(child, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    struct stat info
    {
    };
    if (fstat(fd, &info) != 0 || info.st_dev != expected.st_dev || info.st_ino != expected.st_ino)
    {
        close(fd);
        return -ENOENT;
    }
    return fd;
}

// Copies the entry `name` of the folder `sourceDir` to `name` in `targetDir`, never following a
// link and never replacing anything. Returns 0 or an errno. A folder tree is walked with the names
// of each level read up front and only the current level's two descriptors open (a parent is
// reopened through ".." and checked on the way back up), so any depth stays within a handful of
// descriptors.
int CopyAt(int sourceDir, const char* sourceName, int targetDir, const char* targetName)
{
    struct stat info
    {
    };
    if (fstatat(sourceDir, sourceName, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode))
        return CopyLeafAt(sourceDir, sourceName, targetDir, targetName, info);

    std::vector<FolderCopyLevel> levels(1);
    int result = StartFolderCopyLevel(sourceDir, sourceName, targetDir, targetName, info, levels.back());
    while (result == 0 && !levels.empty())
    {
        FolderCopyLevel& level = levels.back();
        if (level.next < level.names.size())
        {
            const std::string& name = level.names[level.next++];
            struct stat entry
            {
            };
            if (fstatat(level.source, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
            {
                result = errno;
                break;
            }
            if (!S_ISDIR(entry.st_mode))
            {
                result = CopyLeafAt(level.source, name.c_str(), level.target, name.c_str(), entry);
                continue;
            }
            FolderCopyLevel child;
            result = StartFolderCopyLevel(level.source, name.c_str(), level.target, name.c_str(), entry, child);
            CloseFolderCopyLevel(level);
            levels.push_back(std::move(child));
            continue;
        }
        // The parent is reopened before the mode is set: a copied mode without search permission
        // would refuse the way back through "..".
        if (levels.size() > 1)
        {
            FolderCopyLevel& parent = levels[levels.size() - 2];
            const int source = ReopenFolderCopyParent(level.source, parent.sourceInfo);
            const int target = ReopenFolderCopyParent(level.target, parent.targetInfo);
            parent.source = source;
            parent.target = target;
            if (source < 0 || target < 0)
            {
                result = source < 0 ? -source : -target;
                parent.source = source < 0 ? -1 : source;
                parent.target = target < 0 ? -1 : target;
            }
        }
        fchmod(level.target, level.sourceInfo.st_mode & 07777);
        CloseFolderCopyLevel(level);
        levels.pop_back();
    }
    for (FolderCopyLevel& level : levels)
        CloseFolderCopyLevel(level);
    return result;
}

// Removes everything inside the open folder `folder`, staying on `device`. Returns 0 or an errno.
// The names are read first: removing entries while the listing is read may skip others.
int EmptyFolderAt(int folder, dev_t device)
{
    DIR* listing = fdopendir(folder);
    if (!listing)
    {
        const int saved = errno;
        close(folder);
        return saved;
    }
    std::vector<std::string> names;
    while (dirent* entry = readdir(listing))
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    const int fd = dirfd(listing);
    int result = 0;
    for (const std::string& name : names)
    {
        struct stat info
        {
        };
        if (fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        {
            if (errno == ENOENT)
                continue;
            result = errno;
            break;
        }
        if (S_ISDIR(info.st_mode))
        {
            if (info.st_dev != device)
            {
                result = EXDEV;
                break;
            }
            const int child = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0)
            {
                result = errno;
                break;
            }
            result = EmptyFolderAt(child, device);
            if (result == 0 && unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0)
                result = errno;
        }
        else if (unlinkat(fd, name.c_str(), 0) != 0 && errno != ENOENT)
            result = errno;
        if (result != 0)
            break;
    }
    closedir(listing);
    return result;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// The work

bool FileWork::CreateExclusive(const QString& path)
{
    const int fd = open(Native(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0660);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

QString FileWork::CopyCandidate(const QString& path, int n)
{
    const QString extension = QFileInfo(path).suffix();
    if (!extension.isEmpty() && path.endsWith(QStringLiteral(".") + extension) && !path.endsWith(QStringLiteral("/.") + extension))
        return QVFormat("%@ copy %d.%@", path.left(path.size() - extension.size() - 1), n, extension);
    return QVFormat("%@ copy %d", path, n);
}

std::optional<QString> FileWork::CreateUnique(const QString& path)
{
    if (!ExistsNoFollow(path) && CreateExclusive(path))
        return path;
    int failures = 0;
    for (int n = 1;; ++n)
    {
        const QString candidate = CopyCandidate(path, n);
        if (ExistsNoFollow(candidate))
            continue;
        if (CreateExclusive(candidate))
            return candidate;
        if (++failures >= kMaxFailedCreations)
            return std::nullopt;
    }
}

QVResult<void> FileWork::CopyItem(const QString& source, const QString& target)
{
    // A folder copied into itself would grow while it is read.
    if (target.startsWith(Standardized(source) + u'/'))
        return QVFailure(QStringLiteral("the destination is inside the item"));
    const QFileInfo targetInfo(target);
    const int targetDir =
        open(Native(targetInfo.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (targetDir < 0)
        return QVFailure(ErrorText(errno));
    if (ExistsNoFollow(target))
    {
        close(targetDir);
        return QVFailure(ErrorText(EEXIST));
    }
    const int error = CopyAt(AT_FDCWD, Native(source).constData(), targetDir,
                             Native(targetInfo.fileName()).constData());
    close(targetDir);
    if (error != 0)
    {
        // Nothing was there before: a part-made copy is not left behind.
        if (ExistsNoFollow(target))
            (void)RemoveItem(target, true);
        return QVFailure(ErrorText(error));
    }
    return {};
}

QVResult<QString> FileWork::DuplicateItem(const QString& source)
{
    if (!ExistsNoFollow(source))
        return QVFailure(ErrorText(ENOENT));
    int failures = 0;
    for (int n = 1;; ++n)
    {
        const QString candidate = CopyCandidate(source, n);
        if (ExistsNoFollow(candidate))
            continue;
        QVResult<void> copied = CopyItem(source, candidate);
        if (copied)
            return candidate;
        // Only a name taken meanwhile is worth another candidate.
        if (ExistsNoFollow(candidate) && ++failures < kMaxFailedCreations)
            continue;
        return QVFailure(copied.error());
    }
}

QVResult<void> FileWork::RemoveItem(const QString& path, bool recursive)
{
    struct stat info
    {
    };
    if (lstat(Native(path).constData(), &info) != 0)
        return QVFailure(ErrorText(errno));
    if (!S_ISDIR(info.st_mode))
    {
        if (unlink(Native(path).constData()) != 0)
            return QVFailure(ErrorText(errno));
        return {};
    }
    if (!recursive)
        return QVFailure(ErrorText(EISDIR));
    const int folder = open(Native(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return QVFailure(ErrorText(errno));
    // The folder opened must be the one examined, not one put in its place meanwhile.
    struct stat opened
    {
    };
    if (fstat(folder, &opened) != 0 || opened.st_dev != info.st_dev || opened.st_ino != info.st_ino)
    {
        close(folder);
        return QVFailure(ErrorText(EAGAIN));
    }
    if (const int error = EmptyFolderAt(folder, info.st_dev); error != 0)
        return QVFailure(ErrorText(error));
    if (rmdir(Native(path).constData()) != 0)
        return QVFailure(ErrorText(errno));
    return {};
}

// ---------------------------------------------------------------------------------------------
// The action

QV_DEFINE_ACTION_MAKER(AFile)
{
    Q_UNUSED(kind);
    return std::make_unique<AFile>();
}

bool AFile::UseDestination() const
{
    return UsesDestination(mOperation);
}

void AFile::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mOutput.UpdateToDefaultValues(forNewAction);
}

AFile::~AFile()
{
    mToken.AbandonToken();
}

const PlistFields<AFile>& AFile::Fields()
{
    static const PlistFields<AFile> fields{
        PlistKey<&AFile::mOperation>(QStringLiteral("Operation"), kFileOperationTypes, PlistWrite::Always),
        PlistKey<&AFile::mSource>(QStringLiteral("Source"), QString(""), PlistWrite::Always),
        PlistKey<&AFile::mDestination>(QStringLiteral("Destination"), QString(""), PlistWrite::Always),
    };
    return fields;
}

void AFile::SaveOtherKeys(QVariantMap& dictionary) const
{
    if (mOperation == kFileOperationCreateUnique)
        mOutput.SaveToDictionary(dictionary, kOutputPathKey);
}

void AFile::LoadOtherKeys(const QVariantMap& dictionary)
{
    mOutput.LoadFromDictionary(dictionary, kOutputPathKey, QStringLiteral("VarName"));
}

void AFile::CopyOtherMembers(const AFile& from)
{
    QVAssertText(from.mToken.IsFinished(), "other.mToken == ThreadFinished::kNull");
    mOutput = from.mOutput;
    mFailure = from.mFailure;
    mExpandedName = from.mExpandedName;
    mCreatedPath = from.mCreatedPath;
}

QString AFile::GetOperationName() const
{
    return qvr::localized(QVFormat("qvFile%@Operation", kFileOperationTypes.StoredName(mOperation)));
}

QString AFile::InternalGetActionDescriptionString() const
{
    if (mSource.isEmpty())
        return QVFormat(qvr::localized(QStringLiteral("qvFileTitleFormat")), GetOperationName());
    return QVFormat(qvr::localized(QStringLiteral("qvFileTitleLongFormat")), GetOperationName(), mSource);
}

QString AFile::GetNewActionTitle() const
{
    if (mOperation == kFileOperationCreateUnique)
        return qvr::localized(QStringLiteral("qvFileCreateUniqueTitle"));
    return QVFormat(qvr::localized(QStringLiteral("qvFileTitleFormat")), GetOperationName());
}

XIcon AFile::GetActionDescriptionXIcon() const
{
    const std::optional<QString> path = FileReference::PathToActualPath(mSource);
    if (path && qvr::existsPath(*path))
        return XIcon(path, QVIconRegistry::kGenericDocument);
    return HBaseAction::GetActionDescriptionXIcon();
}

void AFile::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mSource);
    if (UsesDestination(mOperation))
        searchee.Add(mDestination);
    if (mOperation == kFileOperationCreateUnique)
        searchee.Add(mOutput.GetName());
}

void AFile::RecordOutcome(const std::optional<QString>& failure, const std::optional<QString>& created)
{
    if (failure)
        mFailure = failure;
    if (created)
        mCreatedPath = created;
}

float AFile::DoAction()
{
    mFailure.reset();
    mCreatedPath.reset();
    const FileOperationType operation = mOperation;

    std::optional<QString> failure;
    QString target;
    const std::optional<QString> source = FileReference::PathToActualPath(mSource);
    if (!source || !qvr::qvr_pathIsAbsolute(*source))
        failure = QVFormat("File action failed because source is not a full path %@", source.value_or(mSource));

    if (!failure && operation == kFileOperationOnlyRename)
    {
        const QString name = TokenText::GetResult(mDestination);
        if (name.startsWith(u'~') || name.contains(u'/'))
            failure = QVFormat("File Rename action failed because destination “%@” is not just a file name "
                               "(perhaps use Move or Rename option?)",
                               mDestination);
    }

    if (!failure && UsesDestination(operation))
    {
        const std::optional<QString> destination =
            FileReference::PathToActualPath(mDestination, QFileInfo(*source).path());
        const int kind = destination ? qvr::fileKind(*destination) : kQVFileKindNone;
        if (kind == kQVFileKindFolder || kind == kQVFileKindPackage)
        {
            target = Standardized(*destination + u'/' + QFileInfo(*source).fileName());
            if (ExistsNoFollow(target))
                failure = QVFormat("File action failed because destination already exists %@", target);
        }
        else if (destination && ExistsNoFollow(*destination))
            failure = QVFormat("File action failed because destination already exists %@", *destination);
        else if (operation == kFileOperationOnlyMove)
            failure = QVFormat("File Move action failed because destination “%@” is not a directory (perhaps use "
                               "Move or Rename option?)",
                               mDestination);
        else if (destination)
            target = Standardized(*destination);
    }

    if (!failure && operation == kFileOperationDelete)
    {
        struct stat info
        {
        };
        if (lstat(Native(*source).constData(), &info) != 0)
            failure = QVFormat("Delete File action failed because source does not exists %@", *source);
        else if (S_ISDIR(info.st_mode))
            failure = QVFormat("Delete File action failed because source is a directory %@", *source);
    }

    if (!failure && UsesDestination(operation) && !qvr::qvr_pathIsAbsolute(target))
        failure = QVFormat("File action failed because destination is not a full path %@", target);

    if (!failure && operation == kFileOperationCreateUnique)
    {
        mExpandedName = TokenText::GetResult(mOutput.GetName());
        if (!mExpandedName.isEmpty() && !QVVariables::ValidVariable(mExpandedName))
            failure = QVFormat("Create File failed to set variable “%@” (from “%@”)", mExpandedName,
                               mOutput.GetName());
    }

    mToken = ThreadFinishedActionToken();
    const unsigned long long token = mToken.Start();
    if (failure)
    {
        ThisActionFailed(*failure);
        ThreadFinished::Finished(token);
        return 10;
    }

    // Results reach the action on the main thread, and only while its token is pending: an
    // abandoned token means the action was aborted and may be gone.
    AFile* self = this;
    auto report = [self, token](const std::optional<QString>& failure, const std::optional<QString>& created)
    {
        Platform::RunOnMainThread(
            [self, token, failure, created]
            {
                if (ThreadFinished::IsFinished(token))
                    return;
                self->RecordOutcome(failure, created);
                ThreadFinished::Finished(token);
            });
    };
    const QString path = *source;
    const QString operationName = GetOperationName();

    switch (operation)
    {
    case kFileOperationReveal:
        Platform::RunOnMainThread(
            [path, token]
            {
                if (auto revealed = Platform::RevealInFileManager(path); !revealed)
                    QVLog("always", "RevealInFinder %@: %@", path, revealed.error());
                ThreadFinished::Finished(token);
            });
        break;
    case kFileOperationCreateUnique:
        XDispatchQueue::Global().Async(
            [path, report]
            {
                const std::optional<QString> created = FileWork::CreateUnique(path);
                std::optional<QString> failure;
                if (!created)
                    failure = QVFormat("Create Unique file %@ failed", path);
                report(failure, created);
            });
        break;
    case kFileOperationCopy:
        XDispatchQueue::Global().Async(
            [path, target, report]
            {
                std::optional<QString> failure;
                if (QVResult<void> copied = FileWork::CopyItem(path, target); !copied)
                    failure = WithoutFinalPeriod(QVFormat("Copy file %@ failed with %@", path, copied.error()));
                report(failure, std::nullopt);
            });
        break;
    case kFileOperationOnlyMove:
    case kFileOperationOnlyRename:
    case kFileOperationMove:
        XDispatchQueue::Global().Async(
            [path, target, operationName, report]
            {
                std::optional<QString> failure;
                if (QVResult<QString> moved = Platform::MoveItem(path, target); !moved)
                    failure = WithoutFinalPeriod(QVFormat("%@ file %@ failed with %@", operationName, path, moved.error()));
                report(failure, std::nullopt);
            });
        break;
    case kFileOperationDelete:
    case kFileOperationRecursiveDelete:
        XDispatchQueue::Global().Async(
            [path, report, recursive = operation == kFileOperationRecursiveDelete]
            {
                std::optional<QString> failure;
                if (QVResult<void> removed = FileWork::RemoveItem(path, recursive); !removed)
                    failure = WithoutFinalPeriod(QVFormat("Delete file %@ failed with %@", path, removed.error()));
                report(failure, std::nullopt);
            });
        break;
    case kFileOperationDuplicate:
        XDispatchQueue::Global().Async(
            [path, report]
            {
                std::optional<QString> failure;
                if (QVResult<QString> copy = FileWork::DuplicateItem(path); !copy)
                    failure = QVFormat("Duplicate file %@ failed with %@", path, copy.error());
                report(failure, std::nullopt);
            });
        break;
    case kFileOperationTrash:
        XDispatchQueue::Global().Async(
            [path, report]
            {
                std::optional<QString> failure;
                if (QVResult<QString> trashed = Platform::MoveToTrash(path); !trashed)
                    failure = QVFormat("Trash file %@ failed with %@", path, trashed.error());
                report(failure, std::nullopt);
            });
        break;
    }
    return 10;
}

bool AFile::IsActionCompleted()
{
    if (!mToken.IsFinished())
        return false;
    if (mFailure)
    {
        const QString failure = *mFailure;
        mFailure.reset();
        ThisActionFailed(failure);
    }
    else if (mCreatedPath)
    {
        if (!mExpandedName.isEmpty())
            QVVariables::Set(VariableInstanceInformation::FromCurrent(), mExpandedName, *mCreatedPath,
                             QVVariables::kFromEngineAction);
        mCreatedPath.reset();
    }
    return true;
}

void AFile::ActionAborted()
{
    mToken.AbandonToken();
}
