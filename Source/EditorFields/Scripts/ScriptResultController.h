// What a script-like action does with its text result: the result-kind pop-up (in the owner's
// layout) and below it the one row of extra controls the kind needs — a variable, a named
// clipboard or a file — which slides in and out. Every value lives in the owner. Main thread only.
#pragma once

#include <cstdint>

#include <QObject>
#include <QPointer>

#include "EditorFields/ActionOnChangeTextField.h"
#include "EditorFields/Files/FileReferenceSaveButtonController.h"
#include "EditorFields/Popups/NamedClipboardPopupMenuController.h"
#include "EditorFields/QVVariablesEditor.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVView.h"

class ScriptResultController;
struct XNotification;

class ScriptResultProtocol
{
public:
    virtual ~ScriptResultProtocol() = default;
    virtual void scriptResultControllerNamedClipboardsChanged(ScriptResultController* controller) = 0;
    virtual bool scriptResultControllerAllowableResultsKind(ScriptResultController* controller, int32_t kind) = 0;
    virtual int32_t scriptResultControllerResultsKind(ScriptResultController* controller) = 0;
    virtual void scriptResultControllerSetResultsKind(ScriptResultController* controller, int32_t kind) = 0;
    virtual QString scriptResultControllerVariable(ScriptResultController* controller) = 0;
    virtual void scriptResultControllerSetVariable(ScriptResultController* controller, const QString& variable) = 0;
    virtual QString scriptResultControllerGenericClipboard(ScriptResultController* controller) = 0;
    virtual void scriptResultControllerSetGenericClipboard(ScriptResultController* controller, const QString& uid) = 0;
    virtual QString scriptResultControllerSaveToPath(ScriptResultController* controller) = 0;
    virtual void scriptResultControllerSetSaveToPath(ScriptResultController* controller, const QString& path) = 0;
};

class ScriptResultController : public QObject,
                               public VariablePopupMenuProtocol,
                               public NamedClipboardPopupMenuProtocol,
                               public FileReferenceSaveButtonDelegate
{
    Q_OBJECT
    Q_PROPERTY(QVView* variableControlsView READ variableControlsView WRITE setVariableControlsView)
    Q_PROPERTY(QVView* clipboardControlsView READ clipboardControlsView WRITE setClipboardControlsView)
    Q_PROPERTY(QVView* pathControlsView READ pathControlsView WRITE setPathControlsView)
    Q_PROPERTY(ActionOnChangeTextField* variable READ variable WRITE setVariable)
    Q_PROPERTY(QVTextField* variableLabel READ variableLabel WRITE setVariableLabel)
    Q_PROPERTY(QVPopUpButton* variablePopupButton READ variablePopupButton WRITE setVariablePopupButton)
    Q_PROPERTY(QVPopUpButton* clipboardPopupButton READ clipboardPopupButton WRITE setClipboardPopupButton)
    Q_PROPERTY(ActionOnChangeTextField* filePathTextField READ filePathTextField WRITE setFilePathTextField)
    Q_PROPERTY(QVButton* fileReferenceButton READ fileReferenceButton WRITE setFileReferenceButton)
public:
    ScriptResultController();
    ~ScriptResultController() override;

    QVView* view() const { return mView; }
    void setView(QVView* view) { mView = view; }
    ScriptResultProtocol* delegate() const { return mDelegate; }
    void setDelegate(ScriptResultProtocol* delegate) { mDelegate = delegate; }
    QVPopUpButton* resultsKindPopupButton() const { return i_resultsKindPopupButton; }
    void setResultsKindPopupButton(QVPopUpButton* button) { i_resultsKindPopupButton = button; }

    // Once the owner is set; false (asserted) when the layout cannot be built.
    bool initializeDetailView();
    // The owner's view is set up: named clipboard changes are passed on from now.
    void parentViewDidInit();
    void updateVariableLabel();
    void hideAndShowParts();
    void variableChanged();
    bool isHidden() const;
    void setHidden(bool hidden);
    QObject* desiredFirstResponder() const;

    Q_INVOKABLE void doResultKindMenuSelection(QObject* sender);
    Q_INVOKABLE void doVariableChanged(QObject* sender = nullptr);

    // VariablePopupMenuProtocol
    void variablePopupMenuDidSetVariable(VariablePopupMenuController*) override { variableChanged(); }
    // NamedClipboardPopupMenuProtocol: the system and trigger clipboards, never the screen.
    bool namedClipboardPopupMenuDisplay(NamedClipboardPopupMenuController*, int32_t kind) override;
    void namedClipboardPopupMenuSelectNamedClipboard(NamedClipboardPopupMenuController*, const QString& uid) override;
    // FileReferenceSaveButtonDelegate
    void fileReferenceButtonSetPath(FileReferenceSaveButtonController* controller, const QString& path) override;

    NamedClipboardPopupMenuController* destinationNamedClipboard() const { return mNamedClipboard; }
    FileReferenceSaveButtonController* fileButtonController() const { return mFileButtonController; }

    QVView* variableControlsView() const { return i_variableControlsView; }
    void setVariableControlsView(QVView* view) { i_variableControlsView = view; }
    QVView* clipboardControlsView() const { return i_clipboardControlsView; }
    void setClipboardControlsView(QVView* view) { i_clipboardControlsView = view; }
    QVView* pathControlsView() const { return i_pathControlsView; }
    void setPathControlsView(QVView* view) { i_pathControlsView = view; }
    ActionOnChangeTextField* variable() const { return i_variable; }
    void setVariable(ActionOnChangeTextField* field) { i_variable = field; }
    QVTextField* variableLabel() const { return i_variableLabel; }
    void setVariableLabel(QVTextField* label) { i_variableLabel = label; }
    QVPopUpButton* variablePopupButton() const { return i_variablePopupButton; }
    void setVariablePopupButton(QVPopUpButton* button) { i_variablePopupButton = button; }
    QVPopUpButton* clipboardPopupButton() const { return i_clipboardPopupButton; }
    void setClipboardPopupButton(QVPopUpButton* button) { i_clipboardPopupButton = button; }
    ActionOnChangeTextField* filePathTextField() const { return i_filePathTextField; }
    void setFilePathTextField(ActionOnChangeTextField* field) { i_filePathTextField = field; }
    QVButton* fileReferenceButton() const { return i_fileReferenceButton; }
    void setFileReferenceButton(QVButton* button) { i_fileReferenceButton = button; }

private:
    int32_t SelectedKind() const;

    QPointer<QVView> mView;
    ScriptResultProtocol* mDelegate = nullptr;
    QPointer<QVPopUpButton> i_resultsKindPopupButton;
    QPointer<QVView> i_variableControlsView;
    QPointer<QVView> i_clipboardControlsView;
    QPointer<QVView> i_pathControlsView;
    QPointer<ActionOnChangeTextField> i_variable;
    QPointer<QVTextField> i_variableLabel;
    QPointer<QVPopUpButton> i_variablePopupButton;
    QPointer<QVPopUpButton> i_clipboardPopupButton;
    QPointer<ActionOnChangeTextField> i_filePathTextField;
    QPointer<QVButton> i_fileReferenceButton;
    VariablePopupMenuController* mVariablePopupMenuController = nullptr;
    NamedClipboardPopupMenuController* mNamedClipboard = nullptr;
    FileReferenceSaveButtonController* mFileButtonController = nullptr;
    bool mObserving = false;
};
