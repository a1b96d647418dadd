#include "Defines/QVFileTypes.h"

#include <cstring>
#include <initializer_list>

#include <QFileInfo>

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
bool HasOneOf(const QString& path, std::initializer_list<const char*> extensions)
{
    const QString lower = QFileInfo(path).suffix().toLower();
    if (lower.isEmpty())
        return false;
    for (const char* extension : extensions)
        if (lower == QLatin1String(extension))
            return true;
    return false;
}
} // namespace

bool QVFileTypes::ShouldShowAppleScriptFilename(const QString& path)
{
    return IsAppleScriptFilename(path);
}

bool QVFileTypes::ShouldShowWorkflowFilename(const QString& path)
{
    return HasOneOf(path, {"workflow"});
}

bool QVFileTypes::ShouldShowApplication(const QString& path)
{
    // Desktop entries are this platform's applications.
    return HasOneOf(path, {"app", "desktop"});
}

bool QVFileTypes::ShouldShowSwiftScriptFilename(const QString& path)
{
    return HasOneOf(path, {"swift"});
}

bool QVFileTypes::ShouldShowJavaScriptFilename(const QString& path)
{
    return HasOneOf(path, {"js", "jxa"});
}

bool QVFileTypes::ShouldShowShellScriptFilename(const QString& path)
{
    return HasOneOf(path, {"sh", "bash", "zsh", "command", "tool"});
}
