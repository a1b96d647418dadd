// A clipboard inside the process: the headless engine's, and the one tests use.
#pragma once

#include "Platform/Pasteboard.h"

namespace Platform
{

class MemoryPasteboard final : public XPasteboard
{
public:
    QString Name() const override { return QStringLiteral("memory"); }
    qint64 ChangeCount() override { return mChangeCount; }
    QVResult<void> Write(PasteboardContents contents) override;
    QVResult<QStringList> Types() override;
    QVResult<QByteArray> Read(const QString& mimeType) override;

private:
    PasteboardContents mContents;
    qint64 mChangeCount = 0;
};

} // namespace Platform
