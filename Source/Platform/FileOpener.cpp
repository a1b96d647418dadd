#include "Platform/FileOpener.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include "Platform/EngineEnvironment.h"
#include "Platform/Processes.h"
#include "Platform/SessionBus.h"

namespace Platform
{

namespace
{
const QString kFileManagerName = QStringLiteral("org.freedesktop.FileManager1");

QString Gio()
{
    return QStandardPaths::findExecutable(QStringLiteral("gio"));
}
} // namespace

QVResult<void> OpenWithDefaultApplication(const QString& target)
{
    const QString gio = Gio();
    if (gio.isEmpty())
        return QVFailure(QStringLiteral("Opening files is not available on this system (gio is not installed)"));
    QProcess process;
    process.setProgram(gio);
    // "--" keeps a target that starts with "-" from being read as an option.
    process.setArguments({QStringLiteral("open"), QStringLiteral("--"), target});
    process.setProcessEnvironment(EngineEnvironment::ProcessEnvironment());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached())
        return QVFailure(QStringLiteral("Cannot open \"%1\": %2").arg(target, process.errorString()));
    return {};
}

QVResult<void> OpenWithDefaultApplication(const QString& target, std::function<void(bool opened)> done)
{
    const QString gio = Gio();
    if (gio.isEmpty())
        return QVFailure(QStringLiteral("Opening files is not available on this system (gio is not installed)"));
    // gio returns as soon as the handler has started, so the process is short-lived.
    // "--" keeps a target that starts with "-" from being read as an option.
    if (const auto error = StartUnwaitedProcess(gio, {QStringLiteral("open"), QStringLiteral("--"), target},
                                                std::move(done)))
        return QVFailure(QStringLiteral("Cannot open \"%1\": %2").arg(target, *error));
    return {};
}

std::optional<QString> DefaultApplicationID(const QString& mimeType)
{
    const QString gio = Gio();
    if (gio.isEmpty())
        return std::nullopt;
    QProcess process;
    process.setProcessEnvironment(EngineEnvironment::ProcessEnvironment());
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(gio, {QStringLiteral("mime"), QStringLiteral("--"), mimeType});
    // gio answers from the MIME cache at once; the bound keeps a stuck one from holding the engine.
    if (!process.waitForFinished(2000))
    {
        process.kill();
        process.waitForFinished(500);
        return std::nullopt;
    }
    // "Default application for “inode/directory”: org.gnome.Nautilus.desktop"
    static const QRegularExpression line(QStringLiteral("^Default application for .*: (\\S+)\\.desktop\\s*$"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(process.readAllStandardOutput()));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

QVResult<void> RevealInFileManager(const QString& path)
{
    const QDBusConnection bus = SessionBus();
    if (bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(kFileManagerName).value())
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kFileManagerName, QStringLiteral("/org/freedesktop/FileManager1"),
                                                          kFileManagerName, QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
        if (bus.send(call))
            return {};
    }
    return OpenWithDefaultApplication(QFileInfo(path).absolutePath());
}

} // namespace Platform
