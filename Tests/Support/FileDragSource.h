// A drag source of another toolkit's process (the Qt program qv-file-drag-source or the GTK
// script beside it) that drags files, or a file's bytes as data of one MIME type, when pressed
// on from outside. Only test programs whose build gives them QV_FILE_DRAG_SOURCE and
// QV_GTK_FILE_DRAG_SOURCE (qv_built_paths) include it.
#pragma once

#include <optional>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include "AccessibleTestApplication.h"
#include "OutsidePrograms.h"
#include "QVBuiltPaths.h"
#include "TestSupport.h"

namespace TestSupport
{
// The drag source of one toolkit, ended when the object goes; its lines collected as they come.
class FileDragSource
{
public:
    // `mimeType`: drag the file's bytes as data of that type instead of the file itself.
    FileDragSource(const QString& display, TestSupport::AccessibleToolkit toolkit, const QString& file,
                   const QString& mimeType = QString())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("x11"));
        environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        // The source is only dragged from, never read by a screen reader.
        environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        mProcess.setProcessEnvironment(environment);
        mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&mProcess, &QProcess::readyReadStandardOutput,
                         [this] { mOutput += QString::fromUtf8(mProcess.readAllStandardOutput()); });
        if (toolkit == TestSupport::AccessibleToolkit::Gtk && mimeType.isEmpty())
            mProcess.start(TestSupport::OutsideProgram("/usr/bin/python3"),
                           {QString::fromUtf8(QV_GTK_FILE_DRAG_SOURCE), file});
        else if (toolkit == TestSupport::AccessibleToolkit::Gtk)
            mProcess.start(TestSupport::OutsideProgram("/usr/bin/python3"),
                           {QString::fromUtf8(QV_GTK_FILE_DRAG_SOURCE), QStringLiteral("--mime=") + mimeType, file});
        else if (mimeType.isEmpty())
            mProcess.start(QString::fromUtf8(QV_FILE_DRAG_SOURCE), {file});
        else
            mProcess.start(QString::fromUtf8(QV_FILE_DRAG_SOURCE), {QStringLiteral("--mime=") + mimeType, file});
    }
    ~FileDragSource()
    {
        if (mProcess.state() == QProcess::NotRunning)
            return;
        mProcess.terminate();
        if (!mProcess.waitForFinished(5000))
        {
            mProcess.kill();
            mProcess.waitForFinished(5000);
        }
    }

    // The first line that starts with `prefix`, once it has come.
    std::optional<QString> WaitForLine(const QString& prefix, double seconds = 20)
    {
        std::optional<QString> found;
        TestSupport::RunMainLoopUntil(
            [&]
            {
                for (const QString& line : mOutput.split(u'\n', Qt::SkipEmptyParts))
                    if (line.startsWith(prefix) && mOutput.contains(line + u'\n'))
                        return (found = line).has_value();
                return mProcess.state() == QProcess::NotRunning;
            },
            seconds);
        return found;
    }
    QString Output() const { return mOutput; }

private:
    QProcess mProcess;
    QString mOutput;
};

} // namespace TestSupport
