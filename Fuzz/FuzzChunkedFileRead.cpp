// Reads arbitrary bytes as a tagged chunk stream, from memory and from a file, consuming each
// chunk in one of the four ways a client might. Any crash, leak or oversized allocation is a
// finding.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include "FuzzSupport.h"
#include "Utility/Files/ChunkedFileRead.h"

namespace
{
QString gFilePath;

void Consume(ChunkedFileRead& reader)
{
    // Every chunk consumes at least its header, so the loop ends; the bound is only a guard.
    for (int steps = 0; steps < 100000 && !reader.Error() && reader.GetTag() != 1; ++steps)
    {
        switch (reader.GetTag() % 4)
        {
        case 0:
            reader.ReadData();
            break;
        case 1:
            reader.ReadString();
            break;
        case 2:
            reader.ReadInt();
            break;
        default:
            reader.ReadNothing();
            break;
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The stream file goes into the private folder too.
    const std::string root = QVFuzzPrivateFolder();
    gFilePath = QString::fromStdString(root + "/input.qvchunked");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    {
        ChunkedFileRead reader(&bytes);
        Consume(reader);
    }
    QFile file(gFilePath);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    {
        file.write(bytes);
        file.close();
        ChunkedFileRead reader(gFilePath);
        Consume(reader);
    }
    return 0;
}
