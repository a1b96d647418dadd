#include "ActionEditors/Files/AFileEditor.h"

#include <cmath>

#include <QApplication>

#include "ActionEditors/ActionEditorRegistry.h"
#include "ActionEditors/Files/FilePaneSupport.h"
#include "Actions/Files/AFile.h"
#include "EditorFields/Files/FileReferenceFieldController.h"
#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/RyViewAnimation.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// The source offers files and folders; the destination is a folder or a name.
constexpr ActionPaneField kFileOperationFields[] = {
    {.outlet = "source", .key = "Source", .control = ActionPaneControl::FilePath, .button = "sourceButton"},
    {.outlet = "destination", .key = "Destination", .control = ActionPaneControl::FilePath,
     .button = "destinationButton", .files = ActionPaneFiles::Folders},
};

bool FileOperationFocusIn(const QWidget* field)
{
    const QWidget* focus = QApplication::focusWidget();
    return field && focus && (focus == field || field->isAncestorOf(focus));
}
} // namespace

void AFileEditor::Register()
{
    FilePaneSupport::RegisterPane<AFileEditor>();
}

AFileEditor::AFileEditor() : mFields(*this, kFileOperationFields) {}

AFileEditor::~AFileEditor() = default;

AFile* AFileEditor::thisMacroAction() const
{
    return FilePaneSupport::PaneAction<AFile>(*this, HActionType::File);
}

QString AFileEditor::DestinationPlaceholder(int32_t operation)
{
    switch (operation)
    {
    case kFileOperationOnlyMove:
        return QStringLiteral("destination parent folder");
    case kFileOperationOnlyRename:
        return QStringLiteral("destination file name");
    default:
        return QStringLiteral("destination file name, parent folder, or full path");
    }
}

void AFileEditor::initializeDetailView()
{
    AFile* action = thisMacroAction();
    if (!action)
        return;
    for (QVView* view : {i_warningView.data(), i_outputPathView.data()})
        if (view)
            RyViewAnimation::setHiddenBySliding(true, view, false);
    if (i_operation)
    {
        i_operation->setTarget(this);
        i_operation->setAction(QByteArrayLiteral("doOperationChanged:"));
        i_operation->selectItemWithTag(action->GetOperation() + 1);
    }
    mFields.initialize();
    if (i_outputPath)
    {
        i_outputPath->setStringValue(action->GetOutputPath());
        i_outputPath->setTarget(this);
        i_outputPath->setAction(QByteArrayLiteral("doOutputPathChanged:"));
    }
    if (i_outputPathPopupMenu && i_outputPath)
        mOutputPathPopupMenuController =
            std::make_unique<VariablePopupMenuController>(i_outputPathPopupMenu, i_outputPath, this);
    updateWindowVisibles();
}

void AFileEditor::updateWindowVisibles()
{
    const AFile* action = thisMacroAction();
    if (!action)
        return;
    const FileOperationType operation = action->GetOperation();
    const std::array<std::pair<QVView*, bool>, 3> targets{{
        {i_destinationView, action->UseDestination()},
        {i_warningView, operation == kFileOperationRecursiveDelete},
        {i_outputPathView, operation == kFileOperationCreateUnique},
    }};
    bool anyVisibleNow = false, anyVisibleAfter = false, allAtTarget = true;
    for (const auto& [view, shown] : targets)
    {
        if (!view)
            continue;
        anyVisibleNow = anyVisibleNow || !view->isHidden();
        anyVisibleAfter = anyVisibleAfter || shown;
        allAtTarget = allAtTarget && view->isHidden() == !shown;
    }
    // From one set of rows straight to another: the old rows go at once, the new ones slide in.
    if (anyVisibleNow && anyVisibleAfter && !allAtTarget)
        for (const auto& [view, shown] : targets)
            if (view && !shown)
                RyViewAnimation::setHiddenBySliding(true, view, false);

    if (i_operation)
    {
        const double before = i_operation->frame().width();
        qvr::qvr_justResizePopUpButtonHorizontallyToFit(i_operation);
        const int d = int(std::lround(i_operation->frame().width())) - int(std::lround(before));
        if (d != 0)
        {
            for (QVView* view : {i_moveLeft1.data(), i_moveLeft2.data()})
            {
                if (!view)
                {
                    QVAssertFailed("moveLeft");
                    continue;
                }
                QRectF frame = view->frame();
                frame.translate(d, 0);
                view->setFrame(frame);
            }
            for (QVView* view : {i_resizeLeft1.data(), i_resizeLeft2.data(), i_resizeLeft3.data(), i_resizeLeft4.data()})
            {
                if (!view)
                {
                    QVAssertFailed("resizeLeft");
                    continue;
                }
                QRectF frame = view->frame();
                frame.setLeft(frame.left() + d);
                view->setFrame(frame);
            }
        }
    }
    if (i_destination)
        i_destination->setPlaceholderString(DestinationPlaceholder(operation));
    // The destination's label goes with its row.
    if (i_moveLeft2)
        i_moveLeft2->setHidden(!action->UseDestination());
    for (const auto& [view, shown] : targets)
        if (view)
            RyViewAnimation::setHiddenBySliding(!shown, view, true);
}

void AFileEditor::doOperationChanged(QObject*)
{
    if (!mFields.mayEdit() || !i_operation)
        return;
    AFile* action = thisMacroAction();
    const qint64 tag = i_operation->selectedTag();
    if (!action || tag < 1 || !kFileOperationTypes.Name(FileOperationType(tag - 1)))
        return;
    action->SetOperation(FileOperationType(tag - 1));
    updateWindowVisibles();
    FileReferenceFieldController* destination = mFields.filePath("destination");
    if (destination && i_destination && !i_destination->isHiddenOrHasHiddenAncestor() &&
        !FileOperationFocusIn(i_source) && !FileOperationFocusIn(i_destination))
        if (QVWindow* window = i_destination->qvWindow())
            window->makeFirstResponder(destination->desiredFirstResponder());
    madeChange();
}

void AFileEditor::doOutputPathChanged(QObject*)
{
    FilePaneSupport::VariableFieldEdited(*this, i_outputPath, [this](const QString& name) {
        if (AFile* action = thisMacroAction())
            action->SetOutputPath(name);
    });
}

void AFileEditor::variablePopupMenuDidSetVariable(VariablePopupMenuController*)
{
    doOutputPathChanged(i_outputPath);
}

QObject* AFileEditor::detailDisclosedFirstResponder()
{
    FileReferenceFieldController* source = mFields.filePath("source");
    return source ? source->desiredFirstResponder() : nullptr;
}
