// The engine's application details: 16 bytes, the modification time of the engine's program
// file (a double, seconds since 1 January 2001) followed by its size (a 64-bit integer), in
// host byte order. Each running engine exports them to a file named by its process id in
// "Running Engine Details" of the application-support folder.
#pragma once

#include <QByteArray>
#include <QString>

class QVAppDetails
{
public:
    static void Start();
    static void Stop();
    // The details read at Start (16 bytes; empty before).
    static QByteArray Current();
    // Reads the details of a program file; empty when it cannot be read.
    static QByteArray Read(const QString& programPath);
    // Writes the current details to the running engine's file (mode 0600), first removing the
    // files of engines that have died without removing theirs; false when the write fails.
    static bool Export();
    static void RemoveStaleExports();
    static QString ExportPath();
};
