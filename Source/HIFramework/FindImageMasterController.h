// The found-image overlay: one borderless, click-through, topmost window over each match of an
// image search, shown for two seconds. It never takes focus, so the search that showed it does
// not change which window a macro works on.
#pragma once

#include <cstdint>
#include <vector>

#include <QRectF>

class FindImageMasterController
{
public:
    // Main thread. Shows every match (screen coordinates); the first is marked chosen when the
    // search found it uniquely, the rest as further matches, or all as rejected when a unique
    // match was required and not found. An empty list shows nothing. Without a GUI application
    // there are no windows: that is logged once and nothing is shown.
    static void AddMatches(const std::vector<QRectF>& matches, bool matchWithoutDuplicates, bool requiresUniqueMatch);
    // The window number of the oldest overlay window still shown (the lowest of them, so a
    // capture below it leaves them all out), 0 when none is.
    static uint64_t WindowID();
    // How many overlay windows are shown now.
    static size_t ShownCount();

    static constexpr double kShowSeconds = 2.0;
};
