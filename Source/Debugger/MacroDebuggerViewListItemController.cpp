#include "Debugger/MacroDebuggerViewListItemController.h"

#include <algorithm>
#include <cmath>

#include <QAbstractButton>
#include <QMouseEvent>
#include <QRegularExpression>

#include "Actions/Executor/HExecuteActionListManager.h"
#include "Debugger/MacroDebugger.h"
#include "Debugger/MacroDebuggerWindowController.h"
#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "HIFramework/QVEvent.h"
#include "HIFramework/QVLayoutLoader.h"
#include "MFramework/QVIconRegistry.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Views/ViewList.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// The layout's row height, taken once from the first row shown.
int gInitialHeight = -1;

QImage IconImage(QVIconRegistry entry)
{
    const std::optional<QVImage> image = QVIconRegistryImageWithName(entry);
    if (!image || image->Representations().empty())
        return {};
    return image->Representations().front().pixels;
}

void SetButtonImage(QVButton* button, QVIconRegistry entry)
{
    const QImage image = IconImage(entry);
    if (button && button->button() && !image.isNull())
        button->button()->setIcon(QIcon(QPixmap::fromImage(image)));
}

QVTextField* CopyField(QVTextField* original)
{
    return qobject_cast<QVTextField*>(QVLayoutLoader::CopyView(original));
}
} // namespace

MacroDebuggerViewListItemController::~MacroDebuggerViewListItemController()
{
    // A row out of any list belongs to its controller.
    if (i_view && !i_view->parentWidget())
        delete i_view.data();
}

std::shared_ptr<MacroDebuggerViewListItemController>
MacroDebuggerViewListItemController::Create(MacroDebuggerWindowController* controller, const HExecutionEntry& entry)
{
    auto row = std::make_shared<MacroDebuggerViewListItemController>();
    if (!controller || !qvr::qvr_cachedNibNamed(QStringLiteral("MacroDebuggerViewListItem"), row.get()) ||
        !row->i_view || !row->i_controlButtons || !row->i_macroNameField || !row->i_action1Field ||
        !row->i_variable1Field)
        return nullptr;
    row->i_controller = controller;
    row->i_view->setController(row);
    static constexpr QVIconRegistry kSegmentIcons[MacroDebuggerControlButtons::kSegmentCount] = {
        QVIconRegistry::kDebuggerContinue, QVIconRegistry::kDebuggerPause, QVIconRegistry::kDebuggerStepOver,
        QVIconRegistry::kDebuggerStepInto, QVIconRegistry::kDebuggerStepOut};
    for (int segment = 0; segment < MacroDebuggerControlButtons::kSegmentCount; ++segment)
        row->i_controlButtons->setImageForSegment(segment, IconImage(kSegmentIcons[segment]));
    SetButtonImage(row->i_cancelButton, QVIconRegistry::kDebuggerCancel);
    SetButtonImage(row->i_editButton, QVIconRegistry::kDebuggerPencil);
    if (row->i_cancelButton && row->i_cancelButton->button())
        row->i_cancelButton->button()->installEventFilter(row.get());
    row->updateExecutionEntry(entry);
    if (ViewList* list = controller->debuggerViewList())
        list->addViewListItem(row->i_view);
    return row;
}

bool MacroDebuggerViewListItemController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)
        mCancelClickFlags = QVEvent::ModifierFlagsFromQt(int(static_cast<QMouseEvent*>(event)->modifiers()));
    return QObject::eventFilter(watched, event);
}

QString MacroDebuggerViewListItemController::OneLineValue(QString value)
{
    if (value.size() > kMaximumValueLength)
        value.truncate(kMaximumValueLength);
    static const QRegularExpression lineBreak(QStringLiteral("\\R"));
    return value.replace(lineBreak, qvr::localized(QStringLiteral("SummaryReturnChar")));
}

bool MacroDebuggerViewListItemController::updateExecutionEntry(const HExecutionEntry& entry)
{
    i_executionEntry = entry;
    i_controlButtons->setSelectedSegment(entry.debugState);
    i_macroNameField->setStringValue(entry.name);
    if (gInitialHeight < 0)
        gInitialHeight = int(std::lround(i_view->frame().height()));
    if (i_actionTextFields.empty())
        i_actionTextFields.push_back(i_action1Field);

    const QStringList lines = entry.actions.isEmpty() ? QStringList{QStringLiteral("No Actions")} : entry.actions;
    while (i_actionTextFields.size() < size_t(lines.size()))
    {
        const size_t before = i_actionTextFields.size();
        QVTextField* copy = CopyField(i_action1Field);
        if (!copy)
            break;
        const double indent = 5.0 * double(std::min<size_t>(before + 1, 5));
        QRectF frame = i_action1Field->frame();
        frame.translate(indent, kLineHeight * double(before));
        frame.setWidth(frame.width() - indent);
        copy->setFrame(frame);
        i_actionTextFields.push_back(copy);
    }

    double y = gInitialHeight + kLineHeight * double(entry.actions.size()) - kLineHeight;
    if (i_variableTextFields.empty())
        i_variableTextFields.push_back(i_variable1Field);
    if (MacroDebugger::DisplayVariables())
    {
        std::vector<QVVariables::AccessReportEntry> report;
        QVVariables::AccessReportForExecutionGroup(entry.executionGroup, report);
        if (report.size() > size_t(kMaximumVariables))
            report.resize(size_t(kMaximumVariables));
        while (i_variableTextFields.size() < report.size())
        {
            QVTextField* copy = CopyField(i_variable1Field);
            if (!copy)
                break;
            i_variableTextFields.push_back(copy);
        }
        for (size_t k = 0; k < i_variableTextFields.size(); ++k)
        {
            QVTextField* field = i_variableTextFields[k];
            if (!field)
                continue;
            if (k >= report.size())
            {
                field->setHidden(true);
                continue;
            }
            field->setFrameOrigin(QPointF(field->frame().x(), y));
            const QVVariables::AccessReportEntry& accessed = report[k];
            // Shown, never evaluated, and not counted as an access of its own.
            const VariableInstanceInformation scope(entry.executionGroup, accessed.macroInstance.isNull()
                                                                              ? entry.executionMacroInstance
                                                                              : accessed.macroInstance);
            const QString value = QVVariables::GetEither(scope, accessed.name, QVVariables::ConcealPasswords::Yes,
                                                         QVVariables::AllowNil::No, QVVariables::RecordAccess::No)
                                      .value_or(QString());
            field->setStringValue(QVFormat("%@ = %@", accessed.name, OneLineValue(value)));
            field->setHidden(false);
            y += kLineHeight;
        }
        if (!report.empty())
            y += 4;
    }
    else
    {
        for (const QPointer<QVTextField>& field : i_variableTextFields)
            if (field)
                field->setHidden(true);
    }

    bool changed = false;
    if (std::lround(y) != std::lround(i_view->frame().height()))
    {
        QRectF frame = i_view->frame();
        frame.setHeight(y);
        i_view->setFrame(frame);
        changed = true;
    }
    for (size_t j = 0; j < i_actionTextFields.size(); ++j)
    {
        QVTextField* field = i_actionTextFields[j];
        if (!field)
            continue;
        if (j < size_t(lines.size()))
        {
            field->setHidden(false);
            field->setStringValue(lines[qsizetype(j)]);
        }
        else
            field->setHidden(true);
    }
    return changed;
}

void MacroDebuggerViewListItemController::doControlButtonsAction(QObject*)
{
    if (!i_controlButtons)
        return;
    ControlButtonsAction(i_controlButtons->selectedSegment(),
                         i_controlButtons->lastClickModifierFlags() | QVEvent::CurrentModifierFlags());
}

void MacroDebuggerViewListItemController::ControlButtonsAction(int segment, uint64_t modifierFlags)
{
    if (segment < 0 || segment >= MacroDebuggerControlButtons::kSegmentCount)
        return;
    QVLog("MacroDebugger", "MacroDebugger: state %d for %@%@", segment, i_executionEntry.name,
          (modifierFlags & kOptionKeyFlag) ? QStringLiteral(" with Option") : QString());
    // Option widens continue and pause to every execution; the steps stay with the row's.
    if ((modifierFlags & kOptionKeyFlag) && segment <= kDebugStatePaused)
        HExecuteActionListManager::SetExecutionPausedAll(segment == kDebugStatePaused, QUuid());
    else
        i_executionEntry.SetExecutionDebugState(segment);
    MacroDebugger::Reload();
}

void MacroDebuggerViewListItemController::doCancelAction(QObject*)
{
    CancelAction(mCancelClickFlags | QVEvent::CurrentModifierFlags());
}

void MacroDebuggerViewListItemController::CancelAction(uint64_t modifierFlags)
{
    if (modifierFlags & kOptionKeyFlag)
        HExecuteActionListManager::CancelAllExecution();
    else
        i_executionEntry.CancelExecutionGroup();
    MacroDebugger::Reload();
}

void MacroDebuggerViewListItemController::doEditAction(QObject*)
{
    i_executionEntry.EditAction();
}
