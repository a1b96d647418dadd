// Imports arbitrary bytes as a macro exchange file into a small loaded model, and hands them as
// text to the readers of a group's settings, of one exported macro and of clipboard actions.
// After every import no insertion may still run and every action UID must be held once: any
// crash, hang, leak, undefined behaviour or broken invariant is a finding.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <unordered_set>

#include <QByteArray>
#include <QCoreApplication>

#include "Actions/Framework/ActionPlists.h"
#include "Actions/Framework/HActionList.h"
#include "FuzzSupport.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroInsertion.h"
#include "Macros/MMacroSmartGroup.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "XCAF/XPropertyList.h"

namespace
{
constexpr size_t kMaxInput = 16384;

const QVariantMap kLoaded{
    {QStringLiteral("MacroGroups"),
     QVariantList{QVariantMap{
         {QStringLiteral("Name"), QStringLiteral("Tools")},
         {QStringLiteral("UID"), QStringLiteral("TOOLS")},
         {QStringLiteral("Macros"),
          QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Hello")},
                                   {QStringLiteral("UID"), QStringLiteral("HELLO")},
                                   {QStringLiteral("Triggers"), QVariantList()},
                                   {QStringLiteral("Actions"),
                                    QVariantList{QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Comment")},
                                                             {QStringLiteral("Title"), QStringLiteral("t")},
                                                             {QStringLiteral("Text"), QString()},
                                                             {QStringLiteral("ActionUID"), qint64(1)}}}}}}}}}}};

std::unique_ptr<MMacroDomain> gDomain;
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    QVFuzzPrivateFolder();
    static QCoreApplication application(*argc, *argv);
    TTriggerManagerDomain::CreateTriggerManagers();
    gDomain = std::make_unique<MMacroDomain>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    gDomain->LoadFromPropertyList(kLoaded, std::nullopt);
    MMacroDomain::NoteActionUIDsInUse();

    if (const auto value = PlistFromData(bytes))
    {
        std::vector<MMacro*> macros;
        std::vector<MMacroSmartGroup*> smartGroups;
        gDomain->MergePropertyListFromArray(*value, data[0] % 2 == 0, macros, smartGroups);
        (void)MMacroDomain::GetImageForDisplayFromLibraryArray(*value);
        (void)MMacroGroup::CopyOneMacroFromExportPropertyList(*value);
        if (MMacroInsertion::CurrentlyInserting())
            std::abort();
        std::unordered_set<int64_t> uids;
        MMacroDomain::DoForEveryMacro([&](MMacroGroup*, MMacro* macro) {
            std::as_const(*macro).GetActionList()->DoForEveryActionAndSubAction([&](HBaseAction& action) {
                if (action.GetActionUID() == 0 || !uids.insert(action.GetActionUID()).second)
                    std::abort();
            });
        });
    }

    QVFuzzTexts(data, size, [&](const QString& text) {
        MMacroGroup* group = MMacroSerializedObject::FindMacroGroupByUID(QStringLiteral("TOOLS"));
        if (!group)
            std::abort();
        group->SetActivationXML(text);
        group->SetAvailableApplicationXML(text);
        group->SetAvailableWindowXML(text);
        group->SetDisplayInMenuBarXML(text);
        (void)ActionPlists::StringIsActionPlist(text);
    });
    return 0;
}
