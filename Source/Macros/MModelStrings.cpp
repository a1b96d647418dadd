#include "Macros/MModelStrings.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QUuid>

namespace
{
using Table = QHash<QString, QString>;

Table LoadTable(const QString& language)
{
    Table table;
    QFile file(QStringLiteral(":/Localizable/%1.json").arg(language));
    if (!file.open(QIODevice::ReadOnly))
        return table;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.value().isString())
            table.insert(it.key(), it.value().toString());
    return table;
}

const Table& Strings()
{
    // The user's language when a table exists for it, else English; built once, read-only after.
    static const Table table = [] {
        Table own = LoadTable(QLocale().name().section(QLatin1Char('_'), 0, 0));
        return own.isEmpty() ? LoadTable(QStringLiteral("en")) : own;
    }();
    return table;
}
} // namespace

namespace MModelStrings
{

QString Localized(const QString& key)
{
    const Table& table = Strings();
    const auto it = table.constFind(key);
    return it == table.constEnd() ? key : it.value();
}

QString NewUUIDString()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

bool CaseInsensitiveEqual(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace MModelStrings
