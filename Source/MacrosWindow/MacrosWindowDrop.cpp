// Drops of macros and files on the Macros window's group list. What a drag carries may come from
// any X client: a UID array only marks our own drag (the rows dragged out of this window's macros
// list are what moves), macro property lists are loaded inside one insertion, and a URL becomes
// actions without anything being opened or run.
#include <QMimeData>
#include <QUrl>

#include "Actions/ControlFlow/AExecuteMacro.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroInsertion.h"
#include "MacrosWindow/MacroGroupViewListItemController.h"
#include "MacrosWindow/MacroViewListItemController.h"
#include "MacrosWindow/MacrosWindowCommands.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "Platform/Clock.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Views/QVDragSession.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
using Selection = MacrosCommandSelection;
namespace Board = MacrosWindowCommands::MacrosPasteboard;
const QString kURLListType = QStringLiteral("text/uri-list");
const QString kDragTitle = QStringLiteral("Drag Macro");

bool Carries(const QVDraggingInfo& info, const QString& type)
{
    return info.data && info.data->hasFormat(type);
}

void CommitTypeOnly(MacrosWindowChangeType type)
{
    MacrosWindowInterface::NoteChange(kDragTitle, MacrosWindowChange(type));
}
} // namespace

std::optional<QUrl> MacrosWindowCommands::DroppedURL(const QVDraggingInfo& info)
{
    const QByteArray list = (info.data ? info.data->data(kURLListType) : QByteArray()).left(64 * 1024);
    for (const QByteArray& line : list.split('\n'))
    {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#'))
            continue;
        const QUrl url = QUrl::fromEncoded(trimmed, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (url.isValid() && (scheme == QLatin1String("file") || scheme == QLatin1String("http") ||
                              scheme == QLatin1String("https")))
            return url;
        return std::nullopt;
    }
    return std::nullopt;
}

uint64_t MacrosWindowCommands::DropOperation(const QVDraggingInfo& info, uint64_t modifiers)
{
    uint64_t offered = info.sourceOperationMask;
    if (Modifiers::CocoaModifiersOnly(modifiers, kCocoaOption))
        offered &= kQVDragOperationCopy;
    else if (Modifiers::CocoaModifiersOnly(modifiers, kCocoaOption | kCocoaCommand))
        offered &= kQVDragOperationLink;
    const auto first = [offered](std::initializer_list<uint64_t> operations) -> uint64_t {
        for (uint64_t operation : operations)
            if (offered & operation)
                return operation;
        return kQVDragOperationNone;
    };
    if (Carries(info, Board::kMacroUIDsType))
        return first({kQVDragOperationMove, kQVDragOperationCopy, kQVDragOperationLink});
    if (Carries(info, Board::kMacrosType))
        return first({kQVDragOperationCopy});
    if (Carries(info, kURLListType))
        return first({kQVDragOperationGeneric});
    return kQVDragOperationNone;
}

bool MacrosWindowCommands::PerformDrop(const Selection& selection, const QVDraggingInfo& info, uint64_t modifiers,
                                       MacroGroupViewListItemController* target, const MacroListController::MacroControllers& dragged)
{
    MMacroGroup* group = target ? target->macroGroup() : nullptr;
    if (!group || !info.data)
        return false;
    const uint64_t operation = DropOperation(info, modifiers);
    if (Carries(info, Board::kMacroUIDsType))
    {
        std::vector<MMacro*> macros;
        for (const auto& row : selection.expandMacros ? selection.expandMacros(dragged) : dragged)
            if (MMacro* macro = row ? row->macro() : nullptr)
                macros.push_back(macro);
        if (macros.empty() || operation == kQVDragOperationNone)
            return false;
        if (operation == kQVDragOperationMove)
        {
            for (MMacro* macro : macros)
                if (MMacroGroup* from = macro->GetOwningGroup())
                {
                    from->RemoveMacro(macro);
                    group->InsertMacro(macro);
                }
            CommitTypeOnly(kMacrosWindowChangeMacrosMoved);
            return true;
        }
        MMacroInsertion::Start();
        std::vector<MMacro*> made;
        for (const MMacro* macro : macros)
        {
            std::unique_ptr<MMacro> copy;
            if (operation == kQVDragOperationLink)
            {
                copy = std::make_unique<MMacro>();
                copy->SetTimesIfNotSet(Platform::Clock::Get().AbsoluteTime());
                copy->SetName(macro->GetName() + QStringLiteral(" alias"));
                copy->AppendAction(AExecuteMacro::NewExecuteMacroOrSubroutineFor(macro->GetUID()));
            }
            else
                copy = macro->Clone(CloneFor::kInsertion);
            made.push_back(copy.get());
            group->InsertMacro(copy.release());
        }
        MMacroInsertion::Finish(made);
        CommitTypeOnly(kMacrosWindowChangeMacrosAdded);
        return true;
    }
    if (Carries(info, Board::kMacrosType))
    {
        if (operation != kQVDragOperationCopy)
            return false;
        const QByteArray data = info.data->data(Board::kMacrosType);
        if (data.size() > kMaximumPastedBytes)
            return false;
        const QVResult<QVariant> plist = PlistFromData(data);
        const std::optional<QVariantList> array = plist ? PlistArray(plist.value()) : std::nullopt;
        if (!array)
            return false;
        const std::vector<MMacro*> added = InsertMacrosFromPlist(*array, *group);
        if (added.empty())
            return false;
        MacrosWindowInterface::NoteChange(kDragTitle, MacrosWindowChange(kMacrosWindowChangeMacrosAdded, selection.source,
                                                                         kMacrosWindowChangeSelect,
                                                                         MacrosWindowChange::ObjectSet(added.begin(), added.end())));
        return true;
    }
    if (Carries(info, kURLListType))
    {
        if (operation != kQVDragOperationGeneric)
            return false;
        const std::optional<QUrl> url = DroppedURL(info);
        if (!url)
            return false;
        QString name;
        std::unique_ptr<HActionList> actions = HBaseAction::CreateActionsForDraggedURL(*url, &name);
        if (!actions || actions->Count() == 0)
            return false;
        MMacroInsertion::Start();
        auto macro = std::make_unique<MMacro>();
        macro->SetTimesIfNotSet(Platform::Clock::Get().AbsoluteTime());
        macro->SetName(name);
        macro->GetActionList()->ReplaceWithActionsTakenFrom(*actions);
        MMacro* added = macro.get();
        group->InsertMacro(macro.release());
        MMacroInsertion::Finish(std::vector<MMacro*>{added});
        MacrosWindowInterface::NoteChange(QStringLiteral("Drag File"),
                                          MacrosWindowChange(kMacrosWindowChangeMacrosAdded, selection.source,
                                                             kMacrosWindowChangeSelect, {added}));
        return true;
    }
    return false;
}
