#include "Defines/QVFileTypes.h"

#include <unistd.h>

#include <cstring>
#include <initializer_list>
#include <mutex>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>

#include "Utility/Files/QVPathExtension.h"

namespace
{
struct ExtensionType
{
    const char* extension;
    const char* type;
};

// Lower-case extensions and the most general type that the checks here ask about.
constexpr ExtensionType kExtensionTypes[] = {
    {"png", "public.image"},  {"tiff", "public.image"},  {"tif", "public.image"},  {"jpeg", "public.image"},
    {"jpg", "public.image"},  {"jpe", "public.image"},   {"gif", "public.image"},  {"bmp", "public.image"},
    {"ico", "public.image"},  {"icns", "public.image"},  {"heic", "public.image"}, {"heif", "public.image"},
    {"webp", "public.image"}, {"avif", "public.image"},  {"psd", "public.image"},  {"tga", "public.image"},
    {"pict", "public.image"}, {"pct", "public.image"},   {"jp2", "public.image"},  {"j2k", "public.image"},
    {"exr", "public.image"},  {"hdr", "public.image"},   {"pbm", "public.image"},  {"pgm", "public.image"},
    {"ppm", "public.image"},  {"pnm", "public.image"},   {"xbm", "public.image"},  {"xpm", "public.image"},
    {"svg", "public.image"},  {"sgi", "public.image"},   {"dng", "public.image"},  {"cr2", "public.image"},
    {"nef", "public.image"},  {"arw", "public.image"},   {"orf", "public.image"},  {"raf", "public.image"},
    {"applescript", "com.apple.applescript.text"},       {"scpt", "com.apple.applescript.script"},
    {"scptd", "com.apple.applescript.script"},
};

bool HasType(const QString& path, const char* type)
{
    return QVFileTypes::ExtensionConformsTo(QFileInfo(path).suffix(), type);
}
} // namespace

bool QVFileTypes::ExtensionConformsTo(const QString& extension, const char* type)
{
    if (extension.isEmpty() || extension.size() > 16)
        return false;
    const QByteArray lower = extension.toLower().toLatin1();
    for (const ExtensionType& entry : kExtensionTypes)
        if (lower == entry.extension && std::strcmp(entry.type, type) == 0)
            return true;
    return false;
}

bool QVFileTypes::ShouldShowImage(const QString& path)
{
    if (path.isEmpty())
        return false;
    // The file's own type, where the file exists to be typed.
    if (QFileInfo::exists(path) && HasType(path, "public.image"))
        return true;
    static const char* const kAlways[] = {"png", "tiff", "tif", "jpeg", "jpg"};
    const QString lower = QFileInfo(path).suffix().toLower();
    for (const char* extension : kAlways)
        if (lower == QLatin1String(extension))
            return true;
    return HasType(path, "public.image");
}

bool QVFileTypes::IsAppleScriptFilename(const QString& path)
{
    if (path.isEmpty())
        return false;
    if (QFileInfo::exists(path) &&
        (HasType(path, "com.apple.applescript.text") || HasType(path, "com.apple.applescript.script")))
        return true;
    const QString extension = QFileInfo(path).suffix();
    if (extension == QLatin1String("scpt") || extension == QLatin1String("scptd") ||
        extension == QLatin1String("applescript"))
        return true;
    return HasType(path, "com.apple.applescript.text") || HasType(path, "com.apple.applescript.script");
}

namespace
{
// The type identifiers that panels and parameters may name, as the MIME types this system files
// them under. A type ending in "/*" takes every type of that family.
struct FileTypeIdentifier
{
    const char* identifier;
    const char* mimeType;
};
constexpr FileTypeIdentifier kFileTypeIdentifiers[] = {
    {"public.image", "image/*"},
    {"public.jpeg", "image/jpeg"},
    {"public.png", "image/png"},
    {"public.tiff", "image/tiff"},
    {"com.compuserve.gif", "image/gif"},
    {"com.microsoft.bmp", "image/bmp"},
    {"public.heic", "image/heic"},
    {"public.svg-image", "image/svg+xml"},
    {"public.text", "text/plain"},
    {"public.plain-text", "text/plain"},
    {"public.utf8-plain-text", "text/plain"},
    {"public.html", "text/html"},
    {"public.xml", "application/xml"},
    {"public.json", "application/json"},
    {"public.comma-separated-values-text", "text/csv"},
    {"public.rtf", "text/rtf"},
    {"net.daringfireball.markdown", "text/markdown"},
    {"public.shell-script", "application/x-shellscript"},
    {"public.python-script", "text/x-python"},
    {"public.swift-source", "text/x-swift"},
    {"com.netscape.javascript-source", "application/javascript"},
    // A desktop entry is what starts an application here.
    {"com.apple.application-bundle", "application/x-desktop"},
    {"public.movie", "video/*"},
    {"public.video", "video/*"},
    {"public.mpeg-4", "video/mp4"},
    {"com.apple.quicktime-movie", "video/quicktime"},
    {"public.audio", "audio/*"},
    {"public.mp3", "audio/mpeg"},
    {"com.microsoft.waveform-audio", "audio/x-wav"},
    {"public.aiff-audio", "audio/x-aiff"},
    {"com.adobe.pdf", "application/pdf"},
    {"public.zip-archive", "application/zip"},
    {"org.gnu.gnu-zip-archive", "application/gzip"},
};

const QMimeDatabase& MimeDatabase()
{
    static const QMimeDatabase database;
    return database;
}

// Exactly as written: "Sh" is not "sh".
bool ExtensionIsOneOf(const QString& extension, std::initializer_list<const char*> extensions)
{
    if (extension.isEmpty())
        return false;
    for (const char* candidate : extensions)
        if (extension == QLatin1String(candidate))
            return true;
    return false;
}

QString ExtensionOf(const QString& path)
{
    return QFileInfo(path).suffix();
}

bool ExecutableByUser(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), X_OK) == 0;
}

constexpr std::initializer_list<const char*> kScriptExtensions = {"pl", "sh", "tcl", "tk", "py", "rb", "ruby"};

// A file answers `file`, a package never, anything else (a folder, to open) always; no path never.
template <typename FileTest>
bool ShowsFileByKind(const QString& path, FileTest file)
{
    if (path.isEmpty())
        return false;
    switch (qvr::fileKind(path))
    {
    case kQVFileKindFile:
        return file();
    case kQVFileKindPackage:
        return false;
    default:
        return true;
    }
}

} // namespace

std::optional<QString> QVFileTypes::MimeTypeForIdentifier(const QString& identifier)
{
    for (const FileTypeIdentifier& entry : kFileTypeIdentifiers)
        if (identifier == QLatin1String(entry.identifier))
            return QString::fromLatin1(entry.mimeType);
    return std::nullopt;
}

bool QVFileTypes::MimeTypeConformsTo(const QMimeType& type, const QString& wanted)
{
    if (!wanted.endsWith(QLatin1String("/*")))
        return type.inherits(wanted);
    const QString family = wanted.chopped(1);
    if (type.name().startsWith(family))
        return true;
    for (const QString& ancestor : type.allAncestors())
        if (ancestor.startsWith(family))
            return true;
    return false;
}

bool QVFileTypes::ExtensionIsValidForType(const QString& extension, const QString& identifier)
{
    if (extension.isEmpty() || extension.size() > 64)
        return false;
    const std::optional<QString> wanted = MimeTypeForIdentifier(identifier);
    if (!wanted)
        return false;
    // Panels ask for every file of a folder, mostly with a handful of extensions.
    static std::mutex mutex;
    static QHash<QString, bool> known;
    const QString key = identifier + QLatin1Char('\n') + extension;
    {
        const std::lock_guard lock(mutex);
        if (const auto found = known.constFind(key); found != known.constEnd())
            return *found;
    }
    bool valid = false;
    for (const QMimeType& type : MimeDatabase().mimeTypesForFileName(QStringLiteral("x.") + extension))
        if ((valid = MimeTypeConformsTo(type, *wanted)))
            break;
    const std::lock_guard lock(mutex);
    if (known.size() > 4096)
        known.clear();
    known.insert(key, valid);
    return valid;
}

bool QVFileTypes::ShouldShowFolder(const QString& path)
{
    return !path.isEmpty() && qvr::fileKind(path) == kQVFileKindFolder;
}

bool QVFileTypes::ShouldShowFileOrPackage(const QString& path)
{
    if (path.isEmpty())
        return false;
    const int kind = qvr::fileKind(path);
    return kind == kQVFileKindFile || kind == kQVFileKindPackage;
}

bool QVFileTypes::ShouldShowAppleScriptFilename(const QString& path)
{
    if (path.isEmpty())
        return false;
    switch (qvr::fileKind(path))
    {
    case kQVFileKindFile:
    case kQVFileKindPackage:
        return IsAppleScriptFilename(path);
    default:
        return true;
    }
}

bool QVFileTypes::ShouldShowShellScriptFilename(const QString& path)
{
    return ShowsFileByKind(
        path,
        [&]
        {
            if (!ExecutableByUser(path))
                return false;
            const QString extension = ExtensionOf(path);
            if (ExtensionIsValidForType(extension, QStringLiteral("public.shell-script")) ||
                ExtensionIsOneOf(extension, kScriptExtensions))
                return true;
            // With no type code to read, what the file holds says whether it is a script.
            return extension.isEmpty() && MimeDatabase()
                                              .mimeTypeForFile(path, QMimeDatabase::MatchContent)
                                              .inherits(QStringLiteral("application/x-shellscript"));
        });
}

bool QVFileTypes::ShouldShowSwiftScriptFilename(const QString& path)
{
    return ShowsFileByKind(path,
                           [&]
                           {
                               const QString extension = ExtensionOf(path);
                               return ExtensionIsValidForType(extension,
                                                              QStringLiteral("public.swift-source")) ||
                                      ExtensionIsOneOf(extension, {"swift"});
                           });
}

bool QVFileTypes::ShouldShowJavaScriptFilename(const QString& path)
{
    return ShowsFileByKind(path,
                           [&]
                           {
                               const QString extension = ExtensionOf(path);
                               return ExtensionIsValidForType(
                                          extension, QStringLiteral("com.netscape.javascript-source")) ||
                                      ExtensionIsOneOf(extension, {"js", "javascript", "jscript"}) ||
                                      IsAppleScriptFilename(path);
                           });
}

bool QVFileTypes::ShouldShowTextFilename(const QString& path)
{
    return ShowsFileByKind(path,
                           [&]
                           {
                               const QString extension = ExtensionOf(path);
                               return ExtensionIsValidForType(extension, QStringLiteral("public.text")) ||
                                      ExtensionIsOneOf(extension, kScriptExtensions) ||
                                      ExtensionIsOneOf(extension, {"txt", "text", "js", "javascript",
                                                                   "jscript", "swift", "htm", "html"});
                           });
}

bool QVFileTypes::ShouldShowHTMLFilename(const QString& path)
{
    return ShowsFileByKind(path,
                           [&]
                           {
                               const QString extension = ExtensionOf(path);
                               return ExtensionIsValidForType(extension, QStringLiteral("public.text")) ||
                                      ExtensionIsValidForType(extension, QStringLiteral("public.html")) ||
                                      ExtensionIsOneOf(extension, {"html", "htm"});
                           });
}

bool QVFileTypes::ShouldShowTextFactoryFilename(const QString& path)
{
    return !path.isEmpty() && ExtensionIsOneOf(ExtensionOf(path), {"textfactory"});
}

bool QVFileTypes::ShouldShowWorkflowFilename(const QString& path)
{
    return !path.isEmpty() && qvr::fileKind(path) == kQVFileKindPackage &&
           ExtensionIsOneOf(ExtensionOf(path), {"workflow", "wflow"});
}

bool QVFileTypes::ShouldShowApplication(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString extension = ExtensionOf(path);
    return ExtensionIsValidForType(extension, QStringLiteral("com.apple.application-bundle")) ||
           ExtensionIsOneOf(extension, {"app"});
}
