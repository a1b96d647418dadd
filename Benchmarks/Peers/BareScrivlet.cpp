// The bare peer of the compile filter: a plain C++ program that reads its standard input to the
// end and writes the bytes the filter writes for a "string" result of "hello" (a binary property
// list of that text), with nothing else of ours.
#include <unistd.h>

int main()
{
    static const unsigned char kOutput[] = {
        0x62, 0x70, 0x6c, 0x69, 0x73, 0x74, 0x30, 0x30, 0x55, 0x68, 0x65, 0x6c, 0x6c, 0x6f, 0x08, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0e};
    char buffer[4096];
    while (read(0, buffer, sizeof buffer) > 0)
    {
    }
    const unsigned char* bytes = kOutput;
    size_t left = sizeof kOutput;
    while (left > 0)
    {
        const ssize_t written = write(1, bytes, left);
        if (written <= 0)
            return 1;
        bytes += written;
        left -= size_t(written);
    }
    return 0;
}
