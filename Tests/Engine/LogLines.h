// Preferences for an engine started by a test, and what it logged.
#pragma once

#include <QFile>
#include <QStringList>
#include <QVariantMap>

#include "Defines/QVPreferences.h"
#include "XCAF/XErrorHandler.h"

namespace TestSupport
{
inline void WriteEnginePreferences(const QVariantMap& values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        QVPreferences::Set(QVPreferences::PreferenceID{QString::fromLatin1(QVPreferences::kEngineDomain), it.key()},
                           it.value());
}

// The engine log's lines without their time prefix.
inline QStringList EngineLogLines()
{
    XErrorHandler::Flush();
    QFile file(LogFilePath());
    QStringList lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray& raw : file.readAll().split('\n'))
    {
        QString line = QString::fromUtf8(raw);
        if (line.size() >= 20 && line[4] == QLatin1Char('-') && line[13] == QLatin1Char(':'))
            line = line.mid(20);
        lines << line;
    }
    return lines;
}
} // namespace TestSupport
