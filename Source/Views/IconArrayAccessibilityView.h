// One item of an icon array as assistive technologies see it: a button with the item's name,
// its frame on screen, and a press that selects the item and commits. The element outlives
// neither the view's answer nor the view: it holds the array weakly and does nothing once it
// has gone. Main thread only.
#pragma once

#include <atomic>

#include <QAccessibleInterface>
#include <QPointer>
#include <QRectF>

class IconArrayBase;

class IconArrayAccessibilityView : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    IconArrayAccessibilityView(QAccessible::Role role, const QRect& frame, const QRectF& frameInParentSpace,
                               const QString& label, IconArrayBase* parent);

    // Refreshed each time the array lists its children.
    void Update(const QRect& frame, const QRectF& frameInParentSpace, const QString& label, IconArrayBase* parent);
    QRectF accessibilityFrameInParentSpace() const;
    bool accessibilityPerformPress();

    // QAccessibleInterface
    bool isValid() const override { return !i_parent.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return i_accessibilityFrame; }
    QAccessible::Role role() const override { return mRole; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleActionInterface
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QAccessible::Role mRole;
    QPointer<IconArrayBase> i_parent;
    QString i_accessibilityLabel;
    QRect i_accessibilityFrame;
    // Read and written whole: a reader never sees half of an update.
    mutable std::atomic_flag mFrameLock = ATOMIC_FLAG_INIT;
    QRectF i_accessibilityFrameInParentSpace;
};
