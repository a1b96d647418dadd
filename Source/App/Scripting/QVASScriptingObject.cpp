#include "App/Scripting/QVASScriptingObject.h"

#include "MFramework/QVScriptCommand.h"
#include "Platform/Clock.h"

bool QVASScriptingObject::ReportCannotEvaluate()
{
    qvr::qvr_returnScriptError(QVScriptCommand::kGenericError, QStringLiteral("cannot evaluate descriptor"));
    return true;
}

QVariant QVASScriptingObject::DetachedDate(std::optional<double>& field, const std::optional<double>& model)
{
    if (model)
        return *model;
    if (!field)
        field = Platform::Clock::Get().AbsoluteTime();
    return *field;
}

bool QVASScriptingObject::IsNumber(const QVariant& value)
{
    switch (value.typeId())
    {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

std::optional<QVASObjectList> QVASScriptingObject::elements(const QString&)
{
    return std::nullopt;
}

QVASObjectPtr QVASScriptingObject::valueWithUniqueID(const QString& key, const QString& uid)
{
    if (uid.isEmpty())
        return nullptr;
    if (const std::optional<QVASObjectList> list = elements(key))
        for (const QVASObjectPtr& object : *list)
            if (object->uniqueID() == uid)
                return object;
    return nullptr;
}

bool QVASScriptingObject::insertElementAtIndex(const QString& key, const QVASObjectPtr& object, qint64)
{
    return insertElement(key, object);
}

std::optional<QVASEvaluated> QVASScriptingObject::objectProperty(const QString&)
{
    return std::nullopt;
}

std::optional<QVariant> QVASScriptingObject::valueForProperty(const QString& key)
{
    if (key == QLatin1String("name"))
        return QVariant(name());
    if (key == QLatin1String("uniqueID"))
        return QVariant(uniqueID());
    return std::nullopt;
}

bool QVASScriptingObject::setValueForProperty(const QString&, const QVariant&)
{
    return false;
}

bool QVASScriptingObject::insertElement(const QString&, const QVASObjectPtr&)
{
    return false;
}

bool QVASScriptingObject::removeElementAtIndex(const QString&, qint64)
{
    return false;
}

void QVASScriptingObject::handleSelectCommand(const QVariant&)
{
    qvr::qvr_returnScriptError(QVScriptCommand::kGenericError, QStringLiteral("cannot select this kind of object"));
}

void QVASScriptingObject::handleEditScriptCommand()
{
    qvr::qvr_returnScriptError(QVScriptCommand::kGenericError, QStringLiteral("cannot edit this kind of object"));
}
