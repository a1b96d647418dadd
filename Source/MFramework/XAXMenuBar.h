// An application's menu bar and the searches over its items; each forwards to the statics of
// XAXMenuItemElement with this menu bar. An empty menu bar finds nothing.
#pragma once

#include <optional>

#include <QList>
#include <QStringList>
#include <QVariant>

#include "MFramework/XAXUIElement.h"

class XAXMenuBar : public XAXUIElement
{
public:
    XAXMenuBar() = default;
    XAXMenuBar(const Platform::AccessibleElement& element) : XAXUIElement(element) {}
    // Anchors the virtual table in one object file.
    virtual void FixNoOutOfLineVirtualMethodIssue();

    Platform::AccessibleElement CopyMenuItemWithPath(const QVariant& path) const;
    Platform::AccessibleElement CopyMenuItemWithTitle(const std::optional<QString>& title) const;
    Platform::AccessibleElement CopyMenuItemWithTitleContaining(const std::optional<QString>& title) const;
    Platform::AccessibleElement CopyMenuItemWithTitleMatching(const std::optional<QString>& title) const;
    Platform::AccessibleElement CopyMenuItemWithShortcut(uint32_t modifiers,
                                                         const std::optional<QString>& shortcut) const;
    std::optional<QList<QStringList>> FindAllMenuPaths() const;
};
