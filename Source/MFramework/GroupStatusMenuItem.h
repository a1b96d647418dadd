// Stand-in: one entry of a macro group's menu-bar menu, as the status menu will read it.
#pragma once

#include <QString>

#include "MFramework/XIcon.h"

struct GroupStatusMenuItem
{
    QString macroUID;
    QString macroName;
    XIcon macroIcon;
    // The group-status-menu trigger's title; empty when the macro is listed without one.
    QString triggerTitle;
};
