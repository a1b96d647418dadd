#include "MFramework/XAXMenuItemElement.h"

void XAXMenuItemElement::FixNoOutOfLineVirtualMethodIssue() {}
