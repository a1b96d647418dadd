#include "Actions/HExecutorBridge.h"

#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace HExecutorBridge
{

QString Localized(const char* key)
{
    return QString::fromUtf8(key);
}

double ReadEngineDouble(const QString& key, double defaultValue)
{
    const QVariant value = XErrorHandler::ReadPreference(key);
    if (value.typeId() == QMetaType::Double)
        return value.toDouble();
    if (value.typeId() == QMetaType::LongLong)
        return double(value.toLongLong());
    return defaultValue;
}

void WriteEngineDouble(const QString& key, double seconds)
{
    QVAssertMessage(false, "preferences are not available");
}

void RemoveEnginePreference(const QString& key)
{
    QVAssertMessage(false, "preferences are not available");
}

uint32_t ReadMaximumSimultaneousMacros()
{
    const QVariant value = XErrorHandler::ReadPreference(QStringLiteral("MaximumSimultaneousMacros"));
    return value.typeId() == QMetaType::LongLong ? uint32_t(value.toLongLong()) : 50u;
}

void SetLastAbortedAction(int64_t actionUID)
{
}

void SetVariable(const QString& name, const QString& value)
{
    QVAssertMessage(false, "variables are not available");
}

void ExecutionGroupFinished(const QUuid& group) {}

void ExecutionMacroInstanceFinished(const QUuid& group, const QUuid& instance) {}

void ExecutionAllFinished() {}

} // namespace HExecutorBridge
