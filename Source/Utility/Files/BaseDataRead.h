// Reads from an in-memory byte array (implicitly shared, so holding it copies nothing).
#pragma once

#include <cstdint>

#include <QByteArray>

#include "Utility/Files/BaseRead.h"

class BaseDataRead : public BaseRead
{
public:
    // nullptr sets the error flag.
    explicit BaseDataRead(const QByteArray* data);
    ~BaseDataRead() override;

    void Read(void* buffer, unsigned length) override;
    void Seek(unsigned length) override;
    void Close() override;
    bool IsOpen() override;
    std::optional<uint64_t> Remaining() override;
    std::optional<QByteArray> ReadShared(unsigned length) override;

private:
    bool Available(unsigned length);

    QByteArray mData;
    bool mOpen;
    uint64_t mPosition = 0;
};
