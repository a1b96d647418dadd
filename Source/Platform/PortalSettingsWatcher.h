// Receives the desktop portal's SettingChanged signal, which QtDBus delivers only to a slot, from
// the portal alone.
#pragma once

#include <deque>
#include <functional>

#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QString>

class QDBusPendingCallWatcher;

namespace Platform
{
class PortalSettingsWatcher : public QObject
{
    Q_OBJECT

public:
    explicit PortalSettingsWatcher(std::function<void(bool dark)> changed);
    ~PortalSettingsWatcher() override;
    bool Connected() const { return mConnected; }

public slots:
    void SettingChanged(const QDBusMessage& message);
    void NameOwnerChanged(const QDBusMessage& message);
    void OwnerAnswered(QDBusPendingCallWatcher* call);

private:
    // The first owner learnt: the signals that waited for it are judged by it.
    void Known(const QString& owner);
    void Apply(const QDBusMessage& message);

    std::function<void(bool)> mChanged;
    bool mConnected = false;
    // The portal's unique name as the bus last told it; empty while it has none.
    QString mOwner;
    // Until the bus has answered who owns the portal's name, signals wait here.
    bool mOwnerKnown = false;
    std::deque<QDBusMessage> mWaiting;
};
} // namespace Platform
