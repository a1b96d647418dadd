// Accessibility notifications of every application running when it is installed, forwarded to
// one receiver: one platform observer per application, each with the given notification names
// added on the application's element. Applications launched later are not observed until the
// owner removes and installs again. A name the platform has no event for is added nowhere (the
// layer says once that it is not available). Main thread; the receiver must outlive the
// installation (its owner removes the observers before it goes).
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "MFramework/XAXApplicationElement.h"
#include "MFramework/XAXObserverReceiver.h"

class XAXObserver
{
public:
    XAXObserver() = default;
    XAXObserver(const XAXObserver&) = delete;
    XAXObserver& operator=(const XAXObserver&) = delete;
    virtual ~XAXObserver();

    virtual void InstallObserver(XAXObserverReceiver* receiver, const QString& notification);
    // Replaces whatever was installed. Nothing is installed without accessibility permission.
    virtual void InstallObservers(XAXObserverReceiver* receiver, const QStringList& notifications);
    virtual void RemoveEveryObserver();

    // The processes observed now, in the order they were installed (tests, diagnostics).
    std::vector<qint64> ObservedProcesses() const;

private:
    struct Entry
    {
        XAXApplicationElement application;
        qint64 processIdentifier = 0;
        quint64 observer = 0;
    };
    // Absent until observers are installed.
    std::optional<std::vector<Entry>> mObservers;
    // The layer the observers belong to, kept for removing them.
    std::shared_ptr<Platform::Accessibility> mLayer;
};
