// Whether another process has ended, asked by process identifier; and children started without
// being waited for.
//
// Signal 0 alone cannot tell: it still reaches a zombie, a process that has ended and only waits
// for its parent to collect its exit status, which a busy or careless parent may not do for a
// long time. So the kernel's own word on the process's state (/proc/<pid>/stat) decides where it
// is there to read.
#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace Platform
{

// Whose processes count for ProcessIsAlive.
enum class ProcessOwner
{
    // Any user's: a process that refuses our signals exists all the same.
    AnyUser,
    // Only one that takes this user's signals: for records of our own processes, whose identifier
    // another user's process may have taken since.
    ThisUser,
};

// True while the process exists and has not ended: false for no such process, a zombie, an
// identifier no process can have (below 1 or beyond pid_t), and, with ThisUser, a process that
// refuses our signals. Without /proc, signal 0 decides alone.
bool ProcessIsAlive(qint64 processIdentifier, ProcessOwner owner);

// Starts `program` with `arguments` in the engine's environment (EngineEnvironment), standard
// input, output and error on the null device, and never waits for it to end (a handler it hands
// over to may take its time): `done`, when set, hears on the main loop whether it ended normally
// with status 0, and the process object deletes itself then. Main thread only. The reason when it
// could not start.
std::optional<QString> StartUnwaitedProcess(const QString& program, const QStringList& arguments,
                                            std::function<void(bool succeeded)> done);

// Starts an application the user asked for as StartUnwaitedProcess does, in a process group of
// its own (the engine's terminal and its process group's signals do not reach it) and with the
// default action for SIGPIPE; it outlives the engine. It stays in the engine's session: a new
// session is a scheduling group of its own, which a loaded machine has been seen to leave
// waiting for half a minute and more before its first instruction, while the engine's child
// starts at once. Main thread only. The reason when it could not start.
std::optional<QString> StartApplicationProcess(const QString& program, const QStringList& arguments);

} // namespace Platform
