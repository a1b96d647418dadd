// Parses arbitrary texts as the editor's quavrel: links, as another program or a web page may
// hand them over. A text is at most one form, and each request carries exactly its kind's
// values; any crash, hang, leak or undefined behaviour is a finding.
#include <cstdint>
#include <cstdlib>

#include <QString>

#include "App/QVAppDelegateGURL.h"
#include "FuzzSupport.h"
#include "Platform/Platform.h"

namespace
{
void Check(const QString& text)
{
    const std::vector<EditorURLRequest> requests = ParseEditorURL(text);
    if (requests.size() > 1 || (text.size() > kMaxEditorURLLength && !requests.empty()))
        std::abort();
    for (const EditorURLRequest& request : requests)
    {
        const bool shape = (request.kind == 0 && request.macro && !request.search && !request.group) ||
                           ((request.kind == 1 || request.kind == 3) && request.search && !request.macro &&
                            !request.group && !request.category) ||
                           (request.kind == 2 && request.group && request.search && !request.category) ||
                           (request.kind == 4 && request.category && request.search && !request.group);
        if (!shape || !text.contains(QLatin1String("="), Qt::CaseSensitive))
            std::abort();
    }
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
    // Patterns anchored at both ends: a long input only repeats what short ones reach.
    if (size > 4096)
        return 0;
    QVFuzzTexts(data, size, Check);
    return 0;
}
