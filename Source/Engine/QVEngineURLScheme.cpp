#include "Engine/QVEngineURLScheme.h"

#include "Engine/QVEngineBusService.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacro.h"
#include "Platform/Clock.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVRegexExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace
{
// Leading and trailing white space, one pair of angle brackets, any number of slashes after the
// colon, "m" or "macro", "v" or "value", "&", "/" or ";" before the value and one trailing
// slash are all accepted.
const QString kTriggerURLPattern =
    QStringLiteral(R"(\A\s*<?(\w+):/*m(?:acro)?=([^/&;]+)(?:[&/;]v(?:alue)?=([^/&]*))?/?>?\s*\Z)");

// The engine opens no windows of its own here, so there is never a front window to hand
// back before a macro runs.
constexpr double kStartDelay = 0.1;

// A path may come as a file URL from a file manager.
QString LocalPath(const QString& text)
{
    if (text.startsWith(QLatin1String("file:")))
        return QUrl(text).toLocalFile();
    return text;
}
} // namespace

std::optional<QVTriggerURL> QVEngineURLScheme::ParseURL(const QString& url)
{
    // The pattern's value (or macro) group would take a closing bracket and the white space
    // after it; a bracketed URL loses its brackets first so that they stay out of the texts.
    QString text = url.trimmed();
    if (text.startsWith(u'<') && text.endsWith(u'>'))
        text = text.mid(1, text.size() - 2);
    const std::optional<QStringList> groups = qvr::captureComponentsMatchedByRegex(text, kTriggerURLPattern);
    if (!groups || groups->size() != 4 || !qvr::qvr_caseInsensitiveIsEqualToString(groups->at(1), QStringLiteral("qvtrigger")))
        return std::nullopt;
    return QVTriggerURL{qvr::decodeURLField(groups->at(2)), qvr::decodeURLField(groups->at(3))};
}

bool QVEngineURLScheme::IsTriggerFilePath(const QString& path)
{
    return QFileInfo(path).suffix() == QLatin1String("qvtrigger") && !QFileInfo(path).completeBaseName().isEmpty();
}

std::optional<QString> QVEngineURLScheme::ReadTriggerFile(const QString& path)
{
    // A macro name or UID is short: anything larger than this is no trigger file, and is not
    // read into memory whole.
    constexpr qint64 kLargestTriggerFile = 64 * 1024;
    // Opened without blocking and checked before reading: a named pipe or a device at the path
    // would otherwise hold the engine's main thread for as long as nobody writes to it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(fd);
        return std::nullopt;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
    {
        ::close(fd);
        return std::nullopt;
    }
    const QByteArray bytes = file.read(kLargestTriggerFile + 1);
    if (bytes.size() > kLargestTriggerFile)
        return std::nullopt;
    QString text = QString::fromUtf8(bytes);
    // Bytes that are not UTF-8 name no macro.
    if (text.toUtf8() != bytes)
        return std::nullopt;
    return text;
}

void QVEngineURLScheme::handleGetURL(const QVariantMap& arguments, const QVBusReply& reply)
{
    const std::optional<QString> url = PlistString(arguments.value(kBusDirectKey));
    if (!url)
    {
        reply.Fail(-1, QStringLiteral("a URL must be specified"));
        return;
    }
    const std::optional<QVTriggerURL> trigger = ParseURL(*url);
    if (!trigger)
    {
        reply.Fail(-1, QStringLiteral("unknown URL parameters"));
        return;
    }
    Platform::Clock::Get().After(kStartDelay, [trigger = *trigger, reply] {
        MMacroDomain* domain = MMacroDomain::Get();
        const int started = !domain ? 0 : domain->DoActionListByMacroName(
            trigger.macro, QStringLiteral("URL Scheme"),
            QVFormat(qvr::localized(QStringLiteral("TriggerByURLScheme")), trigger.macro), trigger.value);
        if (started == 0)
            reply.Fail(-1, QStringLiteral("no macro found"));
        else
            reply.Return(QVariant());
    });
}

bool QVEngineURLScheme::openFile(const QString& path)
{
    if (!IsTriggerFilePath(path))
        return false;
    const std::optional<QString> text = ReadTriggerFile(path);
    if (!text || text->isEmpty())
        return false;
    int count = 0;
    MMacro* macro = nullptr;
    MMacroDomain::FindRegisteredMacro(*text, count, macro);
    // Only a file that will run its macro counts as opened: with several matches none runs.
    // Before the macros exist the file is taken on trust and looked up when it runs.
    if (!macro && MMacroDomain::Get())
        return false;
    Platform::Clock::Get().After(kStartDelay, [text = *text, path] {
        int count = 0;
        MMacro* macro = nullptr;
        MMacroDomain::FindRegisteredMacro(text, count, macro);
        if (macro && MMacroDomain::Get())
            MMacroDomain::Get()->DoActionListByMacroName(
                macro->GetUID(), QStringLiteral("Trigger File"),
                QVFormat(qvr::localized(QStringLiteral("TriggerByTriggerFile")), text), path);
    });
    return true;
}

void QVEngineURLScheme::handleOpenFile(const QVariantMap& arguments, const QVBusReply& reply)
{
    const std::optional<QString> path = PlistString(arguments.value(kBusDirectKey));
    reply.Return(path && openFile(LocalPath(*path)));
}
