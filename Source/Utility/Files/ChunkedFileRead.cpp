#include "Utility/Files/ChunkedFileRead.h"

#include <QStringDecoder>

#include "Utility/Files/BaseDataRead.h"
#include "Utility/Files/BaseFileRead.h"
#include "Utility/Files/ChunkedFileWrite.h"
#include "Utility/Text/UTF8Check.h"
#include "XCAF/XErrorHandler.h"

namespace
{
inline uint32_t LoadLE(const unsigned char* bytes, unsigned count)
{
    uint32_t value = 0;
    for (unsigned i = count; i-- > 0;)
        value = (value << 8) | bytes[i];
    return value;
}

// Pieces this small are read without asking the source how much remains: a short read
// catches them at no cost, and asking a file costs two system calls.
constexpr uint32_t kCheckRemainingAbove = 4096;
constexpr uint32_t kShareAbove = 1024;
constexpr uint32_t kSmallString = 256;
} // namespace

ChunkedFileRead::ChunkedFileRead(const QString& path)
{
    if (path.isEmpty())
    {
        QVAssertFailed("!IsEmpty( path )");
        return;
    }
    mStream = std::make_unique<BaseFileRead>(path);
    GetNextTag();
}

ChunkedFileRead::ChunkedFileRead(const QByteArray* data)
{
    if (!data)
    {
        QVAssertFailed("!!data");
        return;
    }
    mStream = std::make_unique<BaseDataRead>(data);
    GetNextTag();
}

ChunkedFileRead::~ChunkedFileRead()
{
    if (mStream)
        mStream->Close();
}

bool ChunkedFileRead::Error() const
{
    return !mStream || mStream->Error();
}

void ChunkedFileRead::GetNextTag()
{
    bool sound = false;
    if (mStream)
    {
        unsigned char header[4];
        mStream->Read(header, 4);
        if (!mStream->Error())
        {
            const uint32_t word = LoadLE(header, 4);
            mFlags = word & 0x0FFFFFFF;
            const uint32_t lengthClass = word >> 28;
            if (lengthClass <= 12)
                mCurrentLength = lengthClass;
            else
            {
                const unsigned fieldSize = lengthClass == 13 ? 1 : lengthClass == 14 ? 2 : 4;
                unsigned char field[4];
                mStream->Read(field, fieldSize);
                mCurrentLength = LoadLE(field, fieldSize);
            }
            sound = !mStream->Error();
        }
    }
    if (!sound)
    {
        mFlags = kEndFlags;
        mCurrentLength = 0;
    }
    QVLog("ChunkedFile", "GetNextTag error %d tag %08X len %lu", mStream ? static_cast<int>(mStream->Error()) : 1,
          mFlags, static_cast<unsigned long>(mCurrentLength));
}

std::optional<QByteArray> ChunkedFileRead::ReadData()
{
    if (Error())
        return std::nullopt;
    QByteArray data;
    if (mCurrentLength > 0)
    {
        // A damaged or hostile stream may claim up to 4 GB; refuse a length the source cannot
        // hold before allocating for it.
        bool plausible = mCurrentLength <= kMaxChunkLength;
        if (plausible && mCurrentLength > kCheckRemainingAbove)
        {
            const std::optional<uint64_t> remaining = mStream->Remaining();
            plausible = !remaining || *remaining >= mCurrentLength;
        }
        // Larger chunks refer to the source's buffer rather than being copied; small ones are
        // copied so that a few bytes kept do not hold a whole file's buffer.
        std::optional<QByteArray> shared;
        if (plausible && mCurrentLength >= kShareAbove)
            shared = mStream->ReadShared(mCurrentLength);
        if (shared)
            data = std::move(*shared);
        else if (plausible && mStream->Error())
            data = QByteArray();
        else if (plausible)
        {
            try
            {
                data.resize(static_cast<qsizetype>(mCurrentLength));
            }
            catch (const std::bad_alloc&)
            {
                plausible = false;
            }
        }
        if (!plausible)
        {
            QVLog("ChunkedFile", "ReadData refuses length %lu", static_cast<unsigned long>(mCurrentLength));
            mStream->SetError();
            data = QByteArray();
        }
        else if (!shared && !mStream->Error())
            mStream->Read(data.data(), mCurrentLength);
    }
    GetNextTag();
    QVLog("ChunkedFile", "ReadData");
    if (Error())
        return std::nullopt;
    return data;
}

QString ChunkedFileRead::ReadString()
{
    const uint32_t flags = mFlags;
    QString result;
    if (flags & kChunkedFileStringReferenceFlag)
    {
        uint32_t number = UINT32_MAX;
        if (mCurrentLength != 4)
        {
            // A reference is always 4 bytes; anything else means the stream is damaged.
            if (mStream)
                mStream->SetError();
        }
        else if (!Error())
        {
            unsigned char bytes[4];
            mStream->Read(bytes, 4);
            if (!mStream->Error())
                number = LoadLE(bytes, 4);
        }
        if (number < mIndex.size())
            result = mIndex[number];
        else if (!Error())
            QVAssertFailed("result");
        GetNextTag();
    }
    else
    {
        // Names, UIDs and flavour types are short: they are decoded from a buffer here rather
        // than read into a byte array of their own first.
        char small[kSmallString];
        std::optional<QByteArray> data;
        std::optional<QByteArrayView> bytes;
        if (!Error() && mCurrentLength <= kSmallString)
        {
            const uint32_t length = mCurrentLength;
            if (length > 0)
                mStream->Read(small, length);
            GetNextTag();
            if (!Error())
                bytes = QByteArrayView(small, length);
        }
        else if ((data = ReadData()))
            bytes = QByteArrayView(*data);
        bool decoded = false;
        if (bytes && qvr::ASCIIPrefixLength(*bytes) == bytes->size())
        {
            // ASCII has no mark to drop and nothing to reject.
            result = QString::fromLatin1(*bytes);
            decoded = true;
        }
        else if (bytes)
        {
            QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
            QString text = decoder.decode(*bytes);
            if (!decoder.hasError())
            {
                result = std::move(text);
                decoded = true;
            }
        }
        if (!decoded && !Error())
            QVAssertFailed("Error() or result");
        if (flags & kChunkedFileIndexedStringFlag)
            mIndex.push_back(result);
    }
    QVLog("ChunkedFile", "ReadString %@", result);
    return result;
}

uint32_t ChunkedFileRead::ReadInt()
{
    if (mCurrentLength != sizeof(uint32_t))
    {
        QVAssertFailed("mCurrentLength == sizeof(UInt32)");
        if (mStream)
            mStream->SetError();
    }
    unsigned char bytes[4] = {0, 0, 0, 0};
    if (!Error())
        mStream->Read(bytes, 4);
    const uint32_t value = LoadLE(bytes, 4);
    QVLog("ChunkedFile", "ReadInt %lu", static_cast<unsigned long>(value));
    GetNextTag();
    return Error() ? 0 : value;
}

void ChunkedFileRead::ReadNothing()
{
    if (mStream)
        mStream->Seek(mCurrentLength);
    QVLog("ChunkedFile", "ReadNothing");
    GetNextTag();
}
