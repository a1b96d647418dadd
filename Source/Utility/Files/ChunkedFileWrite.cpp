#include "Utility/Files/ChunkedFileWrite.h"

#include <QtEndian>

#include "Utility/Files/BaseDataWrite.h"
#include "Utility/Files/BaseFileWrite.h"
#include "XCAF/XErrorHandler.h"

// Data below this size is cheaper copied than kept as a piece of its own.
constexpr qsizetype kSharedPieceMinimum = 1024;

class ChunkedFileWrite::PiecesWrite : public BaseWrite
{
public:
    explicit PiecesWrite(QList<QByteArray>* pieces) : mPieces(pieces) {}

    void Write(const void* bytes, unsigned length) override
    {
        if (length == 0 || !mPieces)
            return;
        if (!mGathering)
        {
            mPieces->append(QByteArray());
            mGathering = true;
        }
        mPieces->last().append(static_cast<const char*>(bytes), static_cast<qsizetype>(length));
    }
    void Share(const QByteArray& data)
    {
        if (!mPieces)
            return;
        mPieces->append(data);
        mGathering = false;
    }
    void Close() override { mPieces = nullptr; }
    bool IsOpen() override { return mPieces != nullptr; }

private:
    QList<QByteArray>* mPieces;
    // Whether the last piece is one this stream gathers small writes into.
    bool mGathering = false;
};

ChunkedFileWrite::ChunkedFileWrite(const QString& path)
{
    if (path.isEmpty())
    {
        QVAssertFailed("!IsEmpty( path )");
        return;
    }
    mStream = std::make_unique<BaseFileWrite>(path);
}

ChunkedFileWrite::ChunkedFileWrite(QByteArray* data)
{
    if (!data)
    {
        QVAssertFailed("!!data");
        return;
    }
    mStream = std::make_unique<BaseDataWrite>(data);
}

ChunkedFileWrite::ChunkedFileWrite(QList<QByteArray>* pieces)
{
    if (!pieces)
    {
        QVAssertFailed("!!pieces");
        return;
    }
    auto stream = std::make_unique<PiecesWrite>(pieces);
    mPieces = stream.get();
    mStream = std::move(stream);
}

ChunkedFileWrite::~ChunkedFileWrite()
{
    Close();
}

bool ChunkedFileWrite::Error() const
{
    return !mStream || mStream->Error();
}

void ChunkedFileWrite::Put(const void* bytes, unsigned length)
{
    if (mStream)
        mStream->Write(bytes, length);
}

void ChunkedFileWrite::WriteChunk(uint32_t tag)
{
    WriteChunkAndLength(tag, 0);
}

void ChunkedFileWrite::WriteChunk(uint32_t tag, uint32_t value)
{
    unsigned char bytes[8];
    qToLittleEndian<uint32_t>(tag | 0x40000000u, bytes);
    qToLittleEndian<uint32_t>(value, bytes + 4);
    Put(bytes, sizeof bytes);
}

void ChunkedFileWrite::WriteChunkAndLength(uint32_t tag, uint32_t length)
{
    unsigned char bytes[8];
    unsigned size = 4;
    if (length <= 12)
        qToLittleEndian<uint32_t>(tag | (length << 28), bytes);
    else if (length <= 0xFF)
    {
        qToLittleEndian<uint32_t>(tag | 0xD0000000u, bytes);
        bytes[4] = static_cast<unsigned char>(length);
        size = 5;
    }
    else if (length <= 0xFFFF)
    {
        qToLittleEndian<uint32_t>(tag | 0xE0000000u, bytes);
        bytes[4] = static_cast<unsigned char>(length);
        bytes[5] = static_cast<unsigned char>(length >> 8);
        size = 6;
    }
    else
    {
        qToLittleEndian<uint32_t>(tag | 0xF0000000u, bytes);
        qToLittleEndian<uint32_t>(length, bytes + 4);
        size = 8;
    }
    Put(bytes, size);
}

void ChunkedFileWrite::WriteChunk(uint32_t tag, const QByteArray& data)
{
    if (!mStream)
        return;
    const uint32_t length = static_cast<uint32_t>(data.size());
    WriteChunkAndLength(tag, length);
    if (mPieces && data.size() >= kSharedPieceMinimum)
    {
        mPieces->Share(data);
        return;
    }
    // A QByteArray is one contiguous range, so it goes out in one write.
    Put(data.constData(), length);
}

void ChunkedFileWrite::WriteChunk(uint32_t tag, const QString& string, ChunkedFileCanIndexString choice)
{
    if (string.isEmpty())
    {
        WriteChunk(tag);
        return;
    }
    if (const auto found = mIndex.constFind(string); found != mIndex.constEnd())
    {
        unsigned char bytes[8];
        qToLittleEndian<uint32_t>(tag | 0x40000000u | kChunkedFileStringReferenceFlag, bytes);
        qToLittleEndian<uint32_t>(found.value(), bytes + 4);
        Put(bytes, sizeof bytes);
        return;
    }
    if (choice == 0)
        WriteChunk(tag, string.toUtf8());
    else if (choice == 1)
    {
        mIndex.insert(string, mIndexedCount++);
        WriteChunk(tag | kChunkedFileIndexedStringFlag, string.toUtf8());
    }
}

void ChunkedFileWrite::Close()
{
    if (!mStream)
        return;
    if (mStream->IsOpen())
    {
        WriteChunk(kChunkedFileEndTag);
        mStream->Close();
    }
    mIndex.clear();
}
