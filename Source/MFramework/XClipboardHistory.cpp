#include "MFramework/XClipboardHistory.h"

void XClipboardHistory::Sync() {}
