// The Macros window's copy-as, alias and UID commands. They turn the selection into something on
// the clipboard without copying it as macros; only our own serialisations go there (property
// lists from the writer, UIDs, actions made here).
#include "MacrosWindow/MacrosWindowCommands.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <QPainter>
#include <QTextDocument>

#include "Actions/ControlFlow/AExecuteMacro.h"
#include "Actions/ControlFlow/AExecuteSubroutine.h"
#include "Actions/MacroControl/AMacroGroupToggle.h"
#include "Actions/MacroControl/AMarkMacro.h"
#include "Actions/MacroControl/ASetMacroEnable.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVViewExtensions.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroInsertion.h"
#include "Macros/MMacroSmartGroup.h"
#include "MacrosWindow/ActionList/ActionViewListController.h"
#include "MacrosWindow/MacroEditDetailController.h"
#include "MacrosWindow/MacroGroupViewListItemController.h"
#include "MacrosWindow/MacroViewListItemController.h"
#include "MacrosWindow/MacrosWindowChange.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "MacrosWindow/MacrosWindowHTML.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "Platform/Clock.h"
#include "Utility/Collections/QVCollectionExtension.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Images/QVImageExtensions.h"
#include "XCAF/XErrorHandler.h"

namespace
{
using Selection = MacrosCommandSelection;
using Detail = MacrosCommandSelection::Detail;

void PlaceTextInClipboard(const QString& text)
{
    XClipboardHistory::PlaceInClipboard(XClipboardDataSet::MakeShared(text), false);
}


std::optional<QString> SingleSelectedMacroUUID(const Selection& selection)
{
    const auto& selected = selection.macrosIncludingFiltered;
    QVAssertMessage(selected.size() == 1, "self.selectedMacroViewControllersIncludingFiltered.count == 1");
    if (selected.size() != 1)
        return std::nullopt;
    const MMacro* macro = selected.front()->macro();
    QVAssertMessage(macro, "macro");
    if (!macro)
        return std::nullopt;
    return macro->GetUID();
}

std::optional<QString> SingleSelectedMacroGroupUUID(const Selection& selection)
{
    const auto& selected = selection.groups;
    QVAssertMessage(selected.size() == 1, "groupsViewList().selectedViewControllers.count == 1");
    if (selected.size() != 1)
        return std::nullopt;
    const MMacroGroup* macroGroup = selected.front()->macroGroup();
    QVAssertMessage(macroGroup, "macroGroup");
    if (!macroGroup)
        return std::nullopt;
    return macroGroup->GetUID();
}

// The list whose selection Copy UUID copies; none while the actions list is shown.
enum class CopyUIDList
{
    kNone,
    kGroups,
    kMacros,
};

CopyUIDList TheCopyUIDViewList(const Selection& selection)
{
    if (selection.actionsListVisible)
        return CopyUIDList::kNone;
    if (selection.groupsHaveFocus || selection.detail == Detail::kGroup ||
        (selection.detail == Detail::kWebContent && selection.displayingGroups))
        return CopyUIDList::kGroups;
    return CopyUIDList::kMacros;
}

bool HolderAmong(const MacroGroupListController::GroupControllers& rows)
{
    for (const auto& row : rows)
        if (row->isDisabledGroupHolder())
            return true;
    return false;
}

template <typename Action>
void PlaceMacroAction(const Selection& selection)
{
    Action action;
    action.SetMacroUID(SingleSelectedMacroUUID(selection).value_or(QString()));
    action.PlaceInClipboard();
}
} // namespace

QString MacrosWindowCommands::MacrosAsXML(const MacroListController::MacroControllers& controllers)
{
    QVariantList macros;
    for (const auto& controller : controllers)
        if (const MMacro* macro = controller->macro())
            if (const MMacroGroup* group = macro->GetOwningGroup())
                macros.append(group->CopyOneMacroToPropertyListForExport(macro));
    return qvr::toXMLString(macros);
}

QString MacrosWindowCommands::GroupsAsXML(const MacroGroupListController::GroupControllers& controllers)
{
    QVariantList groups;
    for (const auto& controller : controllers)
    {
        if (const MMacroGroup* group = controller->macroGroup())
            groups.append(group->CopyToPropertyList());
        else if (const MMacroSmartGroup* smartGroup = controller->macroSmartGroup())
            groups.append(smartGroup->CopyToPropertyList());
        else
            QVAssertMessage(false, "false");
    }
    return qvr::toXMLString(groups);
}

bool MacrosWindowCommands::CanCopyAsXML(const Selection& selection)
{
    return !selection.macros.empty() || (!selection.groups.empty() && !HolderAmong(selection.groups));
}

void MacrosWindowCommands::CopyAsXML(const Selection& selection)
{
    const auto& groups = selection.groups;
    const bool groupsCopyable = !groups.empty() && !HolderAmong(groups);
    const bool macrosSelected = !selection.macros.empty();
    std::optional<QString> xml;
    if (selection.groupsHaveFocus && groupsCopyable)
        xml = GroupsAsXML(groups);
    else if (selection.macrosHaveFocus && macrosSelected)
        xml = MacrosAsXML(selection.macrosIncludingFiltered);
    else if (ActionViewListController* actions = selection.deepestActions)
        xml = actions->actionsAsXML();
    else if (selection.detail == Detail::kMacro)
        xml = MacrosAsXML(selection.macros);
    else if (selection.detail == Detail::kGroup || selection.detail == Detail::kSmartGroup)
        xml = GroupsAsXML(groups);
    else if (macrosSelected)
        xml = MacrosAsXML(selection.macrosIncludingFiltered);
    else if (groupsCopyable)
        xml = GroupsAsXML(groups);
    else
        QVAssertMessage(false, "false");
    if (!xml)
        return;
    QVAssertMessage(!xml->isEmpty(), "xml");
    if (!xml->isEmpty())
        PlaceTextInClipboard(*xml);
}

bool MacrosWindowCommands::CanCopyAsMacroAction(const Selection& selection)
{
    return selection.macrosIncludingFiltered.size() == 1;
}

bool MacrosWindowCommands::CanCopyAsGroupAction(const Selection& selection)
{
    return selection.groups.size() == 1;
}

void MacrosWindowCommands::CopyAsExecuteMacro(const Selection& selection)
{
    PlaceMacroAction<AExecuteMacro>(selection);
}

void MacrosWindowCommands::CopyAsExecuteSubroutine(const Selection& selection)
{
    PlaceMacroAction<AExecuteSubroutine>(selection);
}

void MacrosWindowCommands::CopyAsSetMacroEnabled(const Selection& selection)
{
    PlaceMacroAction<ASetMacroEnable>(selection);
}

void MacrosWindowCommands::CopyAsMarkMacro(const Selection& selection)
{
    PlaceMacroAction<AMarkMacro>(selection);
}

void MacrosWindowCommands::CopyAsToggleMacroGroup(const Selection& selection)
{
    AMacroGroupToggle action;
    action.SetToggleMode(kMacroGroupToggleToggle);
    action.SetMacroGroupUID(SingleSelectedMacroGroupUUID(selection).value_or(QString()));
    action.PlaceInClipboard();
}

void MacrosWindowCommands::CopyAsSetMacroGroupEnabled(const Selection& selection)
{
    ASetMacroEnable action;
    action.SetMacroUID(SingleSelectedMacroGroupUUID(selection).value_or(QString()));
    action.PlaceInClipboard();
}

bool MacrosWindowCommands::CanMakeAlias(const Selection& selection)
{
    return !selection.macros.empty() && selection.macrosHaveFocus;
}

void MacrosWindowCommands::MakeAlias(const Selection& selection)
{
    MMacroInsertion::Start();
    std::vector<MMacro*> aliases;
    const double now = Platform::Clock::Get().AbsoluteTime();
    for (const auto& controller : selection.macrosIncludingFiltered)
    {
        const MMacro* source = controller->macro();
        MMacroGroup* group = source ? source->GetOwningGroup() : nullptr;
        if (!group)
            continue;
        auto alias = std::make_unique<MMacro>();
        alias->SetTimesIfNotSet(now);
        alias->SetName(source->GetName() + QStringLiteral(" alias"));
        alias->AppendAction(AExecuteMacro::NewExecuteMacroOrSubroutineFor(source->GetUID()));
        aliases.push_back(alias.get());
        group->InsertMacro(alias.release());
    }
    MMacroInsertion::Finish(aliases);
    MacrosWindowChange::ObjectSet added(aliases.begin(), aliases.end());
    MacrosWindowInterface::NoteChange(QStringLiteral("Alias Macro"),
                                      MacrosWindowChange(kMacrosWindowChangeMacrosAdded, selection.source,
                                                         kMacrosWindowChangeSelectAndEdit, added));
}

bool MacrosWindowCommands::CanCopyUIDs(const Selection& selection)
{
    switch (TheCopyUIDViewList(selection))
    {
    case CopyUIDList::kNone:
        return false;
    case CopyUIDList::kGroups:
        return selection.hasGroupSelection;
    case CopyUIDList::kMacros:
        return selection.hasMacroSelection;
    }
    return false;
}

void MacrosWindowCommands::CopyUIDs(const Selection& selection)
{
    if (!CanCopyUIDs(selection))
        return;
    QStringList uids;
    if (TheCopyUIDViewList(selection) == CopyUIDList::kGroups)
    {
        for (const auto& controller : selection.groups)
            if (const std::optional<QString> uid = controller->uid(); uid && !uid->isEmpty())
                uids.append(*uid);
    }
    else
    {
        for (const auto& controller : selection.macrosIncludingFiltered)
            if (const std::optional<QString> uid = controller->uid(); uid && !uid->isEmpty())
                uids.append(*uid);
    }
    if (uids.isEmpty())
    {
        XErrorBeep("No UUIDs");
        return;
    }
    QString text = uids.join(QLatin1Char('\n'));
    if (uids.size() > 1)
        text += QLatin1Char('\n');
    PlaceTextInClipboard(text);
}

QString MacrosWindowCommands::CopyAsTextPage(MacrosWindowController& window)
{
    if (window.isWebContentDetail())
        return window.currentDisplayHTML();
    MacroEditDetailController* editor = window.macroEditDetailController();
    if (window.isMacroEditDetail() && editor && editor->canCopyActionsAsText())
    {
        const QString actions = editor->htmlForCopyActionsAsText();
        return actions.isEmpty() ? QString() : MacrosWindowHTML::DisplayContentForDetail(actions);
    }
    return MacrosWindowHTML::DisplayContentForDetail(window.htmlForDisplay());
}

// Styled text here is the page itself and its plain text: readers that take rich text get the
// HTML, the rest the text a reader of the page would see.
void MacrosWindowCommands::CopyAsText(MacrosWindowController& window)
{
    const QString page = CopyAsTextPage(window);
    QVAssertMessage(!page.isEmpty(), "result");
    if (page.isEmpty())
        return;
    QTextDocument document;
    document.setHtml(page);
    auto set = std::make_shared<XClipboardDataSet>();
    set->InsertClipData(QStringLiteral("public.html"), page.toUtf8());
    set->InsertClipData(document.toPlainText());
    set->CompleteInitialization();
    XClipboardHistory::PlaceInClipboard(set, false);
}

std::optional<QVImage> MacrosWindowCommands::GetAsImage(const MacrosWindowController& window)
{
    std::optional<QVImage> image;
    MacroEditDetailController* editor = window.macroEditDetailController();
    DetailWebView* web = window.detailWebView();
    if (window.isMacroEditDetail() && editor && editor->canCopyActionsAsImage())
        image = editor->actionsAsImage();
    else if (window.isWebContentDetail() && web)
    {
        // The whole page at the view's width, not only what is scrolled into view. The view's
        // own document is laid out at that width already; only another width needs a copy.
        QTextDocument* shown = web->document();
        const double width = std::max(1, web->viewport()->width());
        std::unique_ptr<QTextDocument> copy;
        QTextDocument* page = shown;
        if (std::abs(shown->textWidth() - width) >= 0.5)
        {
            copy.reset(shown->clone());
            copy->setTextWidth(width);
            page = copy.get();
        }
        const double height = std::clamp(page->size().height(), 1.0, kMaximumPageImageHeight);
        // Drawn inside the trim's margin a band at a time, each band measured while fresh; the
        // trimmed picture is a part of that canvas rather than a copy of it.
        return qvr::qvr_drawTrimmedTo(QSize(int(width), int(std::ceil(height))), kPageImageMargin,
                                      NamedColors::editorBoxBackgroundForImage(),
                                      [page](QPainter& painter, const QRect& band) { page->drawContents(&painter, band); });
    }
    else
    {
        QVScrollView* scroll = window.isMacroEditDetail()        ? window.macroEditDetailScrollView()
                               : window.isGroupEditDetail()      ? window.groupEditDetailScrollView()
                               : window.isSmartGroupEditDetail() ? window.smartGroupEditDetailScrollView()
                                                                 : nullptr;
        if (scroll && scroll->documentView())
            image = qvr::pdfImageWithSubviews(scroll->documentView());
    }
    if (!image)
        return std::nullopt;
    return qvr::qvr_trimBorderTo(*image, kPageImageMargin, NamedColors::editorBoxBackgroundForImage());
}

void MacrosWindowCommands::CopyAsImage(const MacrosWindowController& window)
{
    if (const std::optional<QVImage> image = GetAsImage(window))
        XClipboardHistory::PlaceInClipboard(XClipboardDataSet::MakeShared(*image), false);
}

std::optional<bool> MacrosWindowCommands::Validate(const QByteArray& action,
                                                   const std::function<Selection()>& selection,
                                                   std::optional<QString>& title)
{
    if (action == "doEnableSelectionAction:")
    {
        title = CanEnableSelection(selection());
        return title.has_value();
    }
    using Test = bool (*)(const Selection&);
    static const QHash<QByteArray, Test> kTests = {
        {"copyUIDs:", &CanCopyUIDs},
        {"copyAsXML:", &CanCopyAsXML},
        {"copyAsText:", [](const Selection&) { return true; }},
        {"copyAsImage:", [](const Selection&) { return true; }},
        {"copyAsExecuteMacro:", &CanCopyAsMacroAction},
        {"copyAsExecuteSubroutine:", &CanCopyAsMacroAction},
        {"copyAsSetMacroEnabled:", &CanCopyAsMacroAction},
        {"copyAsMarkMacro:", &CanCopyAsMacroAction},
        {"copyAsToggleMacroGroup:", &CanCopyAsGroupAction},
        {"copyAsSetMacroGroupEnabled:", &CanCopyAsGroupAction},
        {"doMakeAlias:", &CanMakeAlias},
        {"doAddGroupAction:", [](const Selection&) { return true; }},
        {"doAddSmartGroupAction:", [](const Selection&) { return true; }},
        {"doAddMacroAction:", [](const Selection&) { return true; }},
        {"doDeleteGroupsAction:", &CanDeleteGroups},
        {"doDeleteMacrosAction:", &CanDeleteMacros},
    };
    const auto test = kTests.constFind(action);
    if (test == kTests.constEnd())
        return std::nullopt;
    return (*test)(selection());
}
