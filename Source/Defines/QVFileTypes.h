// Whether a file is an image or an AppleScript, decided by its name extension. Files are typed
// by an extension table of our own (no content sniffing): this platform has no system-wide
// type tree to ask, and a table gives the same answer on every machine.
#pragma once

#include <QString>

class QVFileTypes
{
public:
    // Shown as an image when a clipboard holds the file.
    static bool ShouldShowImage(const QString& path);
    // A plug-in's script file run as AppleScript. Files here carry no type and creator codes,
    // so only the extension decides.
    static bool IsAppleScriptFilename(const QString& path);

    // Stand-in: the file-type tests of dropped files, by extension only, until the editor's
    // field helpers type files. Each accepts what its open panel would.
    static bool ShouldShowAppleScriptFilename(const QString& path);
    static bool ShouldShowWorkflowFilename(const QString& path);
    static bool ShouldShowApplication(const QString& path);
    static bool ShouldShowSwiftScriptFilename(const QString& path);
    static bool ShouldShowJavaScriptFilename(const QString& path);
    static bool ShouldShowShellScriptFilename(const QString& path);

    // Whether `extension` (any letter case) names a type that conforms to `type`
    // ("public.image", "com.apple.applescript.text" or "com.apple.applescript.script").
    static bool ExtensionConformsTo(const QString& extension, const char* type);
};
