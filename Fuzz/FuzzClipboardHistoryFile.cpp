// Reads arbitrary bytes as the clipboard history file: records of a clipboard and its marks.
// Any crash, leak, hang or oversized allocation is a finding.
#include <cstdint>

#include <QByteArray>
#include <QFile>

#include "Defines/QVPreferences.h"
#include "FuzzSupport.h"
#include "MFramework/XClipboardHistory.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QVFuzzPrivateFolder();
    QVPreferences::Set(QVPreferences::kMaxClipboardHistoryID, uint32_t(20));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QFile file(XClipboardHistory::HistoryFilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();
    XClipboardHistory::ResetForTesting();
    XClipboardHistory::Load();
    for (int i = 0; i < XClipboardHistory::Count(); ++i)
    {
        XClipboardHistory::IsFavorite(i);
        XClipboardHistory::IsSending(i);
    }
    XClipboardHistory::ResetForTesting();
    return 0;
}
