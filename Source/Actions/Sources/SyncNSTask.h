// Runs a small tool to its end and returns what it wrote, blocking the calling thread (any
// thread) until the tool closes its standard output. The tool gets the engine's environment
// without DYLD_ names and no macro variables; standard error is the engine's own.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

class SyncNSTask
{
public:
    // All of standard output; none when the program could not be started.
    static std::optional<QByteArray> DataFromTask(const QString& taskPath, const QStringList& arguments = {},
                                                  const QByteArray& input = {});
    // The output as UTF-8: empty when there was none, none when it is not UTF-8 or the program
    // could not be started. `input` goes as UTF-8.
    static std::optional<QString> StringFromTask(const QString& taskPath, const QStringList& arguments = {},
                                                 const QString& input = {});
};
