#include "MFramework/XAXMenuBar.h"

#include "MFramework/XAXMenuItemElement.h"

using Platform::AccessibleElement;

void XAXMenuBar::FixNoOutOfLineVirtualMethodIssue() {}

AccessibleElement XAXMenuBar::CopyMenuItemWithPath(const QVariant& path) const
{
    if (IsEmpty())
        return {};
    return XAXMenuItemElement::CopyMenuItemWithPath(mElement, path);
}

AccessibleElement XAXMenuBar::CopyMenuItemWithTitle(const std::optional<QString>& title) const
{
    if (IsEmpty())
        return {};
    return XAXMenuItemElement::CopyMenuItemWithTitle(mElement, title);
}

AccessibleElement XAXMenuBar::CopyMenuItemWithTitleContaining(const std::optional<QString>& title) const
{
    if (IsEmpty())
        return {};
    return XAXMenuItemElement::CopyMenuItemWithTitleContaining(mElement, title);
}

AccessibleElement XAXMenuBar::CopyMenuItemWithTitleMatching(const std::optional<QString>& title) const
{
    if (IsEmpty())
        return {};
    return XAXMenuItemElement::CopyMenuItemWithTitleMatching(mElement, title);
}

AccessibleElement XAXMenuBar::CopyMenuItemWithShortcut(uint32_t modifiers,
                                                       const std::optional<QString>& shortcut) const
{
    if (IsEmpty())
        return {};
    return XAXMenuItemElement::CopyMenuItemWithShortcut(mElement, modifiers, shortcut);
}

std::optional<QList<QStringList>> XAXMenuBar::FindAllMenuPaths() const
{
    return XAXMenuItemElement::FindAllMenuPaths(mElement);
}
