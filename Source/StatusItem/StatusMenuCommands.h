// The status menu's commands that belong to the layers above the status item.
#pragma once

#include <functional>

// What the menu's commands do in the layers above this one; unset ones are not offered.
struct StatusMenuCommands
{
    std::function<bool()> isDebugging;
    std::function<void()> startDebugging;
    std::function<void()> stopDebugging;
    std::function<void()> showClipboardFlavours;
    std::function<void()> quitEngine;
    std::function<bool()> activeGroupsPaletteVisible;
    std::function<void()> showActiveGroupsPalette;
    std::function<void()> hideActiveGroupsPalette;
};
