#include "Platform/MemoryPasteboard.h"

namespace Platform
{

QVResult<void> MemoryPasteboard::Write(PasteboardContents contents)
{
    mContents = std::move(contents);
    ++mChangeCount;
    Changed();
    return {};
}

QVResult<QStringList> MemoryPasteboard::Types()
{
    QStringList types;
    for (const PasteboardEntry& entry : mContents)
        types.append(entry.mimeType);
    return types;
}

QVResult<QByteArray> MemoryPasteboard::Read(const QString& mimeType)
{
    for (const PasteboardEntry& entry : mContents)
        if (entry.mimeType == mimeType)
            return entry.Bytes();
    return QVFailure(PasteboardTypeMissing(mimeType));
}

} // namespace Platform
