// Writes a tagged chunk stream (extension ".qvchunked") to a file or to memory.
//
// Layout, all numbers little-endian: each chunk is a 32-bit header word, then a length field
// when the length class asks for one, then the data.
//   bits 0-23  tag (1 ends the stream)
//   bit  24    indexed string: UTF-8 that reader and writer number 0, 1, 2 ... in stream order
//   bit  25    string reference: 4-byte number of a string indexed earlier
//   bits 28-31 length class: 0-12 the length itself, 13/14/15 a 1/2/4-byte length field
// The writer always picks the shortest class.
#pragma once

#include <cstdint>
#include <memory>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include "Utility/Files/BaseWrite.h"

// 0: write the string in full, unnumbered. 1: number it so that equal strings later become
// references. Any other value writes nothing for a string that is neither empty nor indexed.
using ChunkedFileCanIndexString = int;

constexpr uint32_t kChunkedFileEndTag = 1;
constexpr uint32_t kChunkedFileIndexedStringFlag = 0x01000000;
constexpr uint32_t kChunkedFileStringReferenceFlag = 0x02000000;

class ChunkedFileWrite
{
public:
    // Through a temporary file that replaces `path` at Close only when every write succeeded.
    explicit ChunkedFileWrite(const QString& path);
    // Appends to `*data`, which the caller owns and keeps alive until Close or destruction.
    explicit ChunkedFileWrite(QByteArray* data);
    // Appends the stream to `*pieces` (owned and kept alive like `data` above), whose
    // concatenation is the stream: headers and small chunks are gathered, and the data of a large
    // chunk is a piece of its own that shares the caller's bytes instead of copying them.
    explicit ChunkedFileWrite(QList<QByteArray>* pieces);
    ~ChunkedFileWrite();

    ChunkedFileWrite(const ChunkedFileWrite&) = delete;
    ChunkedFileWrite& operator=(const ChunkedFileWrite&) = delete;

    // True without a stream or once any write failed; after Close, also when the file could
    // not replace its target.
    bool Error() const;

    void WriteChunk(uint32_t tag);
    void WriteChunk(uint32_t tag, uint32_t value);
    void WriteChunk(uint32_t tag, const QByteArray& data);
    void WriteChunk(uint32_t tag, const QString& string, ChunkedFileCanIndexString choice);
    void WriteChunkAndLength(uint32_t tag, uint32_t length);

    // Appends the end chunk and closes the stream; later calls do nothing.
    void Close();

private:
    void Put(const void* bytes, unsigned length);

    std::unique_ptr<BaseWrite> mStream;
    class PiecesWrite;
    // mStream itself when it gathers pieces, else nullptr.
    PiecesWrite* mPieces = nullptr;
    uint32_t mIndexedCount = 0;
    QHash<QString, uint32_t> mIndex;
};
