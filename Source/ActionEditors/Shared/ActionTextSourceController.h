// The chooser of where a text action reads its text (source role) or puts its result
// (destination role), embedded by a pane in a holder view of its own. It edits nothing itself:
// every change goes to the owner as a whole new value made from the default value, with the
// chosen kind and that kind's one field, so the other kinds' fields in the action go back to
// their defaults while what was typed for them stays in the chooser's controls. The text band
// (the text view with its token menu) sits below the kind row and is attached the first time
// the Text kind shows. Main thread only.
#pragma once

#include <memory>

#include <QObject>
#include <QPointer>

#include "Actions/Sources/ActionTextDestination.h"
#include "Actions/Sources/ActionTextSource.h"
#include "EditorFields/ActionOnChangeTextView.h"
#include "EditorFields/Files/FileReferenceProtocols.h"
#include "EditorFields/InsertTokenPopupMenuController.h"
#include "EditorFields/Popups/NamedClipboardPopupMenuController.h"
#include "EditorFields/QVVariablesEditor.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVView.h"

class ActionTextSourceController;
class FileReferenceButtonController;
class FileReferenceSaveButtonController;

class ActionTextSourceProtocol
{
public:
    virtual ~ActionTextSourceProtocol() = default;
    virtual void actionTextSourceControllerSetSource(ActionTextSourceController* controller,
                                                     const ActionTextSource& source) = 0;
    // Whether the Nothing kind is offered (none: not offered).
    virtual bool actionTextSourceControllerIsNothingEverValid(ActionTextSourceController*) { return false; }
};

class ActionTextDestinationProtocol
{
public:
    virtual ~ActionTextDestinationProtocol() = default;
    virtual void actionTextSourceControllerSetDestination(ActionTextSourceController* controller,
                                                          const ActionTextDestination& destination) = 0;
    // Whether the same-as-source kind is offered at all, and whether it may be chosen now.
    virtual bool actionTextSourceControllerIsSourceEverValid(ActionTextSourceController*) { return true; }
    virtual bool actionTextSourceControllerIsSourceValid(ActionTextSourceController* controller) = 0;
    virtual bool actionTextSourceControllerIsNothingEverValid(ActionTextSourceController*) { return false; }
};

class ActionTextSourceController : public QObject,
                                   public ActionOnChangeTextViewDelegate,
                                   public VariablePopupMenuProtocol,
                                   public InsertTokenPopupMenuProtocol,
                                   public NamedClipboardPopupMenuProtocol,
                                   public FileReferenceButtonDelegate,
                                   public FileReferenceSaveButtonDelegate
{
    Q_OBJECT
    Q_PROPERTY(QVView* view MEMBER mView)
    Q_PROPERTY(QVTextField* labelTextField MEMBER labelTextField)
    Q_PROPERTY(QVPopUpButton* sourceMenu MEMBER sourceMenu)
    Q_PROPERTY(QVTextField* variableTextField MEMBER variableTextField)
    Q_PROPERTY(QVPopUpButton* variablePopUp MEMBER mVariablePopUp)
    Q_PROPERTY(QVTextField* environmentVariableTextField MEMBER environmentVariableTextField)
    Q_PROPERTY(QVTextField* calculationTextField MEMBER calculationTextField)
    Q_PROPERTY(QVPopUpButton* namedClipboardPopUp MEMBER mNamedClipboardPopUp)
    Q_PROPERTY(QVView* textContainerContainer MEMBER textContainerContainer)
    Q_PROPERTY(QVView* textContainer MEMBER mTextContainerOutlet)
    Q_PROPERTY(ActionOnChangeTextView* text MEMBER mTextOutlet)
    Q_PROPERTY(QVPopUpButton* textProcessingModeMenu MEMBER textProcessingModeMenu)
    Q_PROPERTY(QVPopUpButton* textInsertTokenMenu MEMBER textInsertTokenMenu)
    Q_PROPERTY(QVTextField* filePathTextField MEMBER mFilePathTextField)
    Q_PROPERTY(QVButton* fileButton MEMBER mFileButton)
public:
    static void InstallClasses();
    // Fills `holder` with a new chooser of `value`; null (after an assertion) when its layout
    // cannot be built. The owner keeps it for the life of its pane.
    static std::unique_ptr<ActionTextSourceController>
    SetupWithDelegate(ActionTextSourceProtocol* delegate, QVView* holder, const QString& label,
                      const ActionTextSource& source);
    static std::unique_ptr<ActionTextSourceController>
    SetupWithDelegate(ActionTextDestinationProtocol* delegate, QVView* holder, const QString& label,
                      const ActionTextDestination& destination);

    ActionTextSourceController();
    ~ActionTextSourceController() override;

    QObject* desiredFirstResponder() const;
    // Destination role: shows the system clipboard without reporting or focusing anything, after
    // the owner stored it itself.
    void setDestinationToSystemClipboard();
    void largeTextChanged();

    bool isDestination() const { return mIsDestination; }
    QVView* view() const { return mView; }
    QVPopUpButton* kindMenu() const { return sourceMenu; }
    QVTextField* label() const { return labelTextField; }
    QVTextField* variableField() const { return variableTextField; }
    QVPopUpButton* variablePopUp() const { return mVariablePopUp; }
    QVTextField* environmentVariableField() const { return environmentVariableTextField; }
    QVTextField* calculationField() const { return calculationTextField; }
    NamedClipboardPopupMenuController* namedClipboardPopup() const { return mNamedClipboard.get(); }
    QVView* textHolder() const { return textContainerContainer; }
    QVView* textArea() const { return mTextContainer.get(); }
    ActionOnChangeTextView* textView() const { return mText; }
    QVPopUpButton* processingModeMenu() const { return textProcessingModeMenu; }
    QVPopUpButton* insertTokenMenu() const { return textInsertTokenMenu; }
    FileReferenceControllerProtocol* usedFileReferenceButtonController() const;
    QVTextField* filePathField() const { return mFilePathTextField; }

    // The strict form of an environment variable's name (trimmed): a letter, then letters,
    // digits or underscores.
    static bool IsValidEnvironmentVariableName(const QString& trimmed);

    Q_INVOKABLE void doSourceChanged(QObject* sender);
    Q_INVOKABLE void doVariableChanged(QObject* sender);
    Q_INVOKABLE void doEnvironmentVariableChanged(QObject* sender);
    Q_INVOKABLE void doCalculationChanged(QObject* sender);
    Q_INVOKABLE void doProcessingModeChanged(QObject* sender);
    void doTextChanged(ActionOnChangeTextView* view) override;

    void variablePopupMenuDidSetVariable(VariablePopupMenuController* controller) override;
    void insertTokenPopupMenuDidInsertTokenInto(InsertTokenPopupMenuController* controller, QWidget* text) override;
    bool namedClipboardPopupMenuDisplay(NamedClipboardPopupMenuController* popup, int32_t display) override;
    void namedClipboardPopupMenuSelectNamedClipboard(NamedClipboardPopupMenuController* popup,
                                                     const QString& uid) override;
    void fileReferenceButtonSetPath(FileReferenceButtonController* controller, const QString& path) override;
    bool fileReferenceButtonCanChooseDirectory(FileReferenceButtonController* controller) override;
    bool fileReferenceButtonShouldShowFilename(FileReferenceButtonController* controller,
                                               const QString& path) override;
    void fileReferenceButtonSetPath(FileReferenceSaveButtonController* controller, const QString& path) override;

private:
    static std::unique_ptr<ActionTextSourceController>
    Create(ActionTextSourceProtocol* source, ActionTextDestinationProtocol* destination, QVView* holder,
           const QString& label, const ActionTextEither& either);
    bool SetupWithDelegate(const QString& label, const ActionTextEither& either);
    bool NothingEverValid();
    bool SourceEverValid();
    void Name(const QString& label);
    void updateVisiblesForSourceType(ActionTextSourceType kind, bool forceFirstResponder);
    void LayoutKindRow();
    void madeChange(const ActionTextEither& value);
    // The fresh value of `kind` with its field from its control.
    ActionTextEither FreshValue(ActionTextSourceType kind) const;
    void MenuWillPopUp();
    ActionTextSourceType SelectedKind() const;

    QPointer<QVView> mView;
    QPointer<QVTextField> labelTextField;
    QPointer<QVPopUpButton> sourceMenu;
    QPointer<QVTextField> variableTextField;
    QPointer<QVPopUpButton> mVariablePopUp;
    QPointer<QVTextField> environmentVariableTextField;
    QPointer<QVTextField> calculationTextField;
    QPointer<QVPopUpButton> mNamedClipboardPopUp;
    QPointer<QVView> textContainerContainer;
    QPointer<QVView> mTextContainerOutlet;
    QPointer<ActionOnChangeTextView> mTextOutlet;
    QPointer<QVPopUpButton> textProcessingModeMenu;
    QPointer<QVPopUpButton> textInsertTokenMenu;
    QPointer<QVTextField> mFilePathTextField;
    QPointer<QVButton> mFileButton;

    // Held while detached from the text holder; the holder owns it once attached.
    std::unique_ptr<QVView> mTextContainer;
    QPointer<ActionOnChangeTextView> mText;
    bool mTextAttached = false;
    std::unique_ptr<VariablePopupMenuController> variablePopupMenuController;
    std::unique_ptr<InsertTokenPopupMenuController> insertTokenPopupMenuController;
    std::unique_ptr<NamedClipboardPopupMenuController> mNamedClipboard;
    std::unique_ptr<FileReferenceButtonController> fileReferenceButtonController;
    std::unique_ptr<FileReferenceSaveButtonController> fileReferenceSaveButtonController;
    bool mIsDestination = false;
    bool mObservingMenu = false;
    bool mObservingClipboards = false;
    ActionTextSourceProtocol* mSourceDelegate = nullptr;
    ActionTextDestinationProtocol* mDestinationDelegate = nullptr;
};
