// Reads arbitrary texts as a folder's ".directory" file and sets its icon. The result has exactly
// one Icon key in its "[Desktop Entry]" group, the given name, keeps every line outside that
// key, and setting the same icon again changes nothing; any crash, hang, leak, undefined
// behaviour or disagreement is a finding.
#include <cstdint>
#include <cstdlib>

#include <QList>
#include <QString>

#include "FuzzSupport.h"
#include "Platform/Platform.h"
#include "Utility/Files/DirectoryIconEntry.h"

namespace
{

void Check(const QString& text)
{
    const QByteArray file = text.toUtf8();
    const QString icon = QStringLiteral("/home/u/.local/share/Quavrel/File Icons/a.png");
    const QByteArray once = DirectoryIconEntry::WithIcon(file, icon);
    if (DirectoryIconEntry::WithIcon(once, icon) != once)
        std::abort();
    bool inGroup = false;
    int icons = 0;
    for (const QByteArray& line : once.split('\n'))
    {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith('['))
            inGroup = trimmed == "[Desktop Entry]" && icons == 0;
        else if (inGroup && (trimmed.startsWith("Icon=") || trimmed.startsWith("Icon =")))
        {
            ++icons;
            if (line != "Icon=" + icon.toUtf8())
                std::abort();
        }
    }
    if (icons != 1)
        std::abort();
    // Every line of the file that is not an icon key is still there.
    for (const QByteArray& line : file.split('\n'))
        if (!line.trimmed().startsWith("Icon") && !line.isEmpty() && !once.contains(line))
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QVFuzzPrivateFolder();
    Platform::RecordMainThread();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QVFuzzTexts(data, size, Check);
    return 0;
}
