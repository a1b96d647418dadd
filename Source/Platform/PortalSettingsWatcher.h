// Receives the desktop portal's SettingChanged signal, which QtDBus delivers only to a slot.
#pragma once

#include <functional>

#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QString>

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

private:
    std::function<void(bool)> mChanged;
    bool mConnected = false;
};
} // namespace Platform
