// Offers arbitrary bytes on the clipboard as copied actions (the action-array type) and as text,
// and pastes them as the editor's action lists do, into a small loaded model. After each paste
// no insertion may still run, and every pasted action, nested ones included, must hold a UID of
// its own: any crash, hang, leak, undefined behaviour or broken invariant is a finding.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <unordered_set>

#include <QByteArray>
#include <QCoreApplication>

#include "Actions/Framework/ActionPlists.h"
#include "Actions/Framework/HActionList.h"
#include "FuzzSupport.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroInsertion.h"
#include "Platform/MemoryPasteboard.h"
#include "Platform/Platform.h"
#include "Triggers/TTriggerManagerDomain.h"

namespace
{
constexpr size_t kMaxInput = 16384;
std::unique_ptr<MMacroDomain> gDomain;
std::shared_ptr<Platform::MemoryPasteboard> gPasteboard;

void Paste(const QString& type, const QByteArray& bytes)
{
    if (!gPasteboard->Write({{type, bytes}}))
        return;
    (void)ActionPlists::PasteboardHasActions();
    HActionList pasted;
    (void)ActionPlists::GetPasteboardActions(pasted);
    if (MMacroInsertion::CurrentlyInserting())
        std::abort();
    std::unordered_set<int64_t> uids;
    pasted.DoForEveryActionAndSubAction([&](HBaseAction& action) {
        if (action.GetActionUID() == 0 || !uids.insert(action.GetActionUID()).second)
            std::abort();
    });
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    QVFuzzPrivateFolder();
    static QCoreApplication application(*argc, *argv);
    Platform::SetProcessRole(Platform::ProcessRole::Editor);
    TTriggerManagerDomain::CreateTriggerManagers();
    gDomain = std::make_unique<MMacroDomain>();
    gDomain->LoadFromPropertyList(QVariantMap{{QStringLiteral("MacroGroups"), QVariantList()}}, std::nullopt);
    gPasteboard = std::make_shared<Platform::MemoryPasteboard>();
    Platform::XPasteboard::Install(gPasteboard);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    Paste(ActionPlists::ActionArrayType(), bytes);
    Paste(Platform::Utf8TextMimeType(), bytes);
    return 0;
}
