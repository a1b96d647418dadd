#include "Defines/VariableInstanceInformation.h"

#include <mutex>

#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// Main thread only, like the fake scope itself.
VariableInstanceInformation gFakeInstance;

std::mutex gVariableInstanceInformationHookMutex;
std::function<VariableInstanceInformation()> gCurrentExecutionHook;

QString PartText(const QUuid& uuid)
{
    if (uuid.isNull())
        return QStringLiteral("=");
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

QUuid ParsePart(QStringView part)
{
    // Only the plain 36-character form (either case); "=" and anything else is a missing part.
    if (part.size() != 36)
        return QUuid();
    return QUuid::fromString(part);
}
} // namespace

VariableInstanceInformation::VariableInstanceInformation(const QString& text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0 || text.indexOf(QLatin1Char(':'), colon + 1) >= 0)
        return;
    mExecutionGroup = ParsePart(QStringView(text).left(colon));
    mMacroInstance = ParsePart(QStringView(text).mid(colon + 1));
}

VariableInstanceInformation VariableInstanceInformation::FromCurrent()
{
    QVAssertMainThread();
    if (!gFakeInstance.IsNull())
        return gFakeInstance;
    std::function<VariableInstanceInformation()> hook;
    {
        std::lock_guard lock(gVariableInstanceInformationHookMutex);
        hook = gCurrentExecutionHook;
    }
    return hook ? hook() : kNullInstance;
}

void VariableInstanceInformation::StartFakeInstance(const VariableInstanceInformation& scope)
{
    QVAssertMainThread();
    gFakeInstance = scope;
}

void VariableInstanceInformation::FinishFakeInstance()
{
    QVAssertMainThread();
    gFakeInstance = kNullInstance;
}

void VariableInstanceInformation::SetCurrentExecutionHook(std::function<VariableInstanceInformation()> hook)
{
    std::lock_guard lock(gVariableInstanceInformationHookMutex);
    gCurrentExecutionHook = std::move(hook);
}

QString VariableInstanceInformation::Export() const
{
    return PartText(mExecutionGroup) + QLatin1Char(':') + PartText(mMacroInstance);
}
