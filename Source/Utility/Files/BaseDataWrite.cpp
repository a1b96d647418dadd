#include "Utility/Files/BaseDataWrite.h"

#include "XCAF/XErrorHandler.h"

BaseDataWrite::BaseDataWrite(QByteArray* data) : mData(data)
{
    if (!mData)
        SetError();
}

BaseDataWrite::~BaseDataWrite() = default;

void BaseDataWrite::Write(const void* bytes, unsigned length)
{
    if (length == 0 || Error())
        return;
    if (!mData)
    {
        QVAssertFailed("mData");
        return;
    }
    mData->append(static_cast<const char*>(bytes), static_cast<qsizetype>(length));
}

void BaseDataWrite::Close()
{
    mData = nullptr;
}

bool BaseDataWrite::IsOpen()
{
    return mData != nullptr;
}
