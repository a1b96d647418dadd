// Whether another process has ended, asked by process identifier.
//
// Signal 0 alone cannot tell: it still reaches a zombie, a process that has ended and only waits
// for its parent to collect its exit status, which a busy or careless parent may not do for a
// long time. So the kernel's own word on the process's state (/proc/<pid>/stat) decides where it
// is there to read.
#pragma once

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

} // namespace Platform
