// A status-notifier watcher and host of the test's own on its private session bus, walking a
// published item's menu as a panel does: the layout read over dbusmenu, AboutToShow before a
// submenu is read, and "clicked" events sent to items.
#pragma once

#include <optional>

#include <QDBusConnection>
#include <QtGui/QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace TestSupport
{

// One item of a menu's layout: its dbusmenu id, label (mnemonic marks removed), and children.
struct FakeHostMenuItem
{
    int id = 0;
    QString label;
    QString type;
    bool visible = true;
    bool enabled = true;
    // A picture sent with the item (PNG bytes or a theme icon's name).
    bool hasIcon = false;
    // A check mark shown beside it.
    bool checked = false;
    std::vector<FakeHostMenuItem> children;
};

class FakeStatusNotifierHost : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ IsStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ RegisteredStatusNotifierItems)
public:
    FakeStatusNotifierHost();
    ~FakeStatusNotifierHost() override;
    // Whether the watcher's name is ours on the session bus.
    bool IsServing() const { return mServing; }

    bool IsStatusNotifierHostRegistered() const { return true; }
    int ProtocolVersion() const { return 0; }
    QStringList RegisteredStatusNotifierItems() const { return mItems; }
    // The bus name of the first registered item, once one registered.
    std::optional<QString> Item() const;

    // Every RegisterStatusNotifierItem call so far, repeats included.
    int RegistrationCount() const { return mRegistrations; }

    // The item's menu from `parent` down, after AboutToShow on `parent`; of the item `service`,
    // else of the first one.
    std::optional<FakeHostMenuItem> OpenMenu(int parent = 0, const QString& service = {});
    // The item labelled `label` among `menu`'s children, found at any depth.
    static const FakeHostMenuItem* Find(const FakeHostMenuItem& menu, const QString& label);
    bool Click(int id, const QString& service = {});
    // The title of the item's tool tip, as a panel reads it.
    std::optional<QString> ToolTipTitle(const QString& service);
    // The item's icon as a panel draws it: the smallest of the pictures it sends (the item of
    // `service`, else the first one).
    std::optional<QImage> IconPixmap(const QString& service = {});

public slots:
    void RegisterStatusNotifierItem(const QString& service);
    void RegisterStatusNotifierHost(const QString& service);

signals:
    void StatusNotifierItemRegistered(const QString& service);

private:
    QDBusConnection mBus;
    bool mServing = false;
    QStringList mItems;
    int mRegistrations = 0;
};

} // namespace TestSupport
