#include "MFramework/XRecentApplicationsList.h"

#include <memory>

#include <QFile>

#include "Defines/QVPreferences.h"
#include "MFramework/XApplicationList.h"
#include "Platform/Platform.h"
#include "Utility/Text/QVRegexExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"
#include "XCAF/XRunningApplicationsList.h"

namespace
{

constexpr qsizetype kMaximumRecent = 100;
const QString kRemoveOne = QStringLiteral("QV_RemoveRecentApplication");
const QString kRemoveAll = QStringLiteral("QV_RemoveRecentApplications");

struct Instance
{
    QStringList recent; // newest first
    std::shared_ptr<BlockNotificationObserver> removeOne;
    std::shared_ptr<BlockNotificationObserver> removeAll;
};

std::unique_ptr<Instance>& Current()
{
    static std::unique_ptr<Instance> instance;
    return instance;
}

bool SaveEnabled()
{
    return QVPreferences::Get(QVPreferences::kSaveRecentApplicationsIDID);
}

void Load(Instance& instance)
{
    instance.recent.clear();
    const QString path = XRecentApplicationsList::FilePath();
    if (!SaveEnabled())
    {
        QFile::remove(path);
        return;
    }
    auto saved = PlistReadFile(path);
    if (!saved || !PlistIsArray(*saved))
        return;
    XApplicationList list;
    list.LoadFromPropertyList(*saved);
    list.DoForEveryValue(
        [&](const XApplicationIdentifier& identifier)
        {
            if (std::optional<QString> existing = identifier.GetPath())
                instance.recent.append(*existing);
        });
}

void Save(const Instance& instance)
{
    const QString path = XRecentApplicationsList::FilePath();
    if (!SaveEnabled())
    {
        QFile::remove(path);
        return;
    }
    XApplicationList list;
    for (const QString& recent : instance.recent)
    {
        XApplicationIdentifier identifier(recent);
        if (identifier.Exists())
            list.AppendValue(std::move(identifier));
    }
    if (auto written = PlistWriteFile(list.CopyToPropertyList(), path); !written)
        XErrorHandler::Alert(QStringLiteral("Save Recent Applications Exception"), "%@", written.error());
}

} // namespace

QString XRecentApplicationsList::FilePath()
{
    return QVPreferences::FilePath(QStringLiteral("Quavrel Recent Applications.plist"));
}

void XRecentApplicationsList::Start()
{
    if (Current())
    {
        QVAssertFailed("!gRecentApplicationsList");
        return;
    }
    Current() = std::make_unique<Instance>();
    Load(*Current());
    Current()->removeOne = BlockNotificationObserver::blockNotificationObserver(
        kRemoveOne,
        [](const std::optional<QVariantMap>& userInfo)
        {
            QVAssertMainThread();
            const std::optional<QString> path =
                userInfo ? PlistString(userInfo->value(QStringLiteral("Application"))) : std::nullopt;
            QVAssertText(path.has_value(), "path");
            if (path && Current())
                Current()->recent.removeAll(*path);
        });
    Current()->removeAll =
        BlockNotificationObserver::blockNotificationObserver(kRemoveAll,
                                                             []
                                                             {
                                                                 QVAssertMainThread();
                                                                 if (Current())
                                                                     Current()->recent.clear();
                                                             });
}

void XRecentApplicationsList::Stop()
{
    if (!Current())
    {
        QVAssertFailed("gRecentApplicationsList");
        return;
    }
    Save(*Current());
    Current().reset();
}

void XRecentApplicationsList::Add(const QVRRunningApplication& application)
{
    if (!application)
    {
        QVAssertFailed("app");
        return;
    }
    if (!Current() || !application.qvr_isEverForegroundApp())
        return;
    const QString& path = application.path();
    if (path.isEmpty())
    {
        QVAssertFailed("path");
        return;
    }
    QStringList& recent = Current()->recent;
    recent.removeAll(path);
    recent.prepend(path);
    while (recent.size() > kMaximumRecent)
        recent.removeLast();
}

void XRecentApplicationsList::Remove(const QVRRunningApplication&) {}

void XRecentApplicationsList::GetRecentlyQuitApplications(XApplicationList& out, long count)
{
    out.Empty();
    if (!Current())
        return;
    for (const QString& path : Current()->recent)
    {
        if (long(out.Count()) >= count)
            break;
        out.AppendValue(XApplicationIdentifier(path));
    }
}

void XRecentApplicationsList::ClearRecentlyQuitApplications()
{
    if (Current())
        Current()->recent.clear();
    XNotificationCenter::PostNotification(kRemoveAll, std::nullopt, true);
}

void XRecentApplicationsList::RemoveRecentlyQuitApplication(const XApplicationIdentifier& application)
{
    const std::optional<QString> path = application.GetPath();
    if (!path)
        return;
    if (Current())
        Current()->recent.removeAll(*path);
    XNotificationCenter::PostNotification(kRemoveOne, QVariantMap{{QStringLiteral("Application"), *path}},
                                          true);
}

QStringList XRecentApplicationsList::Paths()
{
    return Current() ? Current()->recent : QStringList();
}

void XRecentApplicationsList::InstallRunningApplicationsHooks()
{
    XRunningApplicationsList::SetHooks({
        .startRecentApplications = &XRecentApplicationsList::Start,
        .stopRecentApplications = &XRecentApplicationsList::Stop,
        .applicationLaunched = &XRecentApplicationsList::Remove,
        .applicationQuit = &XRecentApplicationsList::Add,
        .matchesPattern = [](const QString& text, const QString& pattern)
        { return qvr::isMatchedByRegex(text, pattern); },
    });
}
