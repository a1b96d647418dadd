// Where the engine and the editor are installed. Both programs are installed side by side in
// one folder (quavrel-engine and quavrel-editor), as a package or a build folder lays them
// out; the editor found beside the running engine is the one it belongs to.
#pragma once

#include <QString>
#include <QUrl>

class ApplicationURLs
{
public:
    // The engine's program file: in the engine the running program, in the editor the engine
    // beside it (which need not exist).
    static QString GetEngineBundlePath();
    // Puts the editor's engine somewhere else; empty restores the rule (tests).
    static void SetEditorsEnginePathForTesting(const QString& path);
    // The editor installed beside the engine; empty (and a caller error) when the engine is not
    // named quavrel-engine or no editor program lies beside it.
    static QString GetEditorBundlePath();
    static QUrl GetEditorBundleURL();
    // Starts the editor, detached, with the engine's environment; without an editor a caller
    // error and nothing starts.
    static void LaunchEditor();

    // The rule of GetEditorBundlePath for any engine program path (tests).
    static QString EditorBundlePathForEngine(const QString& enginePath);
};
