// One item of a menu (its path and key equivalent come with the menu-bar search).
#pragma once

#include "MFramework/XAXUIElement.h"

class XAXMenuItemElement : public XAXUIElement
{
public:
    XAXMenuItemElement() = default;
    XAXMenuItemElement(const Platform::AccessibleElement& element) : XAXUIElement(element) {}
    // Anchors the virtual table in one object file.
    virtual void FixNoOutOfLineVirtualMethodIssue();
};
