// A desktop entry of the test's own, made the default application for some MIME types and URL
// schemes through mimeapps.list under the test's XDG folders, whose program records the
// arguments of each run, one a line. Opening through the desktop then reaches it.
#pragma once

#include <initializer_list>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "Platform/Folders.h"
#include "TestSupport.h"

namespace DesktopEntryRecorder
{
inline QString Recorded()
{
    return QDir::homePath() + QStringLiteral("/recorded");
}

inline QString EntryPath()
{
    return Platform::DataHomeFolder() + QStringLiteral("/applications/quavrel-recorder.desktop");
}

// The recorder program, its desktop entry and the defaults that choose it.
inline void InstallRecorder(std::initializer_list<const char*> types)
{
    const QString program = QDir::homePath() + QStringLiteral("/recorder.sh");
    ASSERT_TRUE(TestSupport::WriteFile(
        program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$HOME/recorded.part\"\n"
                 "mv \"$HOME/recorded.part\" \"$HOME/recorded\"\n"));
    chmod(QFile::encodeName(program).constData(), 0755);
    QDir().mkpath(Platform::DataHomeFolder() + QStringLiteral("/applications"));
    QString mimeTypes;
    QString defaults = QStringLiteral("[Default Applications]\n");
    for (const char* type : types)
    {
        mimeTypes += QLatin1String(type) + u';';
        defaults += QLatin1String(type) + QStringLiteral("=quavrel-recorder.desktop\n");
    }
    ASSERT_TRUE(TestSupport::WriteFile(EntryPath(),
                                       ("[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + program +
                                        " %U\nMimeType=" + mimeTypes + "\n")
                                           .toUtf8()));
    ASSERT_TRUE(TestSupport::WriteFile(Platform::ConfigHomeFolder() + QStringLiteral("/mimeapps.list"),
                                       defaults.toUtf8()));
    QFile::remove(Recorded());
}

// The arguments of the next run of the recorder. The opener (gio) and the recorder both start
// cold, which on a starved two-core machine takes far longer than the bound suggests: it only
// stops a hang.
inline QStringList NextRecording()
{
    if (!TestSupport::RunMainLoopUntil([] { return QFile::exists(Recorded()); }, 60))
        return {QStringLiteral("(nothing recorded)")};
    QFile file(Recorded());
    file.open(QIODevice::ReadOnly);
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    file.close();
    QFile::remove(Recorded());
    return lines;
}
} // namespace DesktopEntryRecorder
