// One Tk interpreter (wish) on the private X server, standing in for the programs that set no
// _NET_WM_PID on their windows and that one interpreter runs several of: each of its top-level
// windows gets a WM_CLASS class and a title of the test's choice.
#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include "OutsidePrograms.h"
#include "TestSupport.h"

class X11WishProgram
{
public:
    struct Window
    {
        QString wmClass;
        QString title;
        QString geometry; // "WxH+X+Y"
    };

    explicit X11WishProgram(const QString& display)
    {
        mProgram = QStandardPaths::findExecutable(TestSupport::OutsideProgram("wish"));
        if (mProgram.isEmpty())
            return;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        mProcess.setProcessEnvironment(environment);
        mProcess.start(mProgram, {});
        if (mProcess.waitForStarted())
            Run(QStringLiteral("wm withdraw ."));
    }
    ~X11WishProgram()
    {
        if (mProcess.state() == QProcess::NotRunning)
            return;
        mProcess.closeWriteChannel();
        mProcess.kill();
        mProcess.waitForFinished();
    }

    // Why it cannot run; empty when it runs.
    QString Problem() const
    {
        if (mProgram.isEmpty())
            return QStringLiteral("wish is not installed (scripts/setup.sh installs tk)");
        return mProcess.state() == QProcess::Running ? QString() : QStringLiteral("wish did not start");
    }
    qint64 ProcessIdentifier() const { return mProcess.processId(); }
    QProcess& Process() { return mProcess; }

    // Shows a new top-level window and waits until the server has it.
    bool Show(const Window& window)
    {
        const QString path = QStringLiteral(".w%1").arg(++mWindows);
        return Run(QStringLiteral("toplevel %1 -class %2; wm title %1 {%3}; wm geometry %1 %4")
                       .arg(path, window.wmClass, window.title, window.geometry));
    }

    // Destroys the `n`th window shown (1 the first).
    bool Destroy(int n) { return Run(QStringLiteral("destroy .w%1").arg(n)); }

    // Shows a new top-level window holding one text entry with the keyboard focus, as a form
    // field the user has clicked into; Tk turns the keys it gets into text with the keymap as
    // Xlib keeps it. Every change of the entry's text is reported, so EntryText needs no question
    // to wish.
    bool ShowEntry(const Window& window)
    {
        const int n = ++mWindows;
        const QString path = QStringLiteral(".w%1").arg(n);
        const QString variable = QStringLiteral("::entry%1").arg(n);
        return Run(QStringLiteral("fconfigure stdout -encoding utf-8; "
                                  "toplevel %1 -class %2; wm title %1 {%3}; wm geometry %1 %4; "
                                  "entry %1.e -textvariable %5; pack %1.e -fill both -expand 1; "
                                  "trace add variable %5 write "
                                  "{apply {{args} {puts \"entry%6:[set %5]\"; flush stdout}}}; "
                                  "tkwait visibility %1.e; focus -force %1.e")
                       .arg(path, window.wmClass, window.title, window.geometry, variable)
                       .arg(n));
    }
    // The text of the entry of the `n`th window as last reported.
    QString EntryText(int n)
    {
        mOutput += mProcess.readAllStandardOutput();
        const QByteArray prefix = "entry" + QByteArray::number(n) + ':';
        // The piece after the last line break is a line still being written.
        QList<QByteArray> lines = mOutput.split('\n');
        lines.removeLast();
        QString text;
        for (const QByteArray& line : std::as_const(lines))
            if (line.startsWith(prefix))
                text = QString::fromUtf8(line.mid(prefix.size()));
        return text;
    }

private:
    // Runs `script`, then has wish answer, so that what it did has reached the server.
    bool Run(const QString& script)
    {
        const QByteArray marker = "done-" + QByteArray::number(++mRuns);
        mProcess.write((script + QStringLiteral("\nupdate; puts %1; flush stdout\n").arg(QLatin1String(marker))).toUtf8());
        return TestSupport::RunMainLoopUntil(
            [&]
            {
                mOutput += mProcess.readAllStandardOutput();
                return mOutput.contains(marker) || mProcess.state() != QProcess::Running;
            },
            10) &&
               mOutput.contains(marker);
    }

    QString mProgram;
    QProcess mProcess;
    QByteArray mOutput;
    int mRuns = 0;
    int mWindows = 0;
};
