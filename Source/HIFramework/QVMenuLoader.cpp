#include "HIFramework/QVMenuLoader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"

namespace
{
// Menu files are ours, but a bound keeps a damaged one from costing more than it should.
constexpr qint64 kMaxMenuFileBytes = 1 << 20;
constexpr int kMaxDepth = 8;

const QSet<QString> kItemKeys = {QStringLiteral("title"),     QStringLiteral("action"), QStringLiteral("key"),
                                 QStringLiteral("modifiers"), QStringLiteral("tag"),    QStringLiteral("id"),
                                 QStringLiteral("separator"), QStringLiteral("submenu"), QStringLiteral("enabled")};
const QSet<QString> kMenuKeys = {QStringLiteral("title"), QStringLiteral("id"), QStringLiteral("items")};

QVResult<QJsonArray> TopMenus(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return QVFailure(QStringLiteral("not JSON: ") + error.errorString());
    if (!document.isObject() || !document.object().value(QStringLiteral("menus")).isArray())
        return QVFailure(QStringLiteral("no \"menus\" array"));
    return document.object().value(QStringLiteral("menus")).toArray();
}

void FillMenu(QVMenu* menu, const QJsonObject& description, QVMenuLoader::Built& built, int depth)
{
    const QString id = description.value(QStringLiteral("id")).toString();
    if (!id.isEmpty())
        built.menusById.insert(id, menu);
    for (const QJsonValue& value : description.value(QStringLiteral("items")).toArray())
    {
        const QJsonObject entry = value.toObject();
        const QString itemID = entry.value(QStringLiteral("id")).toString();
        if (entry.value(QStringLiteral("separator")).toBool())
        {
            // A tag or an id lets the code find a separator that it shows or hides.
            QVMenuItem* separator = QVMenuItem::separatorItem(menu);
            separator->setTag(entry.value(QStringLiteral("tag")).toInteger());
            if (!itemID.isEmpty())
                built.itemsById.insert(itemID, separator);
            menu->addItem(separator);
            continue;
        }
        auto* item = new QVMenuItem(entry.value(QStringLiteral("title")).toString(),
                                    entry.value(QStringLiteral("action")).toString().toLatin1(), QString(), menu);
        item->setTag(entry.value(QStringLiteral("tag")).toInteger());
        item->setEnabled(entry.value(QStringLiteral("enabled")).toBool(true));
        const QString key = entry.value(QStringLiteral("key")).toString();
        if (!key.isEmpty())
        {
            item->setKeyEquivalent(key);
            if (entry.contains(QStringLiteral("modifiers")))
                item->setKeyEquivalentModifierMask(uint64_t(entry.value(QStringLiteral("modifiers")).toInteger()));
        }
        if (!itemID.isEmpty())
            built.itemsById.insert(itemID, item);
        if (entry.value(QStringLiteral("submenu")).isObject() && depth < kMaxDepth)
        {
            auto* submenu = new QVMenu(item->title(), menu);
            FillMenu(submenu, entry.value(QStringLiteral("submenu")).toObject(), built, depth + 1);
            item->setSubmenu(submenu);
        }
        menu->addItem(item);
    }
}

void LintMenu(const QString& where, const QJsonObject& menu, const std::function<bool(const QByteArray&)>& knownAction,
              QSet<QString>& ids, QStringList& problems, int depth)
{
    if (depth > kMaxDepth)
    {
        problems << where + QStringLiteral(": nested too deeply");
        return;
    }
    for (auto it = menu.begin(); it != menu.end(); ++it)
        if (!kMenuKeys.contains(it.key()))
            problems << where + QStringLiteral(": unknown key \"%1\"").arg(it.key());
    const QString id = menu.value(QStringLiteral("id")).toString();
    if (!id.isEmpty() && ids.contains(id))
        problems << where + QStringLiteral(": id \"%1\" is used twice").arg(id);
    if (!id.isEmpty())
        ids.insert(id);
    const QJsonArray items = menu.value(QStringLiteral("items")).toArray();
    for (qsizetype i = 0; i < items.size(); ++i)
    {
        const QJsonObject item = items[i].toObject();
        const QString title = item.value(QStringLiteral("title")).toString();
        const QString at = where + QStringLiteral(" > ") + (title.isEmpty() ? QString::number(i) : title);
        for (auto it = item.begin(); it != item.end(); ++it)
            if (!kItemKeys.contains(it.key()))
                problems << at + QStringLiteral(": unknown key \"%1\"").arg(it.key());
        const QString itemID = item.value(QStringLiteral("id")).toString();
        if (!itemID.isEmpty())
        {
            if (ids.contains(itemID))
                problems << at + QStringLiteral(": id \"%1\" is used twice").arg(itemID);
            ids.insert(itemID);
        }
        if (item.value(QStringLiteral("separator")).toBool())
            continue;
        if (title.isEmpty())
            problems << at + QStringLiteral(": no title");
        const QByteArray action = item.value(QStringLiteral("action")).toString().toLatin1();
        const bool submenu = item.value(QStringLiteral("submenu")).isObject();
        // A disabled item may be a title that does nothing.
        if (action.isEmpty() && !submenu && item.value(QStringLiteral("enabled")).toBool(true))
            problems << at + QStringLiteral(": neither an action nor a submenu");
        if (!action.isEmpty() && (!action.endsWith(':') || !knownAction(action)))
            problems << at + QStringLiteral(": no receiver for \"%1\"").arg(QString::fromLatin1(action));
        const QString key = item.value(QStringLiteral("key")).toString();
        if (item.contains(QStringLiteral("key")) && key.size() != 1)
            problems << at + QStringLiteral(": key equivalent \"%1\" is not one character").arg(key);
        if (submenu)
            LintMenu(at, item.value(QStringLiteral("submenu")).toObject(), knownAction, ids, problems, depth + 1);
    }
}
} // namespace

QByteArray QVMenuLoader::Read(const QString& name)
{
    for (const QString& folder : {QStringLiteral(":/Layouts/"), QStringLiteral(":/Editor/Layouts/")})
    {
        QFile file(folder + name + QStringLiteral(".json"));
        if (file.open(QIODevice::ReadOnly))
            return file.read(kMaxMenuFileBytes);
    }
    return {};
}

QVResult<QVMenuLoader::Built> QVMenuLoader::Load(const QString& name)
{
    const QByteArray json = Read(name);
    if (json.isEmpty())
        return QVFailure(QStringLiteral("There is no menu file \"%1\"").arg(name));
    return Build(json);
}

std::unique_ptr<QVMenu> QVMenuLoader::LoadMenuForTarget(const QString& name, QObject* target,
                                                        QHash<QString, QVMenuItem*>* items)
{
    QVResult<Built> built = Load(name);
    if (!built)
        return nullptr;
    QVMenu* menu = built->menusById.value(QStringLiteral("menu"));
    for (QVMenu* other : built->menus)
        if (other != menu)
            delete other;
    if (!menu)
        return nullptr;
    for (QVMenuItem* item : std::as_const(built->itemsById))
        item->setTarget(target);
    if (items)
        *items = built->itemsById;
    return std::unique_ptr<QVMenu>(menu);
}

QVResult<QVMenuLoader::Built> QVMenuLoader::Build(const QByteArray& json)
{
    const QVResult<QJsonArray> menus = TopMenus(json);
    if (!menus)
        return QVFailure(menus.error());
    Built built;
    for (const QJsonValue& value : *menus)
    {
        const QJsonObject description = value.toObject();
        auto* menu = new QVMenu(description.value(QStringLiteral("title")).toString());
        FillMenu(menu, description, built, 0);
        built.menus.push_back(menu);
    }
    return built;
}

QStringList QVMenuLoader::Lint(const QString& name, const QByteArray& json,
                               const std::function<bool(const QByteArray& action)>& knownAction)
{
    const QString prefix = name + QStringLiteral(".json");
    const QVResult<QJsonArray> menus = TopMenus(json);
    if (!menus)
        return {prefix + QStringLiteral(": ") + menus.error()};
    QStringList problems;
    QSet<QString> ids;
    for (const QJsonValue& value : *menus)
    {
        const QJsonObject menu = value.toObject();
        const QString title = menu.value(QStringLiteral("title")).toString();
        if (title.isEmpty())
            problems << prefix + QStringLiteral(": a menu without a title");
        LintMenu(prefix + QStringLiteral(": ") + title, menu, knownAction, ids, problems, 0);
    }
    return problems;
}
