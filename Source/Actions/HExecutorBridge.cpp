#include "Actions/HExecutorBridge.h"

#include "XCAF/XErrorHandler.h"
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "Defines/QVPreferences.h"

namespace HExecutorBridge
{

QString Localized(const char* key)
{
    // The English table until the shared lookup is available here.
    static const QJsonObject table = [] {
        QFile file(QStringLiteral(":/Localizable/en.json"));
        if (!file.open(QIODevice::ReadOnly))
            return QJsonObject();
        return QJsonDocument::fromJson(file.readAll()).object();
    }();
    const QString name = QString::fromUtf8(key);
    const QJsonValue value = table.value(name);
    return value.isString() ? value.toString() : name;
}

uint32_t ReadMaximumSimultaneousMacros()
{
    uint32_t max = 50;
    QVPreferences::Get(QVPreferences::kMaximumSimultaneousMacrosID, &max, 50u);
    return max;
}

void SetLastAbortedAction(int64_t actionUID)
{
    QVPreferences::Set(QVPreferences::kLastAbortedActionID, qint64(actionUID));
}

void SetVariable(const QString& name, const QString& value)
{
    QVAssertMessage(false, "variables are not available");
}

void ExecutionGroupFinished(const QUuid& group) {}

void ExecutionMacroInstanceFinished(const QUuid& group, const QUuid& instance) {}

void ExecutionAllFinished() {}

} // namespace HExecutorBridge
