// The diagnostic text of an add/remove row: its class and address, then what the row shows.
#pragma once

#include <QObject>
#include <QString>

inline QString EntryRowDescription(const QObject* row, const QString& shown)
{
    return QStringLiteral("<%1: 0x%2>%3")
        .arg(QString::fromLatin1(row->metaObject()->className()))
        .arg(quintptr(row), 0, 16)
        .arg(shown);
}
