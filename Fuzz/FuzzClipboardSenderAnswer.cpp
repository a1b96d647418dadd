// Reads arbitrary bytes as the start of a receiving engine's answer to a sent clipboard. An
// answer is a status line of "HTTP/", a version, a blank and three digits; a header can only end
// after it, and nothing past the bound is looked at. Any crash or undefined behaviour is a finding.
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "ClipboardTransfer/ClipboardSender.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const ClipboardSenderAnswer answer = ClipboardSenderObject::ReadAnswer(input);
    if (answer.headerEnded && !answer.statusLine)
        std::abort();
    if (answer.statusLine && (!input.startsWith("HTTP/") || answer.status < 0 || answer.status > 999))
        std::abort();
    const ClipboardSenderAnswer bounded =
        ClipboardSenderObject::ReadAnswer(input.left(ClipboardSenderObject::kMaximumResponseRead));
    if (bounded.statusLine != answer.statusLine || bounded.headerEnded != answer.headerEnded ||
        bounded.status != answer.status)
        std::abort();
    return 0;
}
