#include "MFramework/XAXObserver.h"

#include "MFramework/AssistiveDevices.h"
#include "Platform/Accessibility.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XRunningApplicationsList.h"

XAXObserver::~XAXObserver()
{
    RemoveEveryObserver();
}

void XAXObserver::InstallObserver(XAXObserverReceiver* receiver, const QString& notification)
{
    InstallObservers(receiver, QStringList{notification});
}

void XAXObserver::InstallObservers(XAXObserverReceiver* receiver, const QStringList& notifications)
{
    if (notifications.isEmpty() || notifications.first().isEmpty())
    {
        QVAssertFailed("notifications && notifications[0]");
        return;
    }
    // Installing over installed observers would leave the earlier ones delivering unseen.
    RemoveEveryObserver();
    if (!AssistiveDevices::Enabled())
        return;
    mLayer = Platform::Accessibility::CurrentShared();
    Platform::Accessibility& accessibility = *mLayer;
    mObservers.emplace();
    for (const QVRRunningApplication& application : XRunningApplicationsList::GetAllApplicationsSortedByUse())
    {
        // The system's menu-extras agent is the one background process worth watching there;
        // nothing here has that identifier, so every background process is passed over.
        if (application.isBackgroundApp() &&
            application.bundleIdentifier().compare(QLatin1String("com.apple.systemuiserver"), Qt::CaseInsensitive) != 0)
            continue;
        const qint64 processIdentifier = application.processIdentifier();
        if (processIdentifier == 0)
            continue;
        const XAXApplicationElement element(processIdentifier);
        if (element.IsEmpty())
            continue;
        const quint64 observer = accessibility.CreateObserver(
            processIdentifier, [receiver](const Platform::AccessibleElement& sender, const QString& name)
            { receiver->AXObserverNotification(XAXUIElement(sender), name); });
        if (observer == 0)
            continue;
        bool added = false;
        for (const QString& notification : notifications)
        {
            const int error = accessibility.AddNotification(observer, element.Element(), notification);
            if (error == Platform::kAXErrorSuccess)
                added = true;
            else if (error != Platform::kAXErrorNotificationUnsupported)
                XErrorHandlerReportAssertion("err2 == 0 ", "", __FILE__, __LINE__, error);
        }
        if (added)
            mObservers->push_back({element, processIdentifier, observer});
        else
            accessibility.DestroyObserver(observer);
    }
}

void XAXObserver::RemoveEveryObserver()
{
    if (!mObservers)
        return;
    for (const Entry& entry : *mObservers)
        mLayer->DestroyObserver(entry.observer);
    mObservers.reset();
    mLayer.reset();
}

std::vector<qint64> XAXObserver::ObservedProcesses() const
{
    std::vector<qint64> processes;
    if (mObservers)
        for (const Entry& entry : *mObservers)
            processes.push_back(entry.processIdentifier);
    return processes;
}
