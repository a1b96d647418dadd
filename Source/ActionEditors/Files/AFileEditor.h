// The pane of the file operations: the operation, the item it works on, the destination for the
// operations that take one, a warning for the recursive delete and the variable that receives
// the path a unique creation made. Each operation shows only the rows it uses; switching
// straight from one set of rows to another hides the old rows at once, so two slides never
// stack. The operation pop-up fits its title, and the views to its right follow its width.
#pragma once

#include <array>

#include <QPointer>

#include "ActionEditors/ActionEditorPane.h"
#include "ActionEditors/Shared/ActionPaneFields.h"
#include "EditorFields/QVVariablesEditor.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"

class AFile;

class AFileEditor : public ActionEditorPane, public VariablePopupMenuProtocol
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* operation MEMBER i_operation)
    Q_PROPERTY(QVTextField* source MEMBER i_source)
    Q_PROPERTY(QVButton* sourceButton MEMBER i_sourceButton)
    Q_PROPERTY(QVTextField* destination MEMBER i_destination)
    Q_PROPERTY(QVButton* destinationButton MEMBER i_destinationButton)
    Q_PROPERTY(QVView* destinationView MEMBER i_destinationView)
    Q_PROPERTY(QVView* warningView MEMBER i_warningView)
    Q_PROPERTY(QVView* outputPathView MEMBER i_outputPathView)
    Q_PROPERTY(QVTextField* outputPath MEMBER i_outputPath)
    Q_PROPERTY(QVPopUpButton* outputPathPopupMenu MEMBER i_outputPathPopupMenu)
    Q_PROPERTY(QVView* moveLeft1 MEMBER i_moveLeft1)
    Q_PROPERTY(QVView* moveLeft2 MEMBER i_moveLeft2)
    Q_PROPERTY(QVView* resizeLeft1 MEMBER i_resizeLeft1)
    Q_PROPERTY(QVView* resizeLeft2 MEMBER i_resizeLeft2)
    Q_PROPERTY(QVView* resizeLeft3 MEMBER i_resizeLeft3)
    Q_PROPERTY(QVView* resizeLeft4 MEMBER i_resizeLeft4)
public:
    static void Register();
    AFileEditor();
    ~AFileEditor() override;

    std::optional<QString> detailNibName() const override { return QStringLiteral("AFile"); }
    void initializeDetailView() override;
    QObject* detailDisclosedFirstResponder() override;
    ActionPaneBinder* paneFields() override { return &mFields; }

    Q_INVOKABLE void doOperationChanged(QObject* sender);
    Q_INVOKABLE void doOutputPathChanged(QObject* sender);
    void variablePopupMenuDidSetVariable(VariablePopupMenuController* controller) override;

    AFile* thisMacroAction() const;
    // Shows the rows the operation uses; the rows it drops go at once when another row stays.
    void updateWindowVisibles();

    // The destination field's placeholder for each operation.
    static QString DestinationPlaceholder(int32_t operation);

private:
    QPointer<QVPopUpButton> i_operation;
    QPointer<QVTextField> i_source;
    QPointer<QVButton> i_sourceButton;
    QPointer<QVTextField> i_destination;
    QPointer<QVButton> i_destinationButton;
    QPointer<QVView> i_destinationView;
    QPointer<QVView> i_warningView;
    QPointer<QVView> i_outputPathView;
    QPointer<QVTextField> i_outputPath;
    QPointer<QVPopUpButton> i_outputPathPopupMenu;
    QPointer<QVView> i_moveLeft1;
    QPointer<QVView> i_moveLeft2;
    QPointer<QVView> i_resizeLeft1;
    QPointer<QVView> i_resizeLeft2;
    QPointer<QVView> i_resizeLeft3;
    QPointer<QVView> i_resizeLeft4;
    std::unique_ptr<VariablePopupMenuController> mOutputPathPopupMenuController;
    ActionPaneBinder mFields;
};
