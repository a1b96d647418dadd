// Reads arbitrary texts as messages from the remote-trigger relay (the bytes as UTF-8, and as raw
// UTF-16 so that lone surrogates arrive too). Over-long texts are refused whatever they hold; a
// trigger message names a trigger without line breaks, and its value stays within what its UTF-8
// bytes read as Latin-1 would give; anything else is unknown. Any crash, hang, leak, undefined behaviour or disagreement is a
// finding.
#include <cstdint>
#include <cstdlib>

#include <QString>

#include "FuzzSupport.h"
#include "MFramework/RemoteTriggerMonitor.h"
#include "Platform/Platform.h"

namespace
{

void Check(const QString& text)
{
    const RemoteTriggerMonitor::Message message = RemoteTriggerMonitor::ParseMessage(text);
    const bool tooLong = text.size() > RemoteTriggerMonitor::kMaximumMessageLength;
    if (tooLong != (message.kind == RemoteTriggerMonitor::Message::kTooLong))
        std::abort();
    if ((message.kind == RemoteTriggerMonitor::Message::kGood) != (text == QLatin1String("GOOD")))
        std::abort();
    if (message.kind != RemoteTriggerMonitor::Message::kTrigger)
    {
        if (!message.name.isEmpty() || !message.value.isEmpty())
            std::abort();
        return;
    }
    if (!text.startsWith(QLatin1String("TRIG:")) || text.indexOf(u':', 5) < 0)
        std::abort();
    if (message.name.contains(u'?') || message.name.contains(u'\n') || message.name.size() > text.size())
        std::abort();
    if (message.value.size() > 3 * text.size())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QVFuzzPrivateFolder();
    Platform::RecordMainThread();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QVFuzzTexts(data, size, Check);
    return 0;
}
