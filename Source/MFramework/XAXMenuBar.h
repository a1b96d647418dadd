// An application's menu bar (its searches come with the menu-bar search).
#pragma once

#include "MFramework/XAXUIElement.h"

class XAXMenuBar : public XAXUIElement
{
public:
    XAXMenuBar() = default;
    XAXMenuBar(const Platform::AccessibleElement& element) : XAXUIElement(element) {}
    // Anchors the virtual table in one object file.
    virtual void FixNoOutOfLineVirtualMethodIssue();
};
