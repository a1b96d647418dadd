#include "Engine/QVEngineBusService.h"

#include "XCAF/XErrorHandler.h"

QVBusService& QVEngineBusService::Service()
{
    // Never destroyed: methods may be registered and called until the process ends.
    static QVBusService* service =
        new QVBusService(kEngineBusName, kEngineBusPath, kEngineBusInterface, QStringLiteral("engine"));
    return *service;
}

void QVEngineBusService::AddMethod(const QString& name, QVBusMethod method)
{
    Service().AddMethod(name, std::move(method));
}

void QVEngineBusService::AddMethodTakingText(const QString& name, QVBusMethod method)
{
    Service().AddMethodTakingText(name, std::move(method));
}

bool QVEngineBusService::OtherEngineIsRunning()
{
    return Service().OtherOwnerIsRunning();
}

bool QVEngineBusService::Start(std::function<void()> onNameLost)
{
    QVBusService& service = Service();
    if (service.OtherOwnerIsRunning())
    {
        QVLog("engine", "Engine Send Quit AppleEvent %@", service.CurrentOwner().value_or(QString()));
        service.Send(QStringLiteral("Quit"), {});
    }
    const QVBusService::TakeResult result =
        service.TakeName(QVBusService::Replacement::ReplaceAndAllow, std::move(onNameLost));
    if (result == QVBusService::TakeResult::NoBus)
        QVLog("always", "No session bus: the engine's scripting interface and single-instance check are off");
    return result == QVBusService::TakeResult::Taken;
}

void QVEngineBusService::Stop()
{
    Service().Stop();
}

QVResult<QVariant> QVEngineBusService::Call(const QString& method, const QVariantMap& arguments)
{
    return Service().Call(method, arguments);
}
