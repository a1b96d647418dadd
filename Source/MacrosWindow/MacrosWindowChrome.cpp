// What surrounds the Macros window's lists and follows their selection: the predicates about the
// selected rows, the window title, the buttons under the columns, the two status lines and the
// edit state.
#include <QFontMetricsF>

#include "HIFramework/QVTextField.h"
#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/QVWindow.h"
#include "Actions/Framework/HActionList.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroSmartGroup.h"
#include "MacrosWindow/MacroEditDetailController.h"
#include "MacrosWindow/MacroGroupViewListItemController.h"
#include "MacrosWindow/MacroViewListItemController.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "MacrosWindow/MacrosWindowRows.h"
#include "Platform/QVFormat.h"
#include "Views/ViewList.h"
#include "Views/ViewListItem.h"
#include "XCAF/XErrorHandler.h"

namespace
{
void SetButtonEnabled(QWidget* button, bool enabled)
{
    // A button whose command is not built yet says so by being disabled, to a reader too.
    if (auto* plain = qobject_cast<QVButton*>(button); plain && plain->action().isEmpty())
        enabled = false;
    if (button)
        button->setEnabled(enabled);
}

// The two texts of one status line: n shown rows, s selected; each is formatted with n first,
// which turns "%%d" into the "%d" the second pass fills with s.
std::pair<QString, QString> StatusTexts(qsizetype shown, qsizetype selected, const QString& noun)
{
    QString longFormat;
    QString shortFormat;
    if (shown == 0)
        return {};
    if (shown == 1)
    {
        if (selected == 1)
            return {QStringLiteral("1 selected"), QStringLiteral("1 of 1")};
        return {QStringLiteral("1 ") + noun, QStringLiteral("1")};
    }
    if (selected == 0)
    {
        longFormat = QStringLiteral("%d ") + noun + QStringLiteral("s");
        shortFormat = QStringLiteral("%d");
    }
    else if (selected == shown)
    {
        longFormat = shown == 2 ? QStringLiteral("Both selected") : QStringLiteral("All %d selected");
        shortFormat = QStringLiteral("%%d of %d");
    }
    else
    {
        longFormat = QStringLiteral("%%d of %d selected");
        shortFormat = QStringLiteral("%%d of %d");
    }
    const auto twice = [shown, selected](const QString& format) {
        return QVFormat(QVFormat(format, qint64(shown)), qint64(selected));
    };
    return {twice(longFormat), twice(shortFormat)};
}

void AdjustStatusLine(QVTextField* field, const ViewList* list, const QString& noun)
{
    if (!field || !list)
        return;
    const auto [longText, shortText] = StatusTexts(list->visibleSubviews().size(), list->countOfSelectedViews(), noun);
    const QFontMetricsF metrics(field->font());
    const double width = field->frame().width();
    const auto fits = [&](const QString& text) { return metrics.horizontalAdvance(text) + 5 <= width; };
    QString text = longText;
    field->setStringValue(text);
    if (!fits(text))
    {
        text.replace(QStringLiteral("macro group"), QStringLiteral("group"));
        field->setStringValue(text);
        if (!fits(text))
            field->setStringValue(shortText);
    }
}
} // namespace

// ---- Title ----

const QString& MacrosWindowController::baseWindowTitle()
{
    static QString title;
    return title;
}

void MacrosWindowController::updateWindowTitle()
{
    QVWindow* shown = window();
    if (!shown)
        return;
    static bool captured = false;
    if (!captured)
    {
        captured = true;
        const_cast<QString&>(baseWindowTitle()) = shown->windowTitle();
    }
    const auto singleGroupName = [this]() -> std::optional<QString> {
        if (!groupsViewList() || groupsViewList()->countOfSelectedViews() != 1)
            return std::nullopt;
        const auto controller = MacrosWindowGroupRow(groupsViewList()->selectedViews().front());
        return controller && !controller->isDisabledGroupHolder() ? controller->name() : std::nullopt;
    };
    const auto singleMacroName = [this]() -> std::optional<QString> {
        if (!macrosViewList() || macrosViewList()->countOfSelectedViews() != 1)
            return std::nullopt;
        const auto controller = MacrosWindowMacroRow(macrosViewList()->selectedViews().front());
        const MMacro* macro = controller ? controller->macro() : nullptr;
        return macro ? std::optional<QString>(macro->GetName()) : std::nullopt;
    };
    std::optional<QString> name;
    if (qvr::isOrOwnsFirstResponder(groupsViewList()) || qvr::isOrOwnsFirstResponder(i_groupEditDetailScrollView) ||
        qvr::isOrOwnsFirstResponder(i_smartGroupEditDetailScrollView))
        name = singleGroupName();
    else if (qvr::isOrOwnsFirstResponder(macrosViewList()) || qvr::isOrOwnsFirstResponder(i_macroEditDetailScrollView))
        name = singleMacroName();
    else
        name = i_displayingGroups ? singleGroupName() : singleMacroName();
    shown->setWindowTitle(name ? baseWindowTitle() + QStringLiteral(" \u2014 ") + *name : baseWindowTitle());
}

// ---- Buttons ----

QVButton* MacrosWindowController::button(const QString& outlet) const
{
    const QVWindow* shown = window();
    return shown ? shown->findChild<QVButton*>(outlet) : nullptr;
}

QVTextField* MacrosWindowController::macroStatusLine() const
{
    const QVWindow* shown = window();
    return shown ? shown->findChild<QVTextField*>(QStringLiteral("macroStatusLine")) : nullptr;
}

void MacrosWindowController::updateButtons()
{
    const bool listsFree = !isActionsListVisible();
    const bool macroEditor = isMacroEditDetail();
    SetButtonEnabled(i_shareButton, mMacroList->hasMacroSelection() || mGroupList->hasDisablableGroupsSelection());
    SetButtonEnabled(i_runSelectedMacro, mMacroList->singleSelectedMacro() != nullptr);
    SetButtonEnabled(button(QStringLiteral("enableGroupsButton")), mGroupList->hasDisablableGroupsSelection() && listsFree);
    SetButtonEnabled(button(QStringLiteral("enableMacrosButton")), mMacroList->hasMacroSelection() && listsFree);
    // The macro editor's action list, and with it a selection of actions, comes with the editor.
    SetButtonEnabled(button(QStringLiteral("enableActionsButton")), false);
    SetButtonEnabled(button(QStringLiteral("deleteActionsButton")), false);
    SetButtonEnabled(button(QStringLiteral("setTimeoutActionsButton")), false);
    SetButtonEnabled(button(QStringLiteral("deleteGroupsButton")), mGroupList->hasDeletableGroupsSelection() && listsFree);
    SetButtonEnabled(button(QStringLiteral("deleteMacrosButton")), mMacroList->hasMacroSelection() && listsFree);
    SetButtonEnabled(button(QStringLiteral("addGroupButton")), listsFree);
    SetButtonEnabled(button(QStringLiteral("addSmartGroupButton")), listsFree);
    SetButtonEnabled(button(QStringLiteral("addMacroWizardButton")), listsFree);
    SetButtonEnabled(button(QStringLiteral("addMacroButton")),
                     listsFree && (!groupsViewList() || groupsViewList()->countOfSelectedViews() <= 1));
    SetButtonEnabled(i_addActionsButton, macroEditor);
    QVButton* tryButton = button(QStringLiteral("tryButton"));
    if (macroEditor)
    {
        const MMacro* edited = i_macroEditDetailController ? i_macroEditDetailController->macro() : nullptr;
        SetButtonEnabled(tryButton, edited && edited->GetActionList() && !edited->GetActionList()->IsEmpty());
    }
    else
    {
        SetButtonEnabled(tryButton, false);
        stopRecording();
    }
    // Always available where it shows, once its command is built.
    SetButtonEnabled(button(QStringLiteral("recordButton")), true);
    for (QVButton* shownOnlyInEditor : {tryButton, button(QStringLiteral("recordButton"))})
        if (shownOnlyInEditor)
            shownOnlyInEditor->setHidden(!macroEditor);
    updateWindowTitle();
}

// ---- Status lines ----

void MacrosWindowController::adjustMacroStatusLine()
{
    AdjustStatusLine(macroStatusLine(), macrosViewList(), QStringLiteral("macro"));
    AdjustStatusLine(qobject_cast<QVTextField*>(i_macroGroupStatusLine.data()), groupsViewList(),
                     QStringLiteral("macro group"));
}

// ---- Edit state ----

void MacrosWindowController::setEditState(bool editing)
{
    i_editing = editing;
    if (QVButton* edit = button(QStringLiteral("editButton")))
        edit->setState(editing ? 1 : 0);
}

void MacrosWindowController::setEditing(bool editing)
{
    const bool changed = editing != i_editing;
    setEditState(editing);
    if (changed)
        selectionChanged();
}

void MacrosWindowController::doEditAction(QObject* sender)
{
    // The button toggled itself first.
    if (auto* edit = qobject_cast<QVButton*>(sender))
        i_editing = edit->state() != 0;
    selectionChanged();
}

void MacrosWindowController::doStartEditAction(QObject*)
{
    setEditState(true);
    selectionChanged();
}

void MacrosWindowController::doStopEditAction(QObject*)
{
    setEditState(false);
    selectionChanged();
}
