#include "UVCK/InstallUpdate.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUuid>

#include "Defines/QVOpen.h"
#include "MFramework/ApplicationURLs.h"
#include "Platform/Clock.h"
#include "Platform/EngineEnvironment.h"
#include "Platform/Workspace.h"
#include "Prompts/UVCKResultsWindow.h"
#include "Utility/Files/ApplicationSignature.h"
#include "Utility/Files/QVPathExtension.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVQuoting.h"
#include "XCAF/XBinaryPropertyList.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
const QString kApplicationName = QStringLiteral("Quavrel.app");
const QString kEditorService = QStringLiteral("com.tollmere.quavrel.editor");
// Bounds what is read of the archive's listing and the helper's answer.
constexpr qint64 kMaximumListing = 64LL * 1024 * 1024;
constexpr qint64 kMaximumReply = 4096;

InstallUpdate::PrivilegedRunner& Runner()
{
    static InstallUpdate::PrivilegedRunner runner;
    return runner;
}
InstallUpdate::Relauncher& RelauncherSlot()
{
    static InstallUpdate::Relauncher relauncher;
    return relauncher;
}
QString& EnginePathForTesting()
{
    static QString path;
    return path;
}

bool ApplicationNameMatches(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^Quavrel.*\\.app$"));
    return pattern.match(name).hasMatch();
}

// Runs a program to its end with an argument vector (no shell); its exit status and, when asked,
// a bounded amount of its standard output.
bool RunTool(const QString& program, const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess process;
    process.setProcessEnvironment(Platform::EngineEnvironment::ProcessEnvironment());
    process.setStandardInputFile(QProcess::nullDevice());
    if (!output)
        process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(-1))
    {
        QVLog("always", "%@ is not available on this system", program);
        return false;
    }
    QByteArray collected;
    while (process.state() != QProcess::NotRunning)
    {
        process.waitForReadyRead(-1);
        if (output)
        {
            collected += process.readAllStandardOutput();
            if (collected.size() > kMaximumListing)
            {
                process.kill();
                process.waitForFinished(-1);
                return false;
            }
        }
    }
    if (output)
        *output = collected + process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Lexically, whether every link under `root` points inside it (absolute targets never do).
bool LinksStayInside(const QString& root)
{
    QDirIterator items(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (items.hasNext())
    {
        const QString path = items.next();
        const QFileInfo info(path);
        if (!info.isSymLink())
            continue;
        const QByteArray raw = [&] {
            QByteArray buffer(4096, '\0');
            const ssize_t size = ::readlink(QFile::encodeName(path).constData(), buffer.data(), size_t(buffer.size()));
            return size < 0 ? QByteArray() : buffer.left(size);
        }();
        if (raw.isEmpty() || raw.startsWith('/'))
            return false;
        QStringList resolved = QDir(root).relativeFilePath(info.path()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        resolved.removeAll(QStringLiteral("."));
        for (const QString& step : QString::fromUtf8(raw).split(QLatin1Char('/'), Qt::SkipEmptyParts))
        {
            if (step == QLatin1String("."))
                continue;
            if (step == QLatin1String(".."))
            {
                if (resolved.isEmpty())
                    return false;
                resolved.removeLast();
            }
            else
                resolved.append(step);
        }
    }
    return true;
}

void MoveToTrashQuietly(const QString& path)
{
    if (!path.isEmpty() && QFileInfo::exists(path) && !qvr::trashFile(path))
        QDir(path).removeRecursively();
}

// Starts /bin/sh on the script in a process group of its own, its channels on /dev/null, to
// outlive the engine. It stays in the engine's session: a new session is a scheduling group of
// its own, which a loaded machine may leave waiting long before it runs, and the new engine it
// starts with it. posix_spawn rather than a fork: the engine has threads, and a forked child that
// allocates before exec can stop for good on a lock another thread held at the fork.
bool StartDetachedShell(const QString& script)
{
    const QByteArray path = QFile::encodeName(script);
    QList<QByteArray> environment;
    const QProcessEnvironment variables = Platform::EngineEnvironment::ProcessEnvironment();
    for (const QString& name : variables.keys())
        environment.append(QFile::encodeName(name + QLatin1Char('=') + variables.value(name)));
    std::vector<char*> envp;
    for (QByteArray& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    char shell[] = "/bin/sh";
    std::vector<char*> argv{shell, const_cast<char*>(path.constData()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    for (const int fd : {0, 1, 2})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    pid_t pid = 0;
    const int status = ::posix_spawn(&pid, shell, &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return status == 0;
}

class Installation
{
public:
    explicit Installation(const QString& archive) : mArchive(archive), mDownloadFolder(QFileInfo(archive).path()) {}

    void Run()
    {
        QVLog("UVCK", "InstallUpdate");
        const QString enginePath =
            EnginePathForTesting().isEmpty() ? ApplicationURLs::GetEngineBundlePath() : EnginePathForTesting();
        const std::optional<QString> current = InstallUpdate::ApplicationFolder(enginePath);
        if (!current)
        {
            QVLog("always", "Installing updates is not available for this installation");
            return Fail();
        }
        mCurrent = *current;
        QVLog("UVCK", "ApplicationURLs::CopyApplicationURL success");
        QVLog("UVCK", "good application path success");

        // Beside the application folder the moves are renames on one file system; where the
        // user may not write there, the download's own folder serves.
        const QString parent = QFileInfo(mCurrent).path();
        QByteArray pattern = QFile::encodeName(parent + QStringLiteral("/Quavrel-Update-XXXXXX"));
        if (::mkdtemp(pattern.data()))
            mWorking = QFile::decodeName(pattern);
        else
            mWorking = mDownloadFolder;
        QVLog("UVCK", "Got temp folder %@", mWorking);
        QVLog("UVCK", "Data written to %@", mArchive);

        if (!Unpack())
            return Fail();
        mDownloaded = mWorking + QLatin1Char('/') + kApplicationName;
        struct stat status;
        if (::lstat(QFile::encodeName(mDownloaded).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        {
            QVLog("always", "The update holds no %@", kApplicationName);
            return Fail();
        }
        if (!CheckSignature())
            return Fail();

        QVLog("UVCK", "current %@ downloaded %@", mCurrent, mDownloaded);
        mTarget = parent + QLatin1Char('/') + kApplicationName;
        if (DirectRoute())
            return;
        PrivilegedRoute();
    }

private:
    bool Unpack()
    {
        QByteArray listing;
        if (!RunTool(QStringLiteral("unzip"), {QStringLiteral("-Z1"), mArchive}, &listing))
        {
            QVLog("always", "The update archive %@ cannot be read", mArchive);
            return false;
        }
        for (const QByteArray& line : listing.split('\n'))
        {
            if (line.isEmpty())
                continue;
            const QString name = QString::fromUtf8(line);
            if (!InstallUpdate::SafeArchiveEntry(name))
            {
                QVLog("always", "The update archive names an item outside its folder: %@", name);
                return false;
            }
        }
        QVLog("UVCK", "Execute command %@", QStringLiteral("unzip -qq -n ") + mArchive + QStringLiteral(" -d ") + mWorking);
        if (!RunTool(QStringLiteral("unzip"), {QStringLiteral("-qq"), QStringLiteral("-n"), mArchive,
                                               QStringLiteral("-d"), mWorking}))
        {
            QVLog("always", "The update archive %@ could not be unpacked", mArchive);
            return false;
        }
        if (!LinksStayInside(mWorking))
        {
            QVLog("always", "The update holds a link that leaves its folder");
            return false;
        }
        return true;
    }

    bool CheckSignature()
    {
        const QString keyPath = mCurrent + QLatin1Char('/') + QString::fromLatin1(ApplicationSignature::kPublicKeyPath);
        const std::optional<ApplicationSignature::Refusal> refusal =
            ApplicationSignature::VerifyWithKeyFile(mDownloaded, keyPath);
        if (!refusal)
        {
            QVLog("UVCK", "SecRequirementCreateWithString stErr is %d", 0);
            QVLog("UVCK", "SecStaticCodeCreateWithPath stErr is %d", 0);
            QVLog("UVCK", "SecStaticCodeCheckValidity stErr is %d", 0);
            return true;
        }
        switch (refusal->step)
        {
        case ApplicationSignature::Step::Key:
            QVLog("always", "SecRequirementCreateWithString stErr is %d, requirement is %@", refusal->status, keyPath);
            break;
        case ApplicationSignature::Step::Manifest:
            QVLog("UVCK", "SecRequirementCreateWithString stErr is %d", 0);
            QVLog("always", "SecStaticCodeCreateWithPath stErr is %d", refusal->status);
            break;
        case ApplicationSignature::Step::Validity:
            QVLog("UVCK", "SecRequirementCreateWithString stErr is %d", 0);
            QVLog("UVCK", "SecStaticCodeCreateWithPath stErr is %d", 0);
            QVLog("always", "SecStaticCodeCheckValidity stErr is %d", refusal->status);
            break;
        }
        QVLog("always", "The update's signature was refused: %@", refusal->reason);
        return false;
    }

    bool DirectRoute()
    {
        const QVResult<QString> trashed = Platform::MoveToTrash(mCurrent);
        if (!trashed)
        {
            QVLog("UVCK", "Cannot move %@ to the Trash: %@", mCurrent, trashed.error());
            return false;
        }
        QVLog("UVCK", "Trash success");
        QVLog("UVCK", "Attemp to Move %@ to %@", mDownloaded, mTarget);
        if (Platform::RenameNoReplace(mDownloaded, mTarget))
        {
            QVLog("UVCK", "Move success");
            QVLog("UVCK", "do Relaunch");
            if (Relaunch())
            {
                Finish();
                return true;
            }
            // The new folder goes back where it came from, so the old one can return.
            if (!Platform::RenameNoReplace(mTarget, mDownloaded))
                QVLog("always", "Could not move %@ back to %@", mTarget, mDownloaded);
        }
        else
            QVLog("always", "Could not move %@ to %@: %@", mDownloaded, mTarget, QString::fromLocal8Bit(strerror(errno)));
        if (!Platform::RenameNoReplace(*trashed, mCurrent))
            QVLog("always", "Could not move %@ back from the Trash to %@", *trashed, mCurrent);
        else // its record in the Trash goes with it
            QFile::remove(Platform::TrashFolder() + QStringLiteral("/info/") + QFileInfo(*trashed).fileName() +
                          QStringLiteral(".trashinfo"));
        return false;
    }

    void PrivilegedRoute()
    {
        const QVResult<QByteArray> request = XBinaryPropertyList::Write(QVariantMap{
            {QStringLiteral("CurrentApplication"), mCurrent},
            {QStringLiteral("DownloadedApplication"), mDownloaded},
            {QStringLiteral("Target"), mTarget},
        });
        if (!request)
            return FailPrivileged();
        const QStringList command{mCurrent + QStringLiteral("/bin/hoistling"), QStringLiteral("--replace")};
        QVLog("UVCK", "before replaceApplication call");
        // The installation lives until the helper answers.
        auto self = std::make_shared<Installation>(*this);
        const InstallUpdate::PrivilegedRunner runner = Runner() ? Runner() : DefaultRunner;
        runner(command, *request, [self](const QString& reply) {
            Platform::RunOnMainThread([self, reply] { self->Replied(reply); });
        });
        QVLog("UVCK", "after replaceApplication call");
    }

    void Replied(const QString& reply)
    {
        QVLog("UVCK", "replaceApplication result is %@", reply);
        if (reply != QLatin1String("OK"))
            return FailPrivileged();
        QVLog("UVCK", "do Relaunch %@", mTarget);
        if (!Relaunch())
            return FailPrivileged();
        Finish();
    }

    static void DefaultRunner(const QStringList& command, const QByteArray& input, std::function<void(const QString&)> done)
    {
        auto* process = new QProcess;
        process->setProcessEnvironment(Platform::EngineEnvironment::ProcessEnvironment());
        process->setProcessChannelMode(QProcess::SeparateChannels);
        QObject::connect(process, &QProcess::errorOccurred, process, [process, done](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            QVLog("always", "pkexec is not available on this system");
            done(QString());
            process->deleteLater();
        });
        QObject::connect(process, &QProcess::finished, process, [process, done] {
            const QByteArray answer = process->read(kMaximumReply);
            done(QString::fromUtf8(answer.split('\n').value(0)).trimmed());
            process->deleteLater();
        });
        process->start(QStringLiteral("pkexec"), command);
        process->write(input);
        process->closeWriteChannel();
    }

    bool Relaunch()
    {
        if (RelauncherSlot())
            return RelauncherSlot()(mTarget);
        return DefaultRelaunch(mTarget);
    }

    static bool DefaultRelaunch(const QString& target)
    {
        const QString temporary = QDir::tempPath();
        const QString unique = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        const QString waitFile = temporary + QStringLiteral("/Quavrel-Waiting-") + unique;
        const QString script = temporary + QStringLiteral("/Quavrel-Relaunch-") + unique;

        QList<qint64> processes;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected() && bus.interface())
        {
            const QDBusReply<uint> editor = bus.interface()->servicePid(kEditorService);
            if (editor.isValid() && editor.value() > 0)
            {
                processes.append(qint64(editor.value()));
                XNotificationCenter::PostNotification(QStringLiteral("QV_QuitEditor"));
            }
        }
        processes.append(qint64(QCoreApplication::applicationPid()));
        const QString text = InstallUpdate::RelaunchScript(waitFile, processes, target);
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0)
        {
            QVLog("always", "The relaunch script %@ could not be written", script);
            return false;
        }
        file.close();
        QVLog("UVCK", "Command is %@", text);
        if (!StartDetachedShell(script))
        {
            QVLog("always", "/bin/sh is not available on this system");
            return false;
        }
        for (int round = 0; round < 30 && !QFileInfo::exists(waitFile); ++round)
            Platform::Clock::Get().Sleep(0.1);
        MoveToTrashQuietly(waitFile);
        // The running shell keeps reading its open script.
        MoveToTrashQuietly(script);
        QVLog("UVCK", "Command is running");
        QVLog("UVCK", "Quit ourselves %d", int(QCoreApplication::applicationPid()));
        Platform::RunOnMainThread([] { QCoreApplication::quit(); });
        return true;
    }

    void Finish()
    {
        if (mWorking != mDownloadFolder)
            MoveToTrashQuietly(mWorking);
        MoveToTrashQuietly(mDownloadFolder);
    }

    void Fail()
    {
        InstallUpdate::Failed(QStringLiteral("kInstallFailed"));
        Finish();
    }

    // The helper may have left things in the working folder; it stays for the user to look at.
    void FailPrivileged() { InstallUpdate::Failed(QStringLiteral("kInstallFailed")); }

    QString mArchive;
    QString mDownloadFolder;
    QString mWorking;
    QString mCurrent;
    QString mDownloaded;
    QString mTarget;
};
} // namespace

std::optional<QString> InstallUpdate::ApplicationFolder(const QString& enginePath)
{
    if (enginePath.isEmpty())
        return std::nullopt;
    const QFileInfo bin(QFileInfo(enginePath).absolutePath());
    if (bin.fileName() != QLatin1String("bin"))
        return std::nullopt;
    const QString folder = bin.absolutePath();
    if (!ApplicationNameMatches(QFileInfo(folder).fileName()))
        return std::nullopt;
    struct stat status;
    if (::lstat(QFile::encodeName(folder + QStringLiteral("/Contents/Info.plist")).constData(), &status) != 0 ||
        !S_ISREG(status.st_mode))
        return std::nullopt;
    return folder;
}

bool InstallUpdate::SafeArchiveEntry(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QChar(0)))
        return false;
    for (const QString& part : name.split(QLatin1Char('/')))
        if (part == QLatin1String(".."))
            return false;
    return true;
}

QString InstallUpdate::RelaunchScript(const QString& waitFile, const QList<qint64>& processes, const QString& target)
{
    QString text = QStringLiteral("cd /\ntouch ") + qvr::shellQuotedArgument(waitFile) + QLatin1Char('\n');
    for (const qint64 process : processes)
        text += QStringLiteral("i=0\nwhile [ $i -le 1000 ] && kill -0 %1 2>/dev/null; do\n  sleep 0.1\n  i=$(( i + 1 ))\ndone\n")
                    .arg(process);
    const QString editor = qvr::shellQuotedArgument(target + QStringLiteral("/bin/quavrel-editor"));
    const QString engine = qvr::shellQuotedArgument(target + QStringLiteral("/bin/quavrel-engine"));
    text += QStringLiteral("if [ -x %1 ]; then exec %1; else exec %2; fi\n").arg(editor, engine);
    return text;
}

void InstallUpdate::Install(const QString& archivePath)
{
    Installation(archivePath).Run();
}

void InstallUpdate::Failed(const QString& reasonKey)
{
    XNotificationCenter::PostNotification(QStringLiteral("QV_InstallFailed"));
    XErrorBeep("Install Failed with reason: %@", qvr::localized(reasonKey));
    // So the user can still install by hand.
    qvr::qvOpenKeyedURL(QStringLiteral("DownloadURL"));
}

void InstallUpdate::InstallHooks()
{
    UVCKResultsWindow::SetInstallHooks(&InstallUpdate::Install, &InstallUpdate::Failed);
}

void InstallUpdate::SetPrivilegedRunner(PrivilegedRunner runner)
{
    Runner() = std::move(runner);
}

void InstallUpdate::SetRelauncherForTesting(Relauncher relauncher)
{
    RelauncherSlot() = std::move(relauncher);
}

void InstallUpdate::SetEnginePathForTesting(const QString& path)
{
    EnginePathForTesting() = path;
}
