// A temporary home whose macro file is the shared generator's 10,000 macros (binary), for
// benchmarks that start the engine program on it; removed at exit. The generator is the one
// CMake found (Benchmarks/CMakeLists.txt), or the one QV_MAKE_MACRO_FILE names when the program
// runs.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "Defines/QVPreferences.h"
#include "XCAF/XPropertyList.h"
#include "QVBuiltPaths.h"

// The shared macro-file generator; empty when there is none (configure with
// -DQV_MAKE_MACRO_FILE=… or set QV_MAKE_MACRO_FILE). A benchmark missing from the generator's list
// in Benchmarks/CMakeLists.txt does not compile: QV_MAKE_MACRO_FILE_PATH is not declared.
inline QString QVMacroFileGeneratorPath()
{
    const QString named = qEnvironmentVariable("QV_MAKE_MACRO_FILE");
    return named.isEmpty() ? QString::fromUtf8(QV_MAKE_MACRO_FILE_PATH) : named;
}

class GeneratedHome
{
public:
    // `debug`: the engine's Debug preference (log categories to write), none when empty.
    explicit GeneratedHome(const QString& debug = QString())
    {
        const QString data = mRoot.filePath(QStringLiteral("data/Quavrel"));
        QDir().mkpath(data);
        QDir().mkpath(mRoot.filePath(QStringLiteral("home")));
        const int status = QProcess::execute(QStringLiteral("python3"), {QVMacroFileGeneratorPath(), MacroFilePath(), QStringLiteral("--macros"),
                                                                         QStringLiteral("10000")});
        mReady = status == 0;
        if (!debug.isEmpty())
        {
            const QString preferences = mRoot.filePath(QStringLiteral("config/com.tollmere.quavrel"));
            QDir().mkpath(preferences);
            mReady = mReady && PlistWriteFile(QVariantMap{{QStringLiteral("Debug"), debug}},
                                              preferences + QLatin1Char('/') +
                                                  QString::fromLatin1(QVPreferences::kEngineDomain) +
                                                  QStringLiteral(".plist"));
        }
    }
    bool Ready() const { return mReady && mRoot.isValid(); }

    QString MacroFilePath() const { return mRoot.filePath(QStringLiteral("data/Quavrel/Quavrel Macros.plist")); }
    QString LogFilePath() const { return mRoot.filePath(QStringLiteral("state/Quavrel/Engine.log")); }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"home", "config", "data", "state", "cache"})
        {
            const QString path = mRoot.filePath(QString::fromLatin1(name));
            const QString variable = qstrcmp(name, "home") == 0
                                         ? QStringLiteral("HOME")
                                         : QStringLiteral("XDG_%1_HOME").arg(QString::fromLatin1(name).toUpper());
            environment.insert(variable, path);
        }
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        return environment;
    }

private:
    QTemporaryDir mRoot;
    bool mReady = false;
};
