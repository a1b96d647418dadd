// The Prompt for Snippet window, built from the layout "PromptForSnippet": the snippet's text
// laid out word by word in copies of a label template, with a copy of the one-line field
// template inside the flow for each one-line field and a copy of the multi-line template on a
// line of its own for each multi-line field. OK rebuilds the snippet from the fields; Cancel
// gives nothing. Tab and Back-Tab in a multi-line field move between the fields.
//
// The templates lie in a top-down view, so the layout's y grows downward as the text flows.
// The controller keeps itself alive in the set of live window controllers while its window
// shows; an action holds it through NewHandle(), which outlives it. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QPointer>
#include <QString>
#include <QVariant>

#include "Actions/Executor/HEngineWindows.h"
#include "Actions/Prompts/QVSnipEntry.h"
#include "Defines/VariableInstanceInformation.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVImageView.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVWindowController.h"
#include "HIFramework/ScrollContainerBasicTextView.h"
#include "Prompts/PromptWindowController.h"

class QVPromptForSnippetController : public PromptWindowController, public ScrollContainerBasicTextViewProtocol
{
    Q_OBJECT
    Q_PROPERTY(QVTextField* titleField READ titleField WRITE setTitleField)
    Q_PROPERTY(QVImageView* icon READ icon WRITE setIcon)
    Q_PROPERTY(QVButton* cancelButton READ cancelButton WRITE setCancelButton)
    Q_PROPERTY(QVButton* okButton READ okButton WRITE setOkButton)
    Q_PROPERTY(QVTextField* sampleTextLabel READ sampleTextLabel WRITE setSampleTextLabel)
    Q_PROPERTY(QVTextField* sampleTextField READ sampleTextField WRITE setSampleTextField)
    Q_PROPERTY(ScrollContainerBasicTextView* sampleTextView READ sampleTextView WRITE setSampleTextView)
public:
    static constexpr qint64 kGoodButtonTag = 1000;
    static constexpr qint64 kCancelButtonTag = 1001;

    // One piece of the snippet as shown: the text of a text entry exactly as in the snippet,
    // or the field made for a field entry.
    struct Field
    {
        QString text;
        QPointer<QVTextField> textField;
        QPointer<ScrollContainerBasicTextView> textView;
        bool IsFocusable() const { return textField || textView; }
        QVView* View() const;
    };

    QVPromptForSnippetController();
    ~QVPromptForSnippetController() override;

    // A new window from the layout for the current variable scope, placed at its stored
    // top-left corner and fully on a screen; null (logged) where the layout cannot be built or
    // there is no GUI application.
    static QVPromptForSnippetController* newPromptForSnippet();

    void setQuery(const QString& query) { mQuery = query; }
    const QString& query() const { return mQuery; }
    void setTitle(const QString& title) { mTitle = title; }
    const QString& title() const { return mTitle; }
    const VariableInstanceInformation& variableInstance() const { return mVariableInstance; }
    void setVariableInstance(const VariableInstanceInformation& instance) { mVariableInstance = instance; }
    void setNextEngineWindow(const QVariant& placement) { mNextEngineWindow = placement; }

    // Parses the snippet, lays it out and shows the window with the keyboard.
    void Show();
    // Lays the parsed snippet out in copies of the templates and fits the window to it.
    void Render();
    // The snippet rebuilt from the fields, into result().
    void writeOutput();

    const std::optional<QString>& result() const { return mResult; }
    const QString& resultButton() const { return mResultButton; }
    bool cancel() const { return mCancel; }
    bool good() const { return mGood; }
    std::unique_ptr<HPromptForSnippetController> NewHandle();

    const std::vector<QVSnipEntry>& snips() const { return mSnips; }
    const std::vector<Field>& fields() const { return mFields; }

    // Tab and Back-Tab from a multi-line field: false when it is the only field.
    std::optional<bool> AdvanceSelection(ScrollContainerBasicTextView* view) override;
    std::optional<bool> RetreatSelection(ScrollContainerBasicTextView* view) override;
    bool AdvanceSelectionFrom(QVView* view);
    bool RetreatSelectionFrom(QVView* view);

    Q_INVOKABLE void awakeFromNib();
    Q_INVOKABLE void buttonPressed(QObject* sender);

    QVTextField* titleField() const { return mTitleField; }
    void setTitleField(QVTextField* view) { mTitleField = view; }
    QVImageView* icon() const { return mIcon; }
    void setIcon(QVImageView* view) { mIcon = view; }
    QVButton* cancelButton() const { return mCancelButton; }
    void setCancelButton(QVButton* view) { mCancelButton = view; }
    QVButton* okButton() const { return mOkButton; }
    void setOkButton(QVButton* view) { mOkButton = view; }
    QVTextField* sampleTextLabel() const { return mSampleTextLabel; }
    void setSampleTextLabel(QVTextField* view) { mSampleTextLabel = view; }
    QVTextField* sampleTextField() const { return mSampleTextField; }
    void setSampleTextField(QVTextField* view) { mSampleTextField = view; }
    ScrollContainerBasicTextView* sampleTextView() const { return mSampleTextView; }
    void setSampleTextView(ScrollContainerBasicTextView* view) { mSampleTextView = view; }

    struct Outcome;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A copy of a template in the template's superview, joined to what the template is joined
    // to.
    QVView* Copy(QVView* original);
    void Focus(const Field& field);
    void WindowWillClose() override;

    QPointer<QVTextField> mTitleField;
    QPointer<QVImageView> mIcon;
    QPointer<QVButton> mCancelButton;
    QPointer<QVButton> mOkButton;
    QPointer<QVTextField> mSampleTextLabel;
    QPointer<QVTextField> mSampleTextField;
    QPointer<ScrollContainerBasicTextView> mSampleTextView;

    QString mLayoutTitle;
    bool mGood = false;
    bool mCancel = false;
    QString mResultButton;
    std::vector<QVSnipEntry> mSnips;
    std::vector<Field> mFields;
    std::optional<QString> mResult;
    QString mQuery;
    QString mTitle;
    VariableInstanceInformation mVariableInstance;
    QVariant mNextEngineWindow;
    std::shared_ptr<Outcome> mOutcome;
};
