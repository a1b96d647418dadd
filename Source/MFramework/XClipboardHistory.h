// Stand-in: the clipboard history comes with the clipboard actions; until then there is no
// history to bring up to date.
#pragma once

class XClipboardHistory
{
public:
    // Records the system clipboard in the history when it changed since the last sync.
    static void Sync();
};
