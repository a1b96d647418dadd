// What reached the log file, and tests run with given logging preferences.
#pragma once

#include <functional>

#include <QFile>
#include <QStringList>
#include <QVariantMap>

#include "XCAF/XErrorHandler.h"

namespace TestSupport
{
// The log file's lines with the time prefix ("YYYY-MM-DD HH:MM:SS ") removed; the engines a
// test starts write to the same file.
inline QStringList LogLines()
{
    XErrorHandler::Flush();
    QFile file(LogFilePath());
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
