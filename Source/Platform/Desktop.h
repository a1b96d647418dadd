// The desktop the engine automates: running applications (and, as later parts need them,
// windows, menus, screens and input). Chosen once at start by --desktop=none|simulated or
// QUAVREL_DESKTOP. The default, `none`, fails every call with "<operation> is not available on
// this system"; `simulated` is an in-memory desktop that tests drive.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

namespace Platform
{

struct DesktopApplication
{
    qint64 processIdentifier = 0;
    QString bundleIdentifier; // may be empty
    QString path;             // the application's file
    QString name;             // display name
    bool background = false;  // a background-only process

    bool operator==(const DesktopApplication& other) const = default;
};

class XDesktop
{
public:
    virtual ~XDesktop() = default;

    virtual QString Name() const = 0;

    // The running applications in order of use, the front application first. nullopt, with
    // `error` set, when the desktop cannot tell.
    virtual std::optional<std::vector<DesktopApplication>> RunningApplications(QString* error) = 0;

    // The desktop in use; `none` until one is installed.
    static XDesktop& Current();
    static std::shared_ptr<XDesktop> CurrentShared();
    static void Install(std::shared_ptr<XDesktop> desktop);
    // "none" or "simulated"; nullptr for an unknown name.
    static std::shared_ptr<XDesktop> Create(const QString& name);
    // The --desktop=NAME argument, else QUAVREL_DESKTOP, else "none".
    static QString ChosenName(const QStringList& arguments);
};

// The message of a desktop that cannot do `operation`.
QString DesktopNotAvailable(const QString& operation);

} // namespace Platform
