// Runs a test with given logging preferences and reads back what reached the log file.
#pragma once

#include <QFile>
#include <QStringList>
#include <QVariantMap>

#include "XCAF/XErrorHandler.h"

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

    // The log file's lines with the time prefix ("YYYY-MM-DD HH:MM:SS ") removed.
    static QStringList Lines()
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

private:
    std::function<QVariant(const QString&)> mPrevious;
};
