// The Macros window's copy-as, alias and UID commands. They turn the selection into something on
// the clipboard without copying it as macros; only our own serialisations go there (property
// lists from the writer, UIDs, actions made here).
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Actions/ControlFlow/AExecuteMacro.h"
#include "Actions/ControlFlow/AExecuteSubroutine.h"
#include "Actions/MacroControl/AMacroGroupToggle.h"
#include "Actions/MacroControl/AMarkMacro.h"
#include "Actions/MacroControl/ASetMacroEnable.h"
#include <QPainter>
#include <QTextDocument>

#include "HIFramework/QVMenuItem.h"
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
#include "MacrosWindow/MacrosWindowRows.h"
#include "Platform/Clock.h"
#include "Utility/Collections/QVCollectionExtension.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Images/QVImageExtensions.h"
#include "Views/ViewList.h"
#include "Views/ViewListItem.h"
#include "XCAF/XErrorHandler.h"

namespace
{
void PlaceTextInClipboard(const QString& text)
{
    XClipboardHistory::PlaceInClipboard(XClipboardDataSet::MakeShared(text), false);
}
} // namespace

MacrosWindowController::GroupControllers MacrosWindowController::selectedGroupControllers() const
{
    GroupControllers selected;
    if (groupsViewList())
        for (ViewListItem* row : groupsViewList()->allSubviews())
            if (row->selected())
                if (auto controller = MacrosWindowGroupRow(row))
                    selected.push_back(std::move(controller));
    return selected;
}

MacrosWindowController::MacroControllers MacrosWindowController::selectedMacroViewControllers() const
{
    MacroControllers selected;
    if (i_macrosViewList)
        for (ViewListItem* row : i_macrosViewList->allSubviews())
            if (row->selected())
                if (auto controller = MacrosWindowMacroRow(row))
                    selected.push_back(std::move(controller));
    return selected;
}

std::optional<QString> MacrosWindowController::singleSelectedMacroUUID() const
{
    const MacroControllers selected = selectedMacroViewControllersIncludingFiltered();
    QVAssertMessage(selected.size() == 1, "self.selectedMacroViewControllersIncludingFiltered.count == 1");
    if (selected.size() != 1)
        return std::nullopt;
    const MMacro* macro = selected.front()->macro();
    QVAssertMessage(macro, "macro");
    if (!macro)
        return std::nullopt;
    return macro->GetUID();
}

std::optional<QString> MacrosWindowController::singleSelectedMacroGroupUUID() const
{
    const GroupControllers selected = selectedGroupControllers();
    QVAssertMessage(selected.size() == 1, "groupsViewList().selectedViewControllers.count == 1");
    if (selected.size() != 1)
        return std::nullopt;
    const MMacroGroup* macroGroup = selected.front()->macroGroup();
    QVAssertMessage(macroGroup, "macroGroup");
    if (!macroGroup)
        return std::nullopt;
    return macroGroup->GetUID();
}

ViewList* MacrosWindowController::theCopyUIDViewList() const
{
    if (isActionsListVisible())
        return nullptr;
    if (qvr::isOrOwnsFirstResponder(groupsViewList()) || isGroupEditDetail() ||
        (isWebContentDetail() && i_displayingGroups))
        return groupsViewList();
    return i_macrosViewList;
}

QString MacrosWindowController::macrosAsXML(const MacroControllers& controllers) const
{
    QVariantList macros;
    for (const auto& controller : controllers)
        if (const MMacro* macro = controller->macro())
            if (const MMacroGroup* group = macro->GetOwningGroup())
                macros.append(group->CopyOneMacroToPropertyListForExport(macro));
    return qvr::toXMLString(macros);
}

QString MacrosWindowController::groupsAsXML(const GroupControllers& controllers) const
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

namespace
{
bool HolderAmong(const MacrosWindowController::GroupControllers& rows)
{
    for (const auto& row : rows)
        if (row->isDisabledGroupHolder())
            return true;
    return false;
}
} // namespace

bool MacrosWindowController::canCopyAsXML() const
{
    if (!selectedMacroViewControllers().empty())
        return true;
    const GroupControllers groups = selectedGroupControllers();
    return !groups.empty() && !HolderAmong(groups);
}

void MacrosWindowController::copyAsXML(QObject*)
{
    const GroupControllers groups = selectedGroupControllers();
    const bool groupsCopyable = !groups.empty() && !HolderAmong(groups);
    const bool macrosSelected = !selectedMacroViewControllers().empty();
    std::optional<QString> xml;
    if (qvr::isOrOwnsFirstResponder(groupsViewList()) && groupsCopyable)
        xml = groupsAsXML(groups);
    else if (qvr::isOrOwnsFirstResponder(i_macrosViewList) && macrosSelected)
        xml = macrosAsXML(selectedMacroViewControllersIncludingFiltered());
    else if (ActionViewListController* actions = deepestActionViewListController())
        xml = actions->actionsAsXML();
    else if (isMacroEditDetail())
        xml = macrosAsXML(selectedMacroViewControllers());
    else if (isGroupEditDetail() || isSmartGroupEditDetail())
        xml = groupsAsXML(groups);
    else if (macrosSelected)
        xml = macrosAsXML(selectedMacroViewControllersIncludingFiltered());
    else if (groupsCopyable)
        xml = groupsAsXML(groups);
    else
        QVAssertMessage(false, "false");
    if (!xml)
        return;
    QVAssertMessage(!xml->isEmpty(), "xml");
    if (!xml->isEmpty())
        PlaceTextInClipboard(*xml);
}

bool MacrosWindowController::canCopyAsExecuteMacro() const
{
    return selectedMacroViewControllersIncludingFiltered().size() == 1;
}

bool MacrosWindowController::canCopyAsToggleMacroGroup() const
{
    return selectedGroupControllers().size() == 1;
}

// A command that finds no single target still places its action, with an empty target: the menu
// validation keeps it out of reach in that case.
void MacrosWindowController::copyAsExecuteMacro(QObject*)
{
    AExecuteMacro action;
    action.SetMacroUID(singleSelectedMacroUUID().value_or(QString()));
    action.PlaceInClipboard();
}

void MacrosWindowController::copyAsExecuteSubroutine(QObject*)
{
    AExecuteSubroutine action;
    action.SetMacroUID(singleSelectedMacroUUID().value_or(QString()));
    action.PlaceInClipboard();
}

void MacrosWindowController::copyAsSetMacroEnabled(QObject*)
{
    ASetMacroEnable action;
    action.SetMacroUID(singleSelectedMacroUUID().value_or(QString()));
    action.PlaceInClipboard();
}

void MacrosWindowController::copyAsMarkMacro(QObject*)
{
    AMarkMacro action;
    action.SetMacroUID(singleSelectedMacroUUID().value_or(QString()));
    action.PlaceInClipboard();
}

void MacrosWindowController::copyAsToggleMacroGroup(QObject*)
{
    AMacroGroupToggle action;
    action.SetToggleMode(kMacroGroupToggleToggle);
    action.SetMacroGroupUID(singleSelectedMacroGroupUUID().value_or(QString()));
    action.PlaceInClipboard();
}

void MacrosWindowController::copyAsSetMacroGroupEnabled(QObject*)
{
    ASetMacroEnable action;
    action.SetMacroUID(singleSelectedMacroGroupUUID().value_or(QString()));
    action.PlaceInClipboard();
}

bool MacrosWindowController::canMakeAlias() const
{
    return !selectedMacroViewControllers().empty() && qvr::isOrOwnsFirstResponder(i_macrosViewList);
}

void MacrosWindowController::doMakeAlias(QObject*)
{
    MMacroInsertion::Start();
    std::vector<MMacro*> aliases;
    const double now = Platform::Clock::Get().AbsoluteTime();
    for (const auto& controller : selectedMacroViewControllersIncludingFiltered())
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
                                      MacrosWindowChange(kMacrosWindowChangeMacrosAdded, this,
                                                         kMacrosWindowChangeSelectAndEdit, added));
}

bool MacrosWindowController::canCopyUIDs() const
{
    ViewList* list = theCopyUIDViewList();
    if (!list)
        return false;
    return list == groupsViewList() ? hasCopyUIDGroupsSelection() : hasMacroSelection();
}

void MacrosWindowController::copyUIDs(QObject*)
{
    if (!canCopyUIDs())
        return;
    QStringList uids;
    if (theCopyUIDViewList() == groupsViewList())
    {
        for (const auto& controller : selectedGroupControllers())
            if (const std::optional<QString> uid = controller->uid(); uid && !uid->isEmpty())
                uids.append(*uid);
    }
    else
    {
        for (const auto& controller : selectedMacroViewControllersIncludingFiltered())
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

QString MacrosWindowController::copyAsTextPage()
{
    if (isWebContentDetail())
        return currentDisplayHTML();
    if (isMacroEditDetail() && i_macroEditDetailController && i_macroEditDetailController->canCopyActionsAsText())
    {
        const QString actions = i_macroEditDetailController->htmlForCopyActionsAsText();
        return actions.isEmpty() ? QString() : MacrosWindowHTML::DisplayContentForDetail(actions);
    }
    return MacrosWindowHTML::DisplayContentForDetail(htmlForDisplay());
}

// Styled text here is the page itself and its plain text: readers that take rich text get the
// HTML, the rest the text a reader of the page would see.
void MacrosWindowController::copyAsText(QObject*)
{
    const QString page = copyAsTextPage();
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

std::optional<QVImage> MacrosWindowController::getAsImage() const
{
    std::optional<QVImage> image;
    if (isMacroEditDetail() && i_macroEditDetailController && i_macroEditDetailController->canCopyActionsAsImage())
        image = i_macroEditDetailController->actionsAsImage();
    else if (isWebContentDetail() && i_detailWebView)
    {
        // The whole page at the view's width, not only what is scrolled into view. The view's
        // own document is laid out at that width already; only another width needs a copy.
        QTextDocument* shown = i_detailWebView->document();
        const double width = std::max(1, i_detailWebView->viewport()->width());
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
        QVScrollView* scroll = isMacroEditDetail()        ? i_macroEditDetailScrollView.data()
                               : isGroupEditDetail()      ? i_groupEditDetailScrollView.data()
                               : isSmartGroupEditDetail() ? i_smartGroupEditDetailScrollView.data()
                                                          : nullptr;
        if (scroll && scroll->documentView())
            image = qvr::pdfImageWithSubviews(scroll->documentView());
    }
    if (!image)
        return std::nullopt;
    return qvr::qvr_trimBorderTo(*image, kPageImageMargin, NamedColors::editorBoxBackgroundForImage());
}

void MacrosWindowController::copyAsImage(QObject*)
{
    if (const std::optional<QVImage> image = getAsImage())
        XClipboardHistory::PlaceInClipboard(XClipboardDataSet::MakeShared(*image), false);
}

bool MacrosWindowController::validateMenuItem(QObject* menuItem)
{
    auto* item = qobject_cast<QVMenuItem*>(menuItem);
    if (!item)
        return true;
    const QByteArray action = item->action();
    if (action == "doEnableSelectionAction:")
    {
        const std::optional<QString> title = canEnableSelectionAction();
        if (title)
            item->setTitle(*title);
        return title.has_value();
    }
    static const QHash<QByteArray, std::function<bool(const MacrosWindowController&)>> kTests = {
        {"copyUIDs:", &MacrosWindowController::canCopyUIDs},
        {"copyAsXML:", &MacrosWindowController::canCopyAsXML},
        {"copyAsText:", &MacrosWindowController::canCopyAsText},
        {"copyAsImage:", &MacrosWindowController::canCopyAsImage},
        {"copyAsExecuteMacro:", &MacrosWindowController::canCopyAsExecuteMacro},
        {"copyAsExecuteSubroutine:", &MacrosWindowController::canCopyAsExecuteSubroutine},
        {"copyAsSetMacroEnabled:", &MacrosWindowController::canCopyAsSetMacroEnabled},
        {"copyAsMarkMacro:", &MacrosWindowController::canCopyAsMarkMacro},
        {"copyAsToggleMacroGroup:", &MacrosWindowController::canCopyAsToggleMacroGroup},
        {"copyAsSetMacroGroupEnabled:", &MacrosWindowController::canCopyAsSetMacroGroupEnabled},
        {"doMakeAlias:", &MacrosWindowController::canMakeAlias},
    };
    const auto test = kTests.constFind(action);
    return test == kTests.constEnd() || (*test)(*this);
}
