// Reads arbitrary bytes as a message from a browser's DevTools socket. A read either fails with
// a message, or gives a reply with a positive id and exactly one of a result or an error, or an
// event with a method; any crash, hang, leak or undefined behaviour is a finding.
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "Platform/BrowserDevTools.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    QVResult<Platform::BrowserDevTools::Message> message = Platform::BrowserDevTools::ParseMessage(text);
    if (!message)
    {
        if (message.error().isEmpty())
            abort();
        return 0;
    }
    const Platform::BrowserDevTools::Message& read = message.value();
    if (read.id > 0 && read.result.has_value() == read.error.has_value())
        abort();
    if (read.id == 0 && read.method.isEmpty())
        abort();
    return 0;
}
