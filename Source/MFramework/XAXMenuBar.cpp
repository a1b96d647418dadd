#include "MFramework/XAXMenuBar.h"

void XAXMenuBar::FixNoOutOfLineVirtualMethodIssue() {}
