// A byte source with a sticky error flag: a short read or a skip past the end sets it, and
// from then on every operation does nothing.
#pragma once

#include <cstdint>
#include <optional>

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

    bool Error() const { return mError; }
    void SetError() { mError = true; }

private:
    bool mError = false;
};
