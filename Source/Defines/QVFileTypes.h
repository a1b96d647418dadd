// Which files an open panel offers and what a dropped file is, decided by its kind, its name and,
// where a type is asked for, the MIME types of shared-mime-info: a type identifier stands for
// the MIME type this system files it under, and an extension is valid for it when a type that
// `*.extension` is filed under is that type or inherits from it. Extension lists compare exactly
// as written (letter case counts). Files here carry no classic type and creator codes, so every
// test that needs them is false.
#pragma once

#include <optional>

#include <QString>

class QMimeType;

class QVFileTypes
{
public:
    // Shown as an image when a clipboard holds the file.
    static bool ShouldShowImage(const QString& path);
    // A script file run as AppleScript, by its extension.
    static bool IsAppleScriptFilename(const QString& path);

    // The open-panel filters: whether the file at `path` may be shown and chosen. Missing files
    // and folders pass those filters through which the user moves to a file.
    static bool ShouldShowFolder(const QString& path);
    static bool ShouldShowFileOrPackage(const QString& path);
    static bool ShouldShowAppleScriptFilename(const QString& path);
    // An executable file with a shell-script extension or, without an extension, whose content
    // is a shell script.
    static bool ShouldShowShellScriptFilename(const QString& path);
    static bool ShouldShowSwiftScriptFilename(const QString& path);
    static bool ShouldShowJavaScriptFilename(const QString& path);
    static bool ShouldShowTextFilename(const QString& path);
    static bool ShouldShowHTMLFilename(const QString& path);
    // By name alone, whatever is at the path.
    static bool ShouldShowTextFactoryFilename(const QString& path);
    static bool ShouldShowWorkflowFilename(const QString& path);
    // Desktop entries and "*.app" folders, by name alone.
    static bool ShouldShowApplication(const QString& path);

    // The MIME type a type identifier stands for here ("image/*" for every image type);
    // nullopt for an identifier the table does not know.
    static std::optional<QString> MimeTypeForIdentifier(const QString& identifier);
    // Whether `type` is `wanted`, an alias of it or a descendant ("family/*": any of the family).
    static bool MimeTypeConformsTo(const QMimeType& type, const QString& wanted);
    // Whether `extension` is valid for the type identifier `identifier`.
    static bool ExtensionIsValidForType(const QString& extension, const QString& identifier);
    // Whether `extension` (any letter case) names a type that conforms to `type`
    // ("public.image", "com.apple.applescript.text" or "com.apple.applescript.script").
    static bool ExtensionConformsTo(const QString& extension, const char* type);
};
