#include "App/EditorButtonSearch.h"

#include <memory>
#include <vector>

#include <QStringList>

#include "MFramework/FindButton.h"
#include "MFramework/QVBusService.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/QVRRunningApplication.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
// One call waiting for its search: answered by the result that carries its own UUID only.
struct ButtonSearchCall
{
    QString uuid;
    QVBusReply reply;
};

// By value: removing the observer lets go of the copy its selector holds.
void AnswerButtonSearch(std::shared_ptr<ButtonSearchCall> call, const XNotification& notification)
{
    const QVariantMap info = notification.userInfo.value_or(QVariantMap());
    if (info.value(QVNotifications::kFindButtonResultsUUIDKey).toString() != call->uuid)
        return;
    XNotificationCenter::RemoveApplicationInternalObserver(call.get());
    QStringList names;
    for (const FindButtonEntry& entry :
         info.value(QVNotifications::kFindButtonResultsButtonsKey).value<std::vector<FindButtonEntry>>())
        names << entry.name.value_or(QString());
    call->reply.Return(names);
}
} // namespace

void EditorButtonSearch::Register(QVBusService& service)
{
    service.AddMethod(QStringLiteral("FindButtons"), [](const QVariantMap& arguments, const QVBusReply& reply) {
        const QVariant direct = arguments.value(kBusDirectKey);
        bool number = false;
        const qint64 processIdentifier = direct.toLongLong(&number);
        if (!number || processIdentifier < 1)
        {
            reply.Fail(-1, QStringLiteral("FindButtons needs the process identifier of a running application"));
            return;
        }
        // Only a process the desktop lists is searched; any other gives the empty list.
        const QVRRunningApplication application =
            QVRRunningApplication::RunningApplicationWithProcessIdentifier(processIdentifier);
        auto call = std::make_shared<ButtonSearchCall>(ButtonSearchCall{QVUUIDString(), reply});
        XNotificationCenter::AddApplicationInternalObserver(
            call.get(), [call](const XNotification& notification) { AnswerButtonSearch(call, notification); },
            QVNotifications::kFindButtonResultsNotification);
        FindButton::FindAll(application ? std::optional<QVRRunningApplication>(application) : std::nullopt, call->uuid);
    });
}
