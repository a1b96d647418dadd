// A byte sink with a sticky error flag: once a write fails, every later operation does
// nothing, so a writer can go on calling Write and test the flag once at the end.
#pragma once

class BaseWrite
{
public:
    virtual ~BaseWrite();
    virtual void Write(const void* bytes, unsigned length) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() = 0;
    virtual void VTable();

    bool Error() const { return mError; }

protected:
    void SetError() { mError = true; }

private:
    bool mError = false;
};
