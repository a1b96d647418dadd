#include "MFramework/QVSymbols.h"

#include <algorithm>
#include <mutex>

#include <QFile>
#include <QFileInfo>
#include <QMap>

#include "Defines/QVPreferences.h"
#include "Platform/ApplicationIcons.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
// A table of a few thousand names is some hundred kilobytes.
constexpr qint64 kMaximumTableBytes = 8 << 20;

struct SymbolTable
{
    bool loaded = false;
    QMap<QString, QStringList> names;
    std::optional<QStringList> categories;
};

SymbolTable& Table()
{
    static SymbolTable table;
    return table;
}

std::mutex& TableMutex()
{
    static std::mutex mutex;
    return mutex;
}

QString TablePath()
{
    const QString user = QVPreferences::FilePath(QStringLiteral("Symbols.plist"));
    if (QFileInfo(user).isFile())
        return user;
    const QString own = QStringLiteral(":/Editor/Symbols.plist");
    return QFileInfo::exists(own) ? own : QString();
}

// Only lists of names count; anything else in the file is passed over.
void Load(SymbolTable& table)
{
    table.loaded = true;
    const QString path = TablePath();
    if (path.isEmpty())
    {
        QVAssertFailed("path");
        return;
    }
    // The editor's own table is a resource, which only Qt's files reach.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaximumTableBytes)
        return;
    const QVResult<QVariant> read = PlistFromData(file.read(kMaximumTableBytes));
    if (!read || read->typeId() != QMetaType::QVariantMap)
        return;
    const QVariantMap map = read->toMap();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
    {
        if (it.value().typeId() != QMetaType::QVariantList)
            continue;
        QStringList names;
        for (const QVariant& name : it.value().toList())
            if (name.typeId() == QMetaType::QString)
                names << name.toString();
        table.names.insert(it.key(), names);
    }
}

SymbolTable& LoadedTable()
{
    SymbolTable& table = Table();
    if (!table.loaded)
        Load(table);
    return table;
}
} // namespace

namespace QVSymbols
{

bool HasSymbols()
{
    // Every theme with symbolic icons has this one: it is the icon of a symbol-less fallback.
    static const bool kHasSymbols = bool(Platform::IconFileForName(QStringLiteral("image-missing-symbolic"))) ||
                                    bool(Platform::IconFileForName(QStringLiteral("edit-find-symbolic")));
    return kHasSymbols;
}

std::optional<QVImage> IconWithName(const QString& name)
{
    if (!HasSymbols() || name.isEmpty())
        return std::nullopt;
    const auto file = Platform::IconFileForName(name + QStringLiteral("-symbolic"));
    if (!file)
        return std::nullopt;
    QFile source(*file);
    if (!source.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<QVImage> image = QVImage::FromEncodedData(source.readAll());
    if (!image || !image->HasPixels())
        return std::nullopt;
    return image->WithName(name).WithTemplate(true);
}

std::optional<QStringList> Categories()
{
    if (!HasSymbols())
        return std::nullopt;
    const std::lock_guard lock(TableMutex());
    SymbolTable& table = LoadedTable();
    if (!table.categories)
    {
        QStringList categories = table.names.keys();
        std::sort(categories.begin(), categories.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        table.categories = categories;
    }
    return table.categories;
}

std::optional<QStringList> Names(const QString& category)
{
    if (!HasSymbols())
        return std::nullopt;
    const std::lock_guard lock(TableMutex());
    const SymbolTable& table = LoadedTable();
    const auto found = table.names.constFind(category);
    if (found == table.names.constEnd())
        return std::nullopt;
    return *found;
}

void ResetForTesting()
{
    const std::lock_guard lock(TableMutex());
    Table() = SymbolTable();
}
} // namespace QVSymbols
