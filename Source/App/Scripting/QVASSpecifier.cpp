#include "App/Scripting/QVASSpecifier.h"

#include "App/Scripting/QVASApplication.h"
#include "MFramework/QVScriptCommand.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kSpecContainer = QStringLiteral("container");
const QString kSpecKey = QStringLiteral("key");
const QString kSpecUniqueID = QStringLiteral("uniqueID");
const QString kSpecName = QStringLiteral("name");
const QString kSpecIndex = QStringLiteral("index");
const QString kSpecPosition = QStringLiteral("position");
const QString kSpecElement = QStringLiteral("element");

// The platform's "no such object".
constexpr int kSpecNoSuchObject = -1728;

bool SpecCannotEvaluate()
{
    QVASScriptingObject::ReportCannotEvaluate();
    return false;
}

bool SpecNoSuchObject(const QString& what)
{
    qvr::qvr_returnScriptError(kSpecNoSuchObject, QStringLiteral("Can’t get %1.").arg(what));
    return false;
}

bool SpecWithinBounds(const QVariant& value, int depth)
{
    if (depth > QVASSpecifier::kMaximumNesting)
        return false;
    switch (value.typeId())
    {
    case QMetaType::QVariantMap:
    {
        const QVariantMap& map = *static_cast<const QVariantMap*>(value.constData());
        if (map.size() > QVASSpecifier::kMaximumListItems)
            return false;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            if (it.key().size() > QVASSpecifier::kMaximumTextLength || !SpecWithinBounds(it.value(), depth + 1))
                return false;
        return true;
    }
    case QMetaType::QVariantList:
    {
        const QVariantList& list = *static_cast<const QVariantList*>(value.constData());
        if (list.size() > QVASSpecifier::kMaximumListItems)
            return false;
        for (const QVariant& item : list)
            if (!SpecWithinBounds(item, depth + 1))
                return false;
        return true;
    }
    case QMetaType::QString:
        return static_cast<const QString*>(value.constData())->size() <= QVASSpecifier::kMaximumTextLength;
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(value.constData())->size() <= QVASSpecifier::kMaximumTextLength;
    default:
        return true;
    }
}

// A whole number sent as any of the bus's integer types (never a boolean).
std::optional<qint64> SpecInteger(const QVariant& value)
{
    switch (value.typeId())
    {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return value.toLongLong();
    case QMetaType::ULongLong:
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(value.toULongLong());
    default:
        return std::nullopt;
    }
}

std::optional<QString> SpecText(const QVariantMap& map, const QString& key)
{
    const auto it = map.constFind(key);
    if (it == map.cend() || it->typeId() != QMetaType::QString)
        return std::nullopt;
    return it->toString();
}
} // namespace

QVASObjectPtr QVASSpecifier::Application()
{
    return QVASApplication::Shared();
}

bool QVASSpecifier::CheckPayload(const QVariant& payload)
{
    return SpecWithinBounds(payload, 0) || SpecCannotEvaluate();
}

bool QVASSpecifier::IsSpecifier(const QVariant& value)
{
    return value.typeId() == QMetaType::QVariantMap &&
           static_cast<const QVariantMap*>(value.constData())->value(kSpecKey).typeId() == QMetaType::QString;
}

bool QVASSpecifier::EvaluateContainer(const QVariantMap& specifier, QVASObjectPtr& container)
{
    const auto it = specifier.constFind(kSpecContainer);
    if (it == specifier.cend())
    {
        container = Application();
        return true;
    }
    const std::optional<QVASEvaluated> outer = Evaluate(*it);
    if (!outer)
        return false;
    if (outer->isList || outer->objects.size() != 1)
        return SpecCannotEvaluate();
    container = outer->objects.front();
    if (QVScriptCommand* command = QVScriptCommand::currentCommand())
        command->hold(container);
    return true;
}

std::optional<QVASEvaluated> QVASSpecifier::Evaluate(const QVariant& value)
{
    if (!IsSpecifier(value))
    {
        SpecCannotEvaluate();
        return std::nullopt;
    }
    const QVariantMap specifier = value.toMap();
    QVASObjectPtr container;
    if (!EvaluateContainer(specifier, container))
        return std::nullopt;
    const QString key = specifier.value(kSpecKey).toString();
    // A reply's specifier carries the name and unique ID beside its own selector: the unique ID
    // is the one that stays valid, then the name, then the index.
    const bool byUID = specifier.contains(kSpecUniqueID);
    const bool byName = !byUID && specifier.contains(kSpecName);
    const bool byIndex = !byUID && !byName && specifier.contains(kSpecIndex);
    if (!byUID && !byName && !byIndex)
    {
        if (std::optional<QVASEvaluated> property = container->objectProperty(key))
            return property;
        if (std::optional<QVASObjectList> every = container->elements(key))
            return QVASEvaluated{std::move(*every), true};
        SpecNoSuchObject(QStringLiteral("“%1”").arg(key));
        return std::nullopt;
    }
    if (byUID)
    {
        const std::optional<QString> uid = SpecText(specifier, kSpecUniqueID);
        if (!uid)
        {
            SpecCannotEvaluate();
            return std::nullopt;
        }
        if (!container->elements(key))
        {
            SpecNoSuchObject(QStringLiteral("“%1”").arg(key));
            return std::nullopt;
        }
        if (QVASObjectPtr found = container->valueWithUniqueID(key, *uid))
            return QVASEvaluated{{std::move(found)}, false};
        SpecNoSuchObject(QStringLiteral("the element of “%1” with unique ID “%2”").arg(key, *uid));
        return std::nullopt;
    }
    const std::optional<QVASObjectList> list = container->elements(key);
    if (!list)
    {
        SpecNoSuchObject(QStringLiteral("“%1”").arg(key));
        return std::nullopt;
    }
    if (byName)
    {
        const std::optional<QString> name = SpecText(specifier, kSpecName);
        if (!name)
        {
            SpecCannotEvaluate();
            return std::nullopt;
        }
        for (const QVASObjectPtr& object : *list)
            if (object->name() == *name)
                return QVASEvaluated{{object}, false};
        SpecNoSuchObject(QStringLiteral("the element of “%1” named “%2”").arg(key, *name));
        return std::nullopt;
    }
    const std::optional<qint64> index = SpecInteger(specifier.value(kSpecIndex));
    if (!index)
    {
        SpecCannotEvaluate();
        return std::nullopt;
    }
    if (*index < 0 || *index >= qint64(list->size()))
    {
        SpecNoSuchObject(QStringLiteral("element %1 of “%2”").arg(*index).arg(key));
        return std::nullopt;
    }
    return QVASEvaluated{{(*list)[size_t(*index)]}, false};
}

std::optional<QVASSpecifier::Location> QVASSpecifier::EvaluateLocation(const QVariant& value)
{
    if (!IsSpecifier(value))
    {
        SpecCannotEvaluate();
        return std::nullopt;
    }
    const QVariantMap map = value.toMap();
    Location location;
    if (!EvaluateContainer(map, location.container))
        return std::nullopt;
    location.key = map.value(kSpecKey).toString();
    static const std::pair<const char*, Location::Position> kPositions[] = {
        {"beginning", Location::Position::Beginning}, {"end", Location::Position::End},
        {"before", Location::Position::Before},       {"after", Location::Position::After},
        {"replace", Location::Position::Replace},
    };
    const std::optional<QString> position = SpecText(map, kSpecPosition);
    bool known = false;
    for (const auto& [name, kind] : kPositions)
        if (position && *position == QLatin1String(name))
        {
            location.position = kind;
            known = true;
        }
    if (!known)
    {
        SpecCannotEvaluate();
        return std::nullopt;
    }
    const std::optional<QVASObjectList> list = location.container->elements(location.key);
    switch (location.position)
    {
    case Location::Position::Beginning:
        location.insertionIndex = list ? 0 : -1;
        break;
    case Location::Position::End:
        location.insertionIndex = list ? qint64(list->size()) : -1;
        break;
    case Location::Position::Before:
    case Location::Position::After:
    case Location::Position::Replace:
    {
        const std::optional<QVASEvaluated> element = Evaluate(map.value(kSpecElement));
        if (!element)
            return std::nullopt;
        if (element->isList || element->objects.size() != 1)
        {
            SpecCannotEvaluate();
            return std::nullopt;
        }
        location.element = element->objects.front();
        if (list)
            for (size_t i = 0; i < list->size(); ++i)
                if ((*list)[i]->uniqueID() == location.element->uniqueID())
                    location.insertionIndex = qint64(i) + (location.position == Location::Position::After ? 1 : 0);
        break;
    }
    }
    return location;
}

namespace
{
QVariantMap ReplySpecifierFrom(const QVASScriptingObject& object, QVariantMap specifier)
{
    // A name or unique ID beside an index would be taken as the selector when the script sends
    // the reply back, and an element found by index (a trigger) or a property (an if action's
    // then list) is found by neither.
    if (specifier.contains(kSpecIndex) || object.specifierKind() == QVASElement::kSpecifierProperty)
        return specifier;
    specifier.insert(kSpecName, object.name());
    specifier.insert(kSpecUniqueID, object.uniqueID());
    return specifier;
}
} // namespace

QVariantMap QVASSpecifier::ReplySpecifier(const QVASScriptingObject& object)
{
    return ReplySpecifierFrom(object, object.objectSpecifier().value_or(QVariantMap()));
}

QVariant QVASSpecifier::ReplyValue(const QVASEvaluated& evaluated)
{
    if (!evaluated.isList)
        return evaluated.objects.empty() ? QVariant() : QVariant(ReplySpecifier(*evaluated.objects.front()));
    QVariantList list;
    list.reserve(qsizetype(evaluated.objects.size()));
    // The elements of one collection share their container's specifier, built once.
    std::shared_ptr<QVASElement> container;
    std::optional<QVariantMap> outer;
    for (const QVASObjectPtr& object : evaluated.objects)
    {
        std::shared_ptr<QVASElement> holder = object->hasContainer() ? object->container() : nullptr;
        if (!holder)
        {
            list.append(ReplySpecifier(*object));
            continue;
        }
        if (holder != container)
        {
            outer = holder->objectSpecifier();
            container = std::move(holder);
        }
        list.append(ReplySpecifierFrom(*object, object->objectSpecifierIn(outer).value_or(QVariantMap())));
    }
    return list;
}
