// Element trees that tests seed, served as other applications' elements: any thread, under one
// lock. Writes and actions are written to the event log ("perform AXPress on OK", "set AXSize of
// Untitled"), and a checkbox or radio button pressed flips its AXValue between 0 and 1.
//
// A process without a seeded tree that the installed simulated desktop runs is served from that
// desktop, made afresh at each ApplicationElement: its windows (with their controls: a control
// with a value is a checkbox, others buttons) and its menu bar (an item with a menu has that
// menu, role AXMenu, as its one child, as applications give it). Their handles stay the same
// from one making to the next; their windows' frames and states are written through the
// desktop (the layer answers them unsupported).
#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "Platform/Accessibility.h"
#include "Platform/Desktop.h"

namespace Platform
{

class SimulatedAccessibility final : public Accessibility
{
public:
    QString Name() const override { return QStringLiteral("simulated"); }
    bool IsEnabled() override;
    bool SetEnabled(bool enabled) override;

    AccessibleElement ApplicationElement(qint64 processIdentifier) override;
    // The process set by SetFrontProcessIdentifier, else the installed desktop's front
    // application when that desktop is the simulated one.
    qint64 FrontProcessIdentifier() override;
    // AXChildren and AXParent come from the tree; an application's AXWindows are its children
    // with the role AXWindow, its AXMenuBar the child with the role AXMenuBar, its
    // AXFocusedWindow and AXMainWindow the first window whose AXFocused or AXMain is true (an
    // attribute seeded under those names wins).
    QVariant CopyAttributeValue(const AccessibleElement& element, const QString& attribute) override;
    QStringList AttributeNames(const AccessibleElement& element) override;
    // Only attributes the element has can be written.
    int SetAttributeValue(const AccessibleElement& element, const QString& attribute, const QVariant& value) override;
    int ProcessIdentifier(const AccessibleElement& element, qint64* processIdentifier) override;
    std::optional<QStringList> ActionNames(const AccessibleElement& element) override;
    int PerformAction(const AccessibleElement& element, const QString& action) override;
    void Async(std::function<void()> job) override;
    bool IsAccessibilityThread() const override;

    // Observers of a process with a seeded tree (0 for any other); notifications are added on
    // elements the tree has.
    quint64 CreateObserver(qint64 processIdentifier, ObserverCallback callback) override;
    int AddNotification(quint64 observer, const AccessibleElement& element, const QString& notification) override;
    int RemoveNotification(quint64 observer, const AccessibleElement& element, const QString& notification) override;
    void DestroyObserver(quint64 observer) override;
    // Sends `notification` from `element` to the observers that added it there or on its
    // application element; they hear it on the main thread.
    void PostNotification(const AccessibleElement& element, const QString& notification);
    // Names that have no counterpart, as on a platform that lacks their event.
    void SetUnsupportedNotifications(QStringList notifications);

    // Seeding. An application replaces any earlier one of the process.
    AccessibleElement AddApplication(qint64 processIdentifier, QVariantMap attributes);
    AccessibleElement AddElement(const AccessibleElement& parent, QVariantMap attributes,
                                 QStringList actions = {});
    void SetAttribute(const AccessibleElement& element, const QString& attribute, const QVariant& value);
    // The application's elements go: reads of them fail from now on.
    void RemoveApplication(qint64 processIdentifier);
    void SetFrontProcessIdentifier(qint64 processIdentifier);
    // The next writes of `attribute` on `element` (or the next performs of that action) answer
    // these results in turn; 0 is accepted.
    void QueueResults(const AccessibleElement& element, const QString& attributeOrAction, std::vector<int> results);
    // Runs before every read is answered, on the reading thread, outside the lock: tests change
    // the world in the middle of a walk with it.
    void SetReadHook(std::function<void(const AccessibleElement& element, const QString& attribute)> hook);
    std::vector<QString> EventLog() const;

private:
    struct Node
    {
        qint64 processIdentifier = 0;
        QString parent; // path; empty for an application
        std::vector<QString> children;
        QVariantMap attributes;
        QStringList actions;
        bool fromDesktop = false;
    };
    void MakeFromDesktop(qint64 processIdentifier);
    void AddMenuItems(const QString& parent, qint64 processIdentifier, const std::vector<DesktopMenuItem>& items,
                      const QString& role);
    const Node* Find(const AccessibleElement& element) const;
    Node* Find(const AccessibleElement& element);
    AccessibleElement Handle(const QString& path) const;
    QString TitleOf(const Node& node) const;
    int NextResult(const AccessibleElement& element, const QString& name);
    void RunReadHook(const AccessibleElement& element, const QString& attribute);

    mutable std::mutex mMutex;
    std::map<QString, Node> mNodes; // by path
    std::map<qint64, QString> mApplications;
    std::map<std::pair<QString, QString>, std::vector<int>> mResults;
    std::function<void(const AccessibleElement&, const QString&)> mReadHook;
    std::vector<QString> mEventLog;
    struct Observer
    {
        qint64 processIdentifier = 0;
        std::vector<std::pair<QString, QString>> added; // element path, notification
    };
    std::map<quint64, Observer> mObservers;
    QStringList mUnsupportedNotifications;
    qint64 mFront = 0;
    quint64 mNextNode = 1;
    bool mEnabled = true;
};

} // namespace Platform
