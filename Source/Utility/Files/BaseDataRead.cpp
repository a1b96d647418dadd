#include "Utility/Files/BaseDataRead.h"

#include <cstring>

BaseDataRead::BaseDataRead(const QByteArray* data) : mOpen(data != nullptr)
{
    if (data)
        mData = *data;
    else
        SetError();
}

BaseDataRead::~BaseDataRead() = default;

bool BaseDataRead::Available(unsigned length)
{
    if (mPosition + length > static_cast<uint64_t>(mData.size()))
    {
        SetError();
        return false;
    }
    return true;
}

void BaseDataRead::Read(void* buffer, unsigned length)
{
    if (length == 0 || Error() || !Available(length))
        return;
    std::memcpy(buffer, mData.constData() + mPosition, length);
    mPosition += length;
}

void BaseDataRead::Seek(unsigned length)
{
    if (length == 0 || Error() || !Available(length))
        return;
    mPosition += length;
}

void BaseDataRead::Close()
{
    mData = QByteArray();
    mOpen = false;
}

bool BaseDataRead::IsOpen()
{
    return mOpen;
}

std::optional<uint64_t> BaseDataRead::Remaining()
{
    if (!mOpen)
        return 0;
    return static_cast<uint64_t>(mData.size()) - mPosition;
}

std::optional<QByteArray> BaseDataRead::ReadShared(unsigned length)
{
    QByteArray::DataPointer& whole = mData.data_ptr();
    // Raw data (no header to count holders on) cannot be shared safely: its owner may go first.
    if (length == 0 || Error() || !whole.d_ptr() || !Available(length))
        return std::nullopt;
    // One more holder of the buffer; the slice's destructor drops it.
    whole.d_ptr()->ref();
    QByteArray slice(QByteArray::DataPointer(whole.d_ptr(), whole.data() + mPosition, length));
    mPosition += length;
    return slice;
}
