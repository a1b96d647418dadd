#include "App/QVEditorBusService.h"

QVBusService& QVEditorBusService::Service()
{
    // Never destroyed: the name is held until the process ends.
    static QVBusService* service =
        new QVBusService(kEditorBusName, kEditorBusPath, kEditorBusInterface, QStringLiteral("editor"));
    return *service;
}
