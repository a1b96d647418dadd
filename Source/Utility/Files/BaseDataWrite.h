// Appends to a byte array that the creator owns. The creator keeps the array alive until the
// stream is closed and takes the bytes from it afterwards.
#pragma once

#include <QByteArray>

#include "Utility/Files/BaseWrite.h"

class BaseDataWrite : public BaseWrite
{
public:
    // nullptr sets the error flag.
    explicit BaseDataWrite(QByteArray* data);
    ~BaseDataWrite() override;

    void Write(const void* bytes, unsigned length) override;
    // Drops the stream's reference; the bytes stay in the creator's array.
    void Close() override;
    bool IsOpen() override;

private:
    QByteArray* mData;
};
