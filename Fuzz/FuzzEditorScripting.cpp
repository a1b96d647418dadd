// Feeds trees of a{sv} made from arbitrary bytes (maps, lists, texts, numbers and booleans, with
// keys and texts mostly from the scripting interface's own vocabulary, so that nested
// specifiers and locations are reached) to the editor's scripting methods over a small loaded
// model. Every call must answer exactly once and leave no insertion running: any crash, hang,
// leak, undefined behaviour or broken invariant is a finding.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include <QCoreApplication>
#include <QVariant>

#include "App/Scripting/QVASApplication.h"
#include "App/Scripting/QVEditorScripting.h"
#include "FuzzSupport.h"
#include "MFramework/QVBusService.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroInsertion.h"
#include "Platform/Platform.h"
#include "Triggers/TTriggerManagerDomain.h"

namespace
{
constexpr size_t kMaxInput = 4096;

const char* const kWords[] = {
    "container", "key", "uniqueID", "name", "index", "property", "position", "element", "direct", "to", "new", "at",
    "withProperties", "ToLocation", "enable", "disabled", "macroGroups", "smartGroups", "macros", "enabled",
    "searchStrings", "selection", "selectedMacros", "selectedMacroGroups", "globalMacroGroup", "disabledGroupHolder",
    "macroGroup", "smartGroup", "macro", "beginning", "end", "before", "after", "replace", "xml", "creationDate",
    "TOOLS", "HELLO", "SMART", "Tools", "Hello", "Global Macro Group", "Disabled Group Holder", "",
};
const char* const kMethods[] = {
    "SetMacroEnable", "DeleteMacro", "DeleteMacroGroup", "ImportMacros", "EditMacro", "SelectedMacros", "SelectAction",
    "Get", "Set", "Elements", "Make", "Delete", "Move", "Duplicate", "Select", "Edit",
};

const QVariantMap kLoaded{
    {QStringLiteral("MacroGroups"),
     QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Tools")},
                              {QStringLiteral("UID"), QStringLiteral("TOOLS")},
                              {QStringLiteral("Macros"),
                               QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Hello")},
                                                        {QStringLiteral("UID"), QStringLiteral("HELLO")},
                                                        {QStringLiteral("Triggers"), QVariantList()},
                                                        {QStringLiteral("Actions"), QVariantList()}}}}},
                  QVariantMap{{QStringLiteral("Name"), QStringLiteral("Smart")},
                              {QStringLiteral("UID"), QStringLiteral("SMART")},
                              {QStringLiteral("SearchStrings"), QVariantList{QStringLiteral("all:")}}}}}};

std::unique_ptr<MMacroDomain> gDomain;

class TreeReader
{
public:
    TreeReader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}

    QVariant Value(int depth)
    {
        switch (depth > 40 ? 2 : Byte() % 7)
        {
        case 0:
        {
            QVariantMap map;
            for (int count = Byte() % 5; count > 0 && More(); --count)
                map.insert(Text(), Value(depth + 1));
            return map;
        }
        case 1:
        {
            QVariantList list;
            for (int count = Byte() % 5; count > 0 && More(); --count)
                list.append(Value(depth + 1));
            return list;
        }
        case 2:
            return Text();
        case 3:
            return qlonglong(int8_t(Byte()));
        case 4:
            return (Byte() & 1) != 0;
        case 5:
            return double(Byte()) / 3.0;
        default:
            return QVariant();
        }
    }
    QString Text()
    {
        const uint8_t choice = Byte();
        if (choice < 240)
            return QString::fromUtf8(kWords[choice % (sizeof(kWords) / sizeof(kWords[0]))]);
        QString text;
        for (int count = Byte() % 8; count > 0 && More(); --count)
            text.append(QChar(char16_t(Byte() | (Byte() << 8))));
        return text;
    }
    uint8_t Byte() { return mOffset < mSize ? mData[mOffset++] : 0; }
    bool More() const { return mOffset < mSize; }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mOffset = 0;
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    QVFuzzPrivateFolder();
    static QCoreApplication application(*argc, *argv);
    Platform::RecordMainThread();
    Platform::SetProcessRole(Platform::ProcessRole::Editor);
    TTriggerManagerDomain::CreateTriggerManagers();
    gDomain = std::make_unique<MMacroDomain>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > kMaxInput)
        return 0;
    gDomain->LoadFromPropertyList(kLoaded, std::nullopt);
    QVASApplication::ClearCaches();
    TreeReader reader(data + 1, size - 1);
    QVariantMap arguments;
    while (reader.More())
        arguments.insert(reader.Text(), reader.Value(0));
    int answers = 0;
    QVEditorScripting::Perform(QString::fromLatin1(kMethods[data[0] % (sizeof(kMethods) / sizeof(kMethods[0]))]),
                               arguments,
                               QVBusReply([&](const QVariant&) { ++answers; }, [&](int, const QString&) { ++answers; }));
    if (answers != 1 || MMacroInsertion::CurrentlyInserting())
        std::abort();
    return 0;
}
