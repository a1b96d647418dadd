// A byte source with a sticky error flag: a short read or a skip past the end sets it, and
// from then on every operation does nothing.
#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>

class BaseRead
{
public:
    virtual ~BaseRead();
    virtual void Read(void* buffer, unsigned length) = 0;
    // Skips `length` bytes forward.
    virtual void Seek(unsigned length) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() = 0;
    virtual void VTable();

    // The bytes left before the end when the source knows them; lets a reader refuse a length
    // that cannot be satisfied before it allocates for it.
    virtual std::optional<uint64_t> Remaining() = 0;

    // The next `length` bytes as an array that shares the source's buffer instead of copying
    // it, when the source is one; nullopt leaves the position alone and the caller reads (a
    // length past the end sets the error flag as Read would).
    // A shared array is not followed by a terminating zero: use its size.
    virtual std::optional<QByteArray> ReadShared(unsigned length);

    bool Error() const { return mError; }
    void SetError() { mError = true; }

private:
    bool mError = false;
};
