// Reads a file forward through a buffer: chunk readers ask for a few bytes at a time.
#pragma once

#include <cstdint>
#include <vector>

#include <QString>

#include "Utility/Files/BaseRead.h"

class BaseFileRead : public BaseRead
{
public:
    explicit BaseFileRead(const QString& path);
    ~BaseFileRead() override;

    void Read(void* buffer, unsigned length) override;
    void Seek(unsigned length) override;
    void Close() override;
    bool IsOpen() override;
    std::optional<uint64_t> Remaining() override;

private:
    bool Fill();

    int mFileDescriptor = -1;
    std::vector<char> mBuffer;
    size_t mBufferStart = 0;
    size_t mBufferEnd = 0;
};
