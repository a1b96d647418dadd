// The field sampler as the real runs start it: as a user's session starts a program (no Qt
// platform named, the private display given), with its standard output read line by line.
#pragma once

#include <optional>

#include <QPoint>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include "AccessibleTestApplication.h"
#include "FileDragSource.h"
#include "MFramework/XAXUIElement.h"
#include "OutsidePrograms.h"
#include "RealRunSupport.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "QVBuiltPaths.h"

namespace FieldsTest
{
// The sampler, ended when the object goes.
class Sampler
{
public:
    ~Sampler()
    {
        if (mProcess.state() == QProcess::NotRunning)
            return;
        mProcess.terminate();
        if (!mProcess.waitForFinished(10000))
            mProcess.kill();
    }

    // `arguments` after the desktop choice; `ready` is the line that says it is up.
    ::testing::AssertionResult Start(const QString& display, const QStringList& arguments = {},
                                     const QString& ready = QStringLiteral("sampler ready"))
    {
        QProcessEnvironment environment = TestSupport::EngineStartEnvironment();
        // As a user's session: no Qt platform named, the display given.
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.insert(QStringLiteral("DISPLAY"), display);
        mProcess.setProcessEnvironment(environment);
        mProcess.setProcessChannelMode(QProcess::SeparateChannels);
        mProcess.setReadChannel(QProcess::StandardOutput);
        QObject::connect(&mProcess, &QProcess::readyReadStandardOutput,
                         [this] { mOutput += QString::fromUtf8(mProcess.readAllStandardOutput()); });
        mProcess.start(QString::fromUtf8(QV_FIELDS_SAMPLER),
                       QStringList{QStringLiteral("--desktop=x11")} + arguments);
        if (!mProcess.waitForStarted(10000))
            return ::testing::AssertionFailure() << "the sampler did not start";
        return WaitForLine(ready, 40);
    }

    ::testing::AssertionResult WaitForLine(const QString& line, double seconds = 20)
    {
        if (TestSupport::RunMainLoopUntil(
                [&] { return Lines().contains(line) || mProcess.state() != QProcess::Running; }, seconds) &&
            Lines().contains(line))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "no line \"" << line.toStdString() << "\" in:\n"
               << mOutput.toStdString() << QString::fromUtf8(mProcess.readAllStandardError()).toStdString();
    }

    QStringList Lines() const { return mOutput.split(u'\n', Qt::SkipEmptyParts); }
    qint64 ProcessIdentifier() const { return mProcess.processId(); }

private:
    QProcess mProcess;
    QString mOutput;
};

// Waits for the sampler's element titled `title`.
inline std::optional<XAXUIElement> FindTitled(qint64 pid, const QString& title, double seconds = 20)
{
    std::optional<XAXUIElement> found;
    TestSupport::RunMainLoopUntil(
        [&] { return (found = TestSupport::ElementTitled(pid, title)).has_value(); }, seconds);
    return found;
}

inline int RunXdotool(const QString& display, const QStringList& arguments)
{
    return TestSupport::RunOnDisplay(display, TestSupport::OutsideProgram("xdotool"), arguments).exitCode;
}
using TestSupport::FileDragSource;

// The middle of an element on the screen.
inline std::optional<QPoint> MiddleOf(const XAXUIElement& element)
{
    QPointF position;
    QSizeF size;
    if (!element.GetPosition(position) || !element.GetSize(size))
        return std::nullopt;
    return QPoint(int(position.x() + size.width() / 2), int(position.y() + size.height() / 2));
}

inline int MovePointer(const QString& display, const QPoint& to)
{
    return RunXdotool(display, {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(to.x()),
                                QString::number(to.y())});
}

} // namespace FieldsTest
