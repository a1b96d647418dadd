#include "Platform/Simulated/SimulatedAccessibility.h"

#include <algorithm>
#include <cmath>

#include "Platform/Desktop.h"
#include "Platform/XDispatchQueue.h"

namespace Platform
{

namespace
{
const QString kBus = QStringLiteral(":simulated.accessibility");
thread_local bool tOnAccessibilityQueue = false;

QString RoleOf(const QVariantMap& attributes)
{
    return attributes.value(QStringLiteral("AXRole")).toString();
}
bool IsTrue(const QVariant& value)
{
    return value.typeId() == QMetaType::Bool && value.toBool();
}
} // namespace

bool SimulatedAccessibility::IsEnabled()
{
    std::lock_guard lock(mMutex);
    return mEnabled;
}

bool SimulatedAccessibility::SetEnabled(bool enabled)
{
    std::lock_guard lock(mMutex);
    mEnabled = enabled;
    return true;
}

const SimulatedAccessibility::Node* SimulatedAccessibility::Find(const AccessibleElement& element) const
{
    if (element.bus != kBus)
        return nullptr;
    const auto found = mNodes.find(element.path);
    return found == mNodes.end() ? nullptr : &found->second;
}

SimulatedAccessibility::Node* SimulatedAccessibility::Find(const AccessibleElement& element)
{
    return const_cast<Node*>(std::as_const(*this).Find(element));
}

AccessibleElement SimulatedAccessibility::Handle(const QString& path) const
{
    return AccessibleElement{kBus, path};
}

QString SimulatedAccessibility::TitleOf(const Node& node) const
{
    const QVariant title = node.attributes.value(QStringLiteral("AXTitle"));
    if (title.typeId() == QMetaType::QString && !title.toString().isEmpty())
        return title.toString();
    return node.attributes.value(QStringLiteral("AXDescription")).toString();
}

void SimulatedAccessibility::RunReadHook(const AccessibleElement& element, const QString& attribute)
{
    std::function<void(const AccessibleElement&, const QString&)> hook;
    {
        std::lock_guard lock(mMutex);
        hook = mReadHook;
    }
    if (hook)
        hook(element, attribute);
}

AccessibleElement SimulatedAccessibility::ApplicationElement(qint64 processIdentifier)
{
    {
        std::lock_guard lock(mMutex);
        const auto found = mApplications.find(processIdentifier);
        if (found != mApplications.end() && !mNodes.at(found->second).fromDesktop)
            return Handle(found->second);
    }
    MakeFromDesktop(processIdentifier);
    std::lock_guard lock(mMutex);
    const auto found = mApplications.find(processIdentifier);
    return found == mApplications.end() ? AccessibleElement() : Handle(found->second);
}

void SimulatedAccessibility::AddMenuItems(const QString& parent, qint64 processIdentifier,
                                          const std::vector<DesktopMenuItem>& items, const QString& role)
{
    int index = 0;
    for (const DesktopMenuItem& item : items)
    {
        const QString path = parent + QStringLiteral("/m%1").arg(index++);
        QVariantMap attributes{{QStringLiteral("AXRole"), role},
                               {QStringLiteral("AXTitle"), item.title},
                               {QStringLiteral("AXEnabled"), item.enabled},
                               {QStringLiteral("AXHidden"), item.hidden}};
        if (!item.keyEquivalent.isEmpty())
        {
            attributes.insert(QStringLiteral("AXMenuItemCmdChar"), item.keyEquivalent);
            // Carbon mask to AX flags: 1 Shift, 2 Option, 4 Control, 8 without Command.
            qint64 flags = (item.keyModifiers & 0x100) ? 0 : 8;
            flags |= (item.keyModifiers & 0x200) ? 1 : 0;
            flags |= (item.keyModifiers & 0x800) ? 2 : 0;
            flags |= (item.keyModifiers & 0x1000) ? 4 : 0;
            attributes.insert(QStringLiteral("AXMenuItemCmdModifiers"), flags);
        }
        if (!item.mark.isEmpty())
            attributes.insert(QStringLiteral("AXMenuItemMarkChar"), item.mark);
        mNodes[parent].children.push_back(path);
        mNodes[path] = Node{processIdentifier, parent, {}, attributes, {QStringLiteral("AXPress")}, true};
        if (item.items.empty())
            continue;
        // As applications give it: an item that opens a menu has that menu as its one child.
        const QString menu = path + QStringLiteral("/menu");
        mNodes[path].children.push_back(menu);
        mNodes[menu] = Node{processIdentifier, path, {}, {{QStringLiteral("AXRole"), QStringLiteral("AXMenu")}}, {}, true};
        AddMenuItems(menu, processIdentifier, item.items, QStringLiteral("AXMenuItem"));
    }
}

void SimulatedAccessibility::MakeFromDesktop(qint64 processIdentifier)
{
    const auto desktop = XDesktop::CurrentShared();
    if (!desktop || desktop->Name() != QLatin1String("simulated"))
        return;
    const auto applications = desktop->RunningApplications();
    if (!applications)
        return;
    const auto application = std::find_if(applications->begin(), applications->end(),
                                          [&](const DesktopApplication& each)
                                          { return each.processIdentifier == processIdentifier; });
    if (application == applications->end())
        return;
    const auto windows = desktop->Windows().value_or(std::vector<DesktopWindow>());
    const auto menus = desktop->MenuBar(processIdentifier).value_or(std::vector<DesktopMenuItem>());
    std::vector<std::pair<DesktopWindow, std::vector<DesktopControl>>> own;
    for (const DesktopWindow& window : windows)
        if (window.processIdentifier == processIdentifier)
            own.emplace_back(window, desktop->Controls(window.windowNumber).value_or(std::vector<DesktopControl>()));

    std::lock_guard lock(mMutex);
    const QString root = QStringLiteral("/org/a11y/simulated/desktop/%1").arg(processIdentifier);
    std::erase_if(mNodes, [&](const auto& entry)
                  { return entry.second.fromDesktop && entry.second.processIdentifier == processIdentifier; });
    mNodes[root] = Node{processIdentifier, {}, {}, {{QStringLiteral("AXRole"), QStringLiteral("AXApplication")},
                                                   {QStringLiteral("AXTitle"), application->name}}, {}, true};
    mApplications[processIdentifier] = root;
    const QString menuBar = root + QStringLiteral("/menubar");
    mNodes[root].children.push_back(menuBar);
    mNodes[menuBar] = Node{processIdentifier, root, {}, {{QStringLiteral("AXRole"), QStringLiteral("AXMenuBar")}}, {}, true};
    AddMenuItems(menuBar, processIdentifier, menus, QStringLiteral("AXMenuBarItem"));
    for (const auto& [window, controls] : own)
    {
        const QString path = root + QStringLiteral("/w%1").arg(window.windowNumber);
        QVariantMap attributes{{QStringLiteral("AXRole"), QStringLiteral("AXWindow")},
                               {QStringLiteral("AXPosition"), window.frame.topLeft()},
                               {QStringLiteral("AXSize"), window.frame.size()},
                               {QStringLiteral("AXFocused"), window.focused},
                               {QStringLiteral("AXMain"), window.main},
                               {QStringLiteral("AXMinimized"), !window.onScreen},
                               {QStringLiteral("AXFullScreen"), window.fullScreen}};
        if (window.title)
            attributes.insert(QStringLiteral("AXTitle"), *window.title);
        if (!window.subrole.isEmpty())
            attributes.insert(QStringLiteral("AXSubrole"), window.subrole);
        mNodes[root].children.push_back(path);
        mNodes[path] = Node{processIdentifier, root, {}, attributes, {}, true};
        int index = 0;
        for (const DesktopControl& control : controls)
        {
            const QString controlPath = path + QStringLiteral("/c%1").arg(index++);
            QVariantMap controlAttributes{
                {QStringLiteral("AXRole"), control.value ? QStringLiteral("AXCheckBox") : QStringLiteral("AXButton")},
                {QStringLiteral("AXTitle"), control.name},
                {QStringLiteral("AXEnabled"), control.enabled},
                {QStringLiteral("AXHidden"), control.hidden}};
            if (control.value)
            {
                const double value = *control.value;
                controlAttributes.insert(QStringLiteral("AXValue"),
                                         value == std::floor(value) ? QVariant(qint64(value)) : QVariant(value));
            }
            mNodes[path].children.push_back(controlPath);
            mNodes[controlPath] = Node{processIdentifier, path, {}, controlAttributes, {QStringLiteral("AXPress")}, true};
        }
    }
}

qint64 SimulatedAccessibility::FrontProcessIdentifier()
{
    {
        std::lock_guard lock(mMutex);
        if (mFront != 0)
            return mFront;
    }
    const auto desktop = XDesktop::CurrentShared();
    if (!desktop || desktop->Name() != QLatin1String("simulated"))
        return 0;
    const auto applications = desktop->RunningApplications();
    if (!applications)
        return 0;
    for (const DesktopApplication& application : *applications)
        if (!application.background)
            return application.processIdentifier;
    return 0;
}

QVariant SimulatedAccessibility::CopyAttributeValue(const AccessibleElement& element, const QString& attribute)
{
    RunReadHook(element, attribute);
    std::lock_guard lock(mMutex);
    const Node* node = Find(element);
    if (!node)
        return {};
    if (attribute == QLatin1String("AXChildren"))
    {
        QVariantList children;
        for (const QString& child : node->children)
            children.append(QVariant::fromValue(Handle(child)));
        return children;
    }
    if (attribute == QLatin1String("AXParent"))
        return node->parent.isEmpty() ? QVariant() : QVariant::fromValue(Handle(node->parent));
    if (const auto seeded = node->attributes.find(attribute); seeded != node->attributes.end())
        return *seeded;
    if (!node->parent.isEmpty())
        return {};
    // Application attributes the tree answers.
    const bool windows = attribute == QLatin1String("AXWindows");
    const bool menuBar = attribute == QLatin1String("AXMenuBar");
    const bool focused = attribute == QLatin1String("AXFocusedWindow");
    const bool main = attribute == QLatin1String("AXMainWindow");
    if (!windows && !menuBar && !focused && !main)
        return {};
    QVariantList list;
    for (const QString& path : node->children)
    {
        const Node& child = mNodes.at(path);
        const QString role = RoleOf(child.attributes);
        if (menuBar && role == QLatin1String("AXMenuBar"))
            return QVariant::fromValue(Handle(path));
        if (role != QLatin1String("AXWindow"))
            continue;
        if (windows)
            list.append(QVariant::fromValue(Handle(path)));
        else if ((focused && IsTrue(child.attributes.value(QStringLiteral("AXFocused")))) ||
                 (main && IsTrue(child.attributes.value(QStringLiteral("AXMain")))))
            return QVariant::fromValue(Handle(path));
    }
    return windows ? QVariant(list) : QVariant();
}

QStringList SimulatedAccessibility::AttributeNames(const AccessibleElement& element)
{
    std::lock_guard lock(mMutex);
    const Node* node = Find(element);
    if (!node)
        return {};
    QStringList names = node->attributes.keys();
    names << QStringLiteral("AXChildren");
    if (!node->parent.isEmpty())
        names << QStringLiteral("AXParent");
    return names;
}

int SimulatedAccessibility::NextResult(const AccessibleElement& element, const QString& name)
{
    const auto found = mResults.find({element.path, name});
    if (found == mResults.end() || found->second.empty())
        return kAXErrorSuccess;
    const int result = found->second.front();
    found->second.erase(found->second.begin());
    return result;
}

int SimulatedAccessibility::SetAttributeValue(const AccessibleElement& element, const QString& attribute,
                                              const QVariant& value)
{
    std::lock_guard lock(mMutex);
    Node* node = Find(element);
    if (!node)
        return kAXErrorInvalidUIElement;
    if (!node->attributes.contains(attribute))
        return kAXErrorAttributeUnsupported;
    // The desktop's windows are changed through the desktop.
    static const QStringList kWindowAttributes = {QStringLiteral("AXPosition"), QStringLiteral("AXSize"),
                                                  QStringLiteral("AXMain"), QStringLiteral("AXMinimized"),
                                                  QStringLiteral("AXFullScreen")};
    if (node->fromDesktop && kWindowAttributes.contains(attribute))
        return kAXErrorAttributeUnsupported;
    if (const int result = NextResult(element, attribute); result != kAXErrorSuccess)
        return result;
    node->attributes.insert(attribute, value);
    mEventLog.push_back(QStringLiteral("set %1 of %2").arg(attribute, TitleOf(*node)));
    return kAXErrorSuccess;
}

int SimulatedAccessibility::ProcessIdentifier(const AccessibleElement& element, qint64* processIdentifier)
{
    std::lock_guard lock(mMutex);
    const Node* node = Find(element);
    if (processIdentifier)
        *processIdentifier = node ? node->processIdentifier : 0;
    return node ? kAXErrorSuccess : kAXErrorInvalidUIElement;
}

std::optional<QStringList> SimulatedAccessibility::ActionNames(const AccessibleElement& element)
{
    RunReadHook(element, QStringLiteral("AXActions"));
    std::lock_guard lock(mMutex);
    const Node* node = Find(element);
    if (!node)
        return std::nullopt;
    return node->actions;
}

int SimulatedAccessibility::PerformAction(const AccessibleElement& element, const QString& action)
{
    std::lock_guard lock(mMutex);
    Node* node = Find(element);
    if (!node)
        return kAXErrorInvalidUIElement;
    if (!node->actions.contains(action))
        return kAXErrorActionUnsupported;
    if (const int result = NextResult(element, action); result != kAXErrorSuccess)
        return result;
    const QString role = RoleOf(node->attributes);
    if (action == QLatin1String("AXPress") &&
        (role == QLatin1String("AXCheckBox") || role == QLatin1String("AXRadioButton")))
    {
        const qint64 value = node->attributes.value(QStringLiteral("AXValue")).toLongLong();
        node->attributes.insert(QStringLiteral("AXValue"), qint64(value == 0 ? 1 : 0));
    }
    mEventLog.push_back(QStringLiteral("perform %1 on %2").arg(action, TitleOf(*node)));
    return kAXErrorSuccess;
}

void SimulatedAccessibility::Async(std::function<void()> job)
{
    static auto* queue = new XDispatchQueue(QStringLiteral("accessibility.simulated"));
    queue->Async(
        [job = std::move(job)]
        {
            tOnAccessibilityQueue = true;
            job();
            tOnAccessibilityQueue = false;
        });
}

bool SimulatedAccessibility::IsAccessibilityThread() const
{
    return tOnAccessibilityQueue;
}

AccessibleElement SimulatedAccessibility::AddApplication(qint64 processIdentifier, QVariantMap attributes)
{
    RemoveApplication(processIdentifier);
    std::lock_guard lock(mMutex);
    const QString path = QStringLiteral("/org/a11y/simulated/%1").arg(mNextNode++);
    if (!attributes.contains(QStringLiteral("AXRole")))
        attributes.insert(QStringLiteral("AXRole"), QStringLiteral("AXApplication"));
    mNodes[path] = Node{processIdentifier, {}, {}, std::move(attributes), {}};
    mApplications[processIdentifier] = path;
    return Handle(path);
}

AccessibleElement SimulatedAccessibility::AddElement(const AccessibleElement& parent, QVariantMap attributes,
                                                     QStringList actions)
{
    std::lock_guard lock(mMutex);
    Node* parentNode = Find(parent);
    if (!parentNode)
        return {};
    const QString path = QStringLiteral("/org/a11y/simulated/%1").arg(mNextNode++);
    parentNode->children.push_back(path);
    mNodes[path] = Node{parentNode->processIdentifier, parent.path, {}, std::move(attributes), std::move(actions)};
    return Handle(path);
}

void SimulatedAccessibility::SetAttribute(const AccessibleElement& element, const QString& attribute,
                                          const QVariant& value)
{
    std::lock_guard lock(mMutex);
    if (Node* node = Find(element))
    {
        if (value.isValid())
            node->attributes.insert(attribute, value);
        else
            node->attributes.remove(attribute);
    }
}

void SimulatedAccessibility::RemoveApplication(qint64 processIdentifier)
{
    std::lock_guard lock(mMutex);
    mApplications.erase(processIdentifier);
    std::erase_if(mNodes, [&](const auto& entry) { return entry.second.processIdentifier == processIdentifier; });
}

void SimulatedAccessibility::SetFrontProcessIdentifier(qint64 processIdentifier)
{
    std::lock_guard lock(mMutex);
    mFront = processIdentifier;
}

void SimulatedAccessibility::QueueResults(const AccessibleElement& element, const QString& attributeOrAction,
                                          std::vector<int> results)
{
    std::lock_guard lock(mMutex);
    mResults[{element.path, attributeOrAction}] = std::move(results);
}

void SimulatedAccessibility::SetReadHook(
    std::function<void(const AccessibleElement& element, const QString& attribute)> hook)
{
    std::lock_guard lock(mMutex);
    mReadHook = std::move(hook);
}

std::vector<QString> SimulatedAccessibility::EventLog() const
{
    std::lock_guard lock(mMutex);
    return mEventLog;
}

quint64 SimulatedAccessibility::CreateObserver(qint64 processIdentifier, ObserverCallback callback)
{
    {
        std::lock_guard lock(mMutex);
        if (processIdentifier <= 0 || !mApplications.count(processIdentifier))
            return 0;
    }
    const quint64 token = KeepObserverCallback(std::move(callback));
    std::lock_guard lock(mMutex);
    mObservers[token].processIdentifier = processIdentifier;
    return token;
}

int SimulatedAccessibility::AddNotification(quint64 observer, const AccessibleElement& element,
                                            const QString& notification)
{
    std::unique_lock lock(mMutex);
    const auto found = mObservers.find(observer);
    const Node* node = Find(element);
    if (found == mObservers.end() || !node || node->processIdentifier != found->second.processIdentifier)
        return kAXErrorInvalidUIElement;
    if (mUnsupportedNotifications.contains(notification))
    {
        lock.unlock();
        LogNotificationUnavailable(notification);
        return kAXErrorNotificationUnsupported;
    }
    auto& added = found->second.added;
    const std::pair<QString, QString> entry{element.path, notification};
    if (std::find(added.begin(), added.end(), entry) == added.end())
        added.push_back(entry);
    return kAXErrorSuccess;
}

int SimulatedAccessibility::RemoveNotification(quint64 observer, const AccessibleElement& element,
                                               const QString& notification)
{
    std::lock_guard lock(mMutex);
    const auto found = mObservers.find(observer);
    if (found == mObservers.end())
        return kAXErrorInvalidUIElement;
    auto& added = found->second.added;
    const auto entry = std::find(added.begin(), added.end(), std::make_pair(element.path, notification));
    if (entry == added.end())
        return kAXErrorFailure;
    added.erase(entry);
    return kAXErrorSuccess;
}

void SimulatedAccessibility::DestroyObserver(quint64 observer)
{
    {
        std::lock_guard lock(mMutex);
        mObservers.erase(observer);
    }
    ForgetObserverCallback(observer);
}

void SimulatedAccessibility::PostNotification(const AccessibleElement& element, const QString& notification)
{
    std::vector<quint64> hearing;
    {
        std::lock_guard lock(mMutex);
        const Node* node = Find(element);
        if (!node)
            return;
        const auto application = mApplications.find(node->processIdentifier);
        const QString applicationPath = application == mApplications.end() ? QString() : application->second;
        for (const auto& [token, observer] : mObservers)
        {
            if (observer.processIdentifier != node->processIdentifier)
                continue;
            for (const auto& [path, name] : observer.added)
                if (name == notification && (path == element.path || path == applicationPath))
                {
                    hearing.push_back(token);
                    break;
                }
        }
    }
    for (const quint64 token : hearing)
        DeliverNotification(token, element, notification);
}

void SimulatedAccessibility::SetUnsupportedNotifications(QStringList notifications)
{
    std::lock_guard lock(mMutex);
    mUnsupportedNotifications = std::move(notifications);
}

} // namespace Platform
