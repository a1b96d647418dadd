// The "do script" command: runs a macro named by name or UID, or loose action XML, and replies
// only when that execution (with everything it started inside it) has finished, with its
// result. The reply is held back meanwhile; the caller sets its own time-out, if any.
#pragma once

#include <QUuid>
#include <QVariantMap>

#include "Engine/QVEngineBusService.h"

class QVEngineDoScript
{
public:
    // The bus method DoScript: the script under "direct", the trigger value under
    // "withParameter".
    static void performDefaultImplementation(const QVariantMap& arguments, const QVBusReply& reply);

    // Polls every 0.05 seconds until the execution has ended, then replies with its result.
    void checkForExecutionFinished();

private:
    explicit QVEngineDoScript(QVBusReply reply) : mReply(std::move(reply)) {}
    static void Suspend(std::shared_ptr<QVEngineDoScript> command);

    QVBusReply mReply;
    QUuid i_trackingID;
    std::weak_ptr<QVEngineDoScript> mSelf;
};
