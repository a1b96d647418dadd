// Reads a tagged chunk stream (see ChunkedFileWrite.h for the layout). A client loops on
// GetTag() and consumes each chunk with exactly one of ReadData, ReadString, ReadInt or
// ReadNothing, until the tag is 1 or Error() is true.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "Utility/Files/BaseRead.h"

class ChunkedFileRead
{
public:
    explicit ChunkedFileRead(const QString& path);
    // Reads from a copy of `*data` (implicitly shared).
    explicit ChunkedFileRead(const QByteArray* data);
    ~ChunkedFileRead();

    ChunkedFileRead(const ChunkedFileRead&) = delete;
    ChunkedFileRead& operator=(const ChunkedFileRead&) = delete;

    // Longest chunk a reader accepts when the source cannot tell how many bytes remain.
    static constexpr uint32_t kMaxChunkLength = 1u << 30;

    uint32_t GetTag() const { return mFlags & 0x00FFFFFF; }
    bool Error() const;

    // nullopt when reading failed or the header after the chunk cannot be read.
    std::optional<QByteArray> ReadData();
    // Never null: failures give the empty string.
    QString ReadString();
    uint32_t ReadInt();
    void ReadNothing();

    uint32_t CurrentLength() const { return mCurrentLength; }

private:
    void GetNextTag();

    std::unique_ptr<BaseRead> mStream;
    uint32_t mFlags = kEndFlags;
    uint32_t mCurrentLength = 0;
    std::vector<QString> mIndex;

    static constexpr uint32_t kEndFlags = 1;
};
