// What reached the log file, and tests run with given logging preferences.
#pragma once

#include <functional>

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QVariantMap>

#include "XCAF/XErrorHandler.h"

namespace TestSupport
{
// The lines of a log file with the time prefix ("YYYY-MM-DD HH:MM:SS ") removed.
inline QStringList LogLinesOf(const QString& path)
{
    XErrorHandler::Flush();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QByteArray& raw : file.readAll().split('\n'))
    {
        QString line = QString::fromUtf8(raw);
        if (line.size() >= 20 && line[4] == QLatin1Char('-') && line[13] == QLatin1Char(':'))
            line = line.mid(20);
        lines << line;
    }
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The log file's lines; the engines a test starts write to the same file.
inline QStringList LogLines()
{
    return LogLinesOf(LogFilePath());
}

// The lines of the log files the editor and engine programs write, whichever role the test
// process itself plays.
inline QStringList EditorLogLines()
{
    return LogLinesOf(QFileInfo(LogFilePath()).absolutePath() + QStringLiteral("/Editor.log"));
}
inline QStringList EngineLogLines()
{
    return LogLinesOf(QFileInfo(LogFilePath()).absolutePath() + QStringLiteral("/Engine.log"));
}
} // namespace TestSupport

// Logs with `preferences` in place of the user's, from an empty log file, for its lifetime.
class ScopedLogPreferences
{
public:
    explicit ScopedLogPreferences(const QVariantMap& preferences)
    {
        XErrorHandler::Flush();
        QFile::remove(LogFilePath());
        mPrevious = XErrorHandler::SetPreferenceHook([preferences](const QString& key) { return preferences.value(key); });
        XErrorHandler::ResetForTesting();
    }
    ~ScopedLogPreferences()
    {
        XErrorHandler::SetPreferenceHook(mPrevious);
        XErrorHandler::ResetForTesting();
    }
    ScopedLogPreferences(const ScopedLogPreferences&) = delete;
    ScopedLogPreferences& operator=(const ScopedLogPreferences&) = delete;

    static QStringList Lines() { return TestSupport::LogLines(); }

private:
    std::function<QVariant(const QString&)> mPrevious;
};
