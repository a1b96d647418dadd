// Stand-in: the clipboard history and the system clipboard come with the clipboard actions.
// Until then the clipboard is in memory (the headless engine has no other), and the history
// holds what was placed on it during this run, newest first.
#pragma once

#include <memory>

class XClipboardDataSet;

class XClipboardHistory
{
public:
    // Records the system clipboard in the history when it changed since the last sync.
    static void Sync();
    // 0 is the current clipboard; empty beyond the end of the history. Main thread.
    static std::shared_ptr<XClipboardDataSet> Get(int index);
    // Puts `set` on the clipboard and at the front of the history.
    static void PlaceInClipboard(const std::shared_ptr<XClipboardDataSet>& set, bool addGeneratedFlavour);
};
