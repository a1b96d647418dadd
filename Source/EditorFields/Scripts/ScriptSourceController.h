// The source of a script pane: text typed into the pane or a script file, with the matching set
// of controls slid into view, the included-variables menu, and AppleScript and JavaScript text
// coloured. It keeps no model: every value is read from and written to its owner. A compile
// result is used only while it still matches the owner's text and language. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include <QObject>
#include <QPointer>
#include <QStringList>

#include "EditorFields/ActionOnChangeTextField.h"
#include "EditorFields/ActionOnChangeTextView.h"
#include "EditorFields/Files/FileReferenceButtonController.h"
#include "EditorFields/Scripts/ScriptSyntaxHighlighter.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVView.h"

class ScriptSourceController;
struct XNotification;

class ScriptSourceProtocol
{
public:
    virtual ~ScriptSourceProtocol() = default;
    virtual bool scriptSourceControllerIsText(ScriptSourceController* controller) = 0;
    virtual bool scriptSourceControllerIsJavaScript(ScriptSourceController* controller) = 0;
    virtual bool scriptSourceControllerIsAppleScript(ScriptSourceController* controller) = 0;
    virtual QString scriptSourceControllerPath(ScriptSourceController* controller) = 0;
    virtual void scriptSourceControllerSetPath(ScriptSourceController* controller, const QString& path) = 0;
    virtual bool scriptSourceControllerShouldShowFilename(ScriptSourceController* controller, const QString& path) = 0;
    virtual QString scriptSourceControllerScriptText(ScriptSourceController* controller) = 0;
    virtual void scriptSourceControllerSetScriptText(ScriptSourceController* controller, const QString& text) = 0;
    virtual int32_t scriptSourceControllerScriptFontType(ScriptSourceController* controller) = 0;
    virtual bool scriptSourceControllerCanStyleText(ScriptSourceController* controller) = 0;
    virtual bool scriptSourceControllerCanUseModernSyntax(ScriptSourceController* controller) = 0;
    virtual int32_t scriptSourceControllerUseModernSyntax(ScriptSourceController* controller) = 0;
    virtual void scriptSourceControllerSetUseModernSyntax(ScriptSourceController* controller, int32_t modern) = 0;
    virtual QStringList scriptSourceControllerIncludedVariables(ScriptSourceController* controller) = 0;
    virtual void scriptSourceControllerSetIncludedVariables(ScriptSourceController* controller,
                                                            const QStringList& variables) = 0;
};

class ScriptSourceController : public QObject,
                               public ActionOnChangeTextViewDelegate,
                               public FileReferenceButtonDelegate,
                               public QVMenuDelegate
{
    Q_OBJECT
    Q_PROPERTY(QVView* containerView READ containerView WRITE setContainerView)
    Q_PROPERTY(QVView* fileControlsView READ fileControlsView WRITE setFileControlsView)
    Q_PROPERTY(QVView* textControlsView READ textControlsView WRITE setTextControlsView)
    Q_PROPERTY(ActionOnChangeTextView* scriptText READ scriptText WRITE setScriptText)
    Q_PROPERTY(ActionOnChangeTextField* filePathTextField READ filePathTextField WRITE setFilePathTextField)
    Q_PROPERTY(QVButton* fileReferenceButton READ fileReferenceButton WRITE setFileReferenceButton)
    Q_PROPERTY(QVPopUpButton* includedVariablesButton READ includedVariablesButton WRITE setIncludedVariablesButton)
public:
    ScriptSourceController();
    ~ScriptSourceController() override;

    // The owner's view that the controls go into (the pane's placeholder).
    QVView* view() const { return mView; }
    void setView(QVView* view) { mView = view; }
    ScriptSourceProtocol* delegate() const { return mDelegate; }
    void setDelegate(ScriptSourceProtocol* delegate) { mDelegate = delegate; }

    // Once, after the owner's view exists; false (asserted) when the layout cannot be built.
    bool initializeDetailView();
    // The owner's model changed: path, text and the shown control set from it.
    void setFields();
    void setDisplayedViewIsText();
    bool canStyleText();
    void styleScriptText(bool compileNow);
    void updateToStyledText(const QVStyledText& text);
    void updateToPlainText(const QString& text);
    void largeTextChanged();
    QObject* desiredFirstResponder();
    // The pane's row leaves the action list: a late compile result must find no owner.
    void viewListItemWillBeRemovedFromViewList();
    // Whether the colouring rules are on the text view now.
    ScriptSyntaxHighlighter* highlighter() const { return mHighlighter; }
    FileReferenceButtonController* fileButtonController() const { return mFileButtonController; }

    // ActionOnChangeTextViewDelegate
    void doTextChanged(ActionOnChangeTextView* view) override;
    std::optional<bool> doEnterKey(ActionOnChangeTextView* view) override;
    std::optional<bool> insertOptionReturnKey(ActionOnChangeTextView* view) override;
    // FileReferenceButtonDelegate
    void fileReferenceButtonSetPath(FileReferenceButtonController* controller, const QString& path) override;
    bool fileReferenceButtonCanChooseDirectory(FileReferenceButtonController*) override { return false; }
    bool fileReferenceButtonShouldShowFilename(FileReferenceButtonController* controller, const QString& path) override;
    // QVMenuDelegate: the included-variables menu is about to show.
    void menuNeedsUpdate(QVMenu* menu) override;

    Q_INVOKABLE void doToggleModernSyntax(QObject* sender = nullptr);
    Q_INVOKABLE void doIncludeAllVariables(QObject* sender = nullptr);
    Q_INVOKABLE void doIncludeNoVariables(QObject* sender = nullptr);
    Q_INVOKABLE void doToggleIncludedVariable(QObject* sender);

    QVView* containerView() const { return i_containerView; }
    void setContainerView(QVView* view) { i_containerView = view; }
    QVView* fileControlsView() const { return i_fileControlsView; }
    void setFileControlsView(QVView* view) { i_fileControlsView = view; }
    QVView* textControlsView() const { return i_textControlsView; }
    void setTextControlsView(QVView* view) { i_textControlsView = view; }
    ActionOnChangeTextView* scriptText() const { return i_scriptText; }
    void setScriptText(ActionOnChangeTextView* view) { i_scriptText = view; }
    ActionOnChangeTextField* filePathTextField() const { return i_filePathTextField; }
    void setFilePathTextField(ActionOnChangeTextField* field) { i_filePathTextField = field; }
    QVButton* fileReferenceButton() const { return i_fileReferenceButton; }
    void setFileReferenceButton(QVButton* button) { i_fileReferenceButton = button; }
    QVPopUpButton* includedVariablesButton() const { return i_includedVariablesButton; }
    void setIncludedVariablesButton(QVPopUpButton* button) { i_includedVariablesButton = button; }

private:
    void handleCompiledTextResult(const XNotification& notification);
    void UpdateHighlighter();
    // The owner's font kind; a number that is no kind is the normal kind.
    QVPreferences::ScriptFontType ScriptFontType();
    void Forget();

    QPointer<QVView> mView;
    QPointer<QVView> i_containerView;
    QPointer<QVView> i_fileControlsView;
    QPointer<QVView> i_textControlsView;
    QPointer<ActionOnChangeTextView> i_scriptText;
    QPointer<ActionOnChangeTextField> i_filePathTextField;
    QPointer<QVButton> i_fileReferenceButton;
    QPointer<QVPopUpButton> i_includedVariablesButton;
    FileReferenceButtonController* mFileButtonController = nullptr;
    QPointer<ScriptSyntaxHighlighter> mHighlighter;
    ScriptSourceProtocol* mDelegate = nullptr;
    bool mObserving = false;
};
