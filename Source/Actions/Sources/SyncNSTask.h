// Runs a small tool to its end and returns what it wrote, blocking the calling thread (any
// thread) until the tool closes its standard output. The tool runs in a process group of its own. The tool gets the engine's environment
// without DYLD_ names and no macro variables; standard error is the engine's own.
#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

// Lets another thread end the tool a DataFromTask call is waiting for (a caller that stopped
// waiting): the tool and whatever it started (its process group) are killed, its output closes
// and the waiting call returns what it had.
class SyncNSTaskKiller
{
public:
    void Kill();

private:
    friend class SyncNSTask;
    std::mutex mMutex;
    pid_t mPid = 0; // while the tool runs and is not yet reaped
    bool mKilled = false;
};

class SyncNSTask
{
public:
    // All of standard output; none when the program could not be started.
    static std::optional<QByteArray> DataFromTask(const QString& taskPath, const QStringList& arguments = {},
                                                  const QByteArray& input = {},
                                                  const std::shared_ptr<SyncNSTaskKiller>& killer = nullptr);
    // The output as UTF-8: empty when there was none, none when it is not UTF-8 or the program
    // could not be started. `input` goes as UTF-8.
    static std::optional<QString> StringFromTask(const QString& taskPath, const QStringList& arguments = {},
                                                 const QString& input = {});
};
