#include "MFramework/ApplicationURLs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "Platform/EngineEnvironment.h"
#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kEngineProgramName = QStringLiteral("quavrel-engine");
const QString kEditorProgramName = QStringLiteral("quavrel-editor");
QString gEditorsEnginePathForTesting;
} // namespace

QString ApplicationURLs::GetEngineBundlePath()
{
    if (Platform::GetProcessRole() != Platform::ProcessRole::Editor)
        return QCoreApplication::applicationFilePath();
    if (!gEditorsEnginePathForTesting.isEmpty())
        return gEditorsEnginePathForTesting;
    return QFileInfo(QCoreApplication::applicationFilePath()).dir().filePath(kEngineProgramName);
}

void ApplicationURLs::SetEditorsEnginePathForTesting(const QString& path)
{
    gEditorsEnginePathForTesting = path;
}

QString ApplicationURLs::EditorBundlePathForEngine(const QString& enginePath)
{
    const QFileInfo engine(enginePath);
    if (engine.fileName() != kEngineProgramName)
    {
        QVAssertFailed("engine program name is quavrel-engine");
        return QString();
    }
    const QFileInfo editor(engine.dir().filePath(kEditorProgramName));
    if (!editor.isFile() || !editor.isExecutable())
    {
        QVAssertFailed("editor program beside the engine");
        return QString();
    }
    return editor.absoluteFilePath();
}

QString ApplicationURLs::GetEditorBundlePath()
{
    return EditorBundlePathForEngine(GetEngineBundlePath());
}

QUrl ApplicationURLs::GetEditorBundleURL()
{
    const QString path = GetEditorBundlePath();
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

void ApplicationURLs::LaunchEditor()
{
    const QUrl url = GetEditorBundleURL();
    if (url.isEmpty())
    {
        QVAssertFailed("url");
        return;
    }
    QProcess editor;
    editor.setProgram(url.toLocalFile());
    editor.setProcessEnvironment(Platform::EngineEnvironment::ProcessEnvironment());
    editor.setStandardOutputFile(QProcess::nullDevice());
    editor.setStandardErrorFile(QProcess::nullDevice());
    if (!editor.startDetached())
        QVLog("always", "LaunchEditor %@: %@", url.toLocalFile(), editor.errorString());
}
