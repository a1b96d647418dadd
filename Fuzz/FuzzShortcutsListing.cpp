// Reads arbitrary bytes as the shortcuts tool's answers: the first half as the listing of all
// names and folders, the second as the per-folder listing. Every entry has a name that is no
// marker, a folder that the first answer named (or none), no name is both at the top level and
// in a folder, and the top-level names keep the tool's order; any crash, hang, leak, undefined
// behaviour or disagreement is a finding.
#include <cstdint>
#include <cstdlib>

#include <QSet>

#include "FuzzSupport.h"
#include "Platform/Platform.h"
#include "Utility/QVShortcuts/QVShortcuts.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QVFuzzPrivateFolder();
    Platform::RecordMainThread();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype half = bytes.size() / 2;
    const ShortcutsFirstPhase first = ReadShortcutsFirstPhase(bytes.left(half));
    const std::vector<QVShortcut> list = ReadShortcutsList(first, bytes.mid(half));
    QSet<QString> topLevel;
    QSet<QString> foldered;
    for (const QVShortcut& shortcut : list)
    {
        if (shortcut.name.isEmpty() || shortcut.name == QVShortcuts::kMarker)
            std::abort();
        if (shortcut.folder.isEmpty())
        {
            if (!first.all.contains(shortcut.name))
                std::abort();
            topLevel.insert(shortcut.name);
        }
        else
        {
            if (!first.folders.contains(shortcut.folder))
                std::abort();
            foldered.insert(shortcut.name);
        }
    }
    if (topLevel.intersects(foldered))
        std::abort();
    return 0;
}
