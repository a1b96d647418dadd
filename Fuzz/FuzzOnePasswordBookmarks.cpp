// Reads arbitrary texts as 1Password item metadata and as bookmark lists, and arbitrary bytes as
// a text file. An entry always has a uid and, from metadata, a vault and at least one URL; a
// decoded text file without a byte-order mark is exactly its UTF-8. Any crash, hang, leak,
// undefined behaviour or disagreement is a finding.
#include <cstdint>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#include "FuzzSupport.h"
#include "MFramework/OnePassword.h"
#include "Platform/Platform.h"
#include "Utility/Text/TextFileDecoding.h"
#include "Utility/Tokens/QVJSON.h"

namespace
{
void Check(const QString& text)
{
    if (const std::optional<nlohmann::json> json = qvr::JSONObject(text))
        if (const auto entry = OnePasswordBookmarkEntry::entryWithJSON(*json, QStringLiteral("Vault")))
            if (entry->uid.isEmpty() || entry->vuid.isEmpty() || entry->name.isEmpty() ||
                entry->urls.isEmpty() || entry->old)
                std::abort();
    if (const auto entries = OnePassword::EntriesFromBookmarkList(text))
        for (const auto& entry : *entries)
            if (!entry || entry->uid.isEmpty() || !entry->old || entry->urls.size() != 1)
                std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QVFuzzPrivateFolder();
    Platform::RecordMainThread();
    Platform::SetProcessRole(Platform::ProcessRole::Engine);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QVFuzzTexts(data, size, Check);
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QVResult<QString> decoded = DecodeTextFileData(bytes);
    const bool marked = bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") ||
                        bytes.startsWith("\xFE\xFF") || bytes.startsWith(QByteArray("\0\0\xFE\xFF", 4));
    if (decoded && !marked && decoded->toUtf8() != bytes)
        std::abort();
    return 0;
}
