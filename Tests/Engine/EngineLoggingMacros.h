// Engine tests whose macros log their names with the trigger's value: the macros, a macro file
// holding them in a group of their own, and an engine on the simulated desktop whose log lines
// are counted from its start.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "EngineMacroFile.h"
#include "LogTestSupport.h"
#include "StartEngine.h"
#include "TestSupport.h"

namespace TestSupport
{
// A macro with one trigger that logs "<name> [<trigger value>]".
inline QVariantMap LoggingMacro(const QString& name, const QString& uid, const QVariantMap& trigger)
{
    return {{QStringLiteral("Name"), name},
            {QStringLiteral("UID"), uid},
            {QStringLiteral("Triggers"), QVariantList{trigger}},
            {QStringLiteral("Actions"),
             QVariantList{QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Log")},
                                      {QStringLiteral("Text"), name + QStringLiteral(" [%TriggerValue%]")}}}}};
}

// The engine fixture's file saved as `saveUUID`, with `macros` in one more group.
inline QVariant MacroFileWithGroup(const QString& saveUUID, const QString& group, const QString& groupUID,
                                   const QVariantList& macros)
{
    QVariantMap root = EngineMacroFileRoot(saveUUID).toMap();
    QVariantList groups = root.value(QStringLiteral("MacroGroups")).toList();
    groups.append(QVariantMap{{QStringLiteral("Name"), group},
                              {QStringLiteral("UID"), groupUID},
                              {QStringLiteral("Macros"), macros}});
    root.insert(QStringLiteral("MacroGroups"), groups);
    return root;
}

inline int LoggedCount(const QStringList& lines, const QString& line)
{
    return int(lines.count(QStringLiteral("Log: ") + line));
}

// The engine on the simulated desktop, terminated when the test ends.
struct SimulatedEngine
{
    QProcess process;
    qsizetype before = LogLines().size();
    ~SimulatedEngine()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(10000))
            process.kill();
    }
    bool Start(const QProcessEnvironment& environment)
    {
        process.setProcessEnvironment(environment);
        process.start(EngineProgram(), {QStringLiteral("--desktop=simulated")});
        return process.waitForStarted(10000) &&
               RunMainLoopUntil(
                   [&] {
                       return process.state() != QProcess::Running ||
                              LogLines().mid(before).contains(
                                  QStringLiteral("Quavrel Engine started (pid %1)").arg(process.processId()));
                   },
                   30) &&
               process.state() == QProcess::Running;
    }
    bool WaitLogged(const QString& line, int count = 1)
    {
        return RunMainLoopUntil([&] { return LoggedCount(LogLines().mid(before), line) >= count; }, 15);
    }
};
} // namespace TestSupport
