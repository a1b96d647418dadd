// The Prompt for User Input window, built from the layout "PromptForUserInput": a title, a
// prompt, one row per variable and a row of buttons. Each row is a copy of one of the layout's
// template controls, chosen from the variable's name, declared type and default: a text field,
// a password field, a check box, a pop-up menu, a slider, a colour well or a date picker. The
// window is fitted to what it shows and never made shorter than 120 points. A button that is not
// a cancel button writes every field back into its variable; a cancel button writes nothing.
//
// Keys: a button title ending in "/k" (a letter, digit or space) answers Ctrl+k, and k alone too
// when no field takes typing; "/." (any other character) takes Escape, "/" takes Return, "/-"
// takes no key. The OK template carries Return and the Cancel template Escape.
//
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
#include "Defines/VariableInstanceInformation.h"
#include "HIFramework/PFUIColorWell.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVDatePicker.h"
#include "HIFramework/QVEvent.h"
#include "HIFramework/QVImageView.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVSecureTextField.h"
#include "HIFramework/QVSlider.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVWindowController.h"
#include "HIFramework/QVWrappingTextField.h"
#include "Prompts/PromptWindowController.h"

class QKeyEvent;

class QVPromptForUserInputController : public PromptWindowController
{
    Q_OBJECT
    Q_PROPERTY(QVImageView* iconView READ iconView WRITE setIconView)
    Q_PROPERTY(QVWrappingTextField* titleView READ titleView WRITE setTitleView)
    Q_PROPERTY(QVWrappingTextField* promptView READ promptView WRITE setPromptView)
    Q_PROPERTY(QVButton* okButton READ okButton WRITE setOkButton)
    Q_PROPERTY(QVButton* cancelButton READ cancelButton WRITE setCancelButton)
    Q_PROPERTY(QVWrappingTextField* variableLabel READ variableLabel WRITE setVariableLabel)
    Q_PROPERTY(QVTextField* variableTextValue READ variableTextValue WRITE setVariableTextValue)
    Q_PROPERTY(QVSecureTextField* variableSecureTextValue READ variableSecureTextValue WRITE
                   setVariableSecureTextValue)
    Q_PROPERTY(QVPopUpButton* variableMenuValue READ variableMenuValue WRITE setVariableMenuValue)
    Q_PROPERTY(QVButton* variableCheckboxValue READ variableCheckboxValue WRITE setVariableCheckboxValue)
    Q_PROPERTY(QVSlider* sliderValue READ sliderValue WRITE setSliderValue)
    Q_PROPERTY(QVDatePicker* dateValue READ dateValue WRITE setDateValue)
    Q_PROPERTY(PFUIColorWell* colorValue READ colorValue WRITE setColorValue)
public:
    // The field kinds, in the order of their stored names.
    enum class Kind : int
    {
        Automatic = 0,
        Text,
        Password,
        Checkbox,
        Menu,
        Slider,
        Color,
        Date,
        DateAndTime,
        Time,
        TimeWithSeconds,
    };
    static const QStringList& TypeNames();
    static inline const QString kVariableKey = QStringLiteral("Variable");
    static inline const QString kDefaultKey = QStringLiteral("Default");
    static inline const QString kTypeKey = QStringLiteral("Type");
    static inline const QString kButtonKey = QStringLiteral("Button");
    static inline const QString kCancelKey = QStringLiteral("Cancel");
    // Tags of the buttons and of the control of variable i (kFirstVariableTag + i).
    static constexpr qint64 kGoodButtonTag = 1000;
    static constexpr qint64 kCancelButtonTag = 1001;
    static constexpr qint64 kFirstVariableTag = 2000;
    // The height below which the window never goes.
    static constexpr float kMinimumHeight = 120;

    QVPromptForUserInputController();
    ~QVPromptForUserInputController() override;

    // A new prompt from the layout for the current variable scope, placed at its stored top-left
    // corner and fully on a screen; null (logged) where the layout cannot be built or there is
    // no GUI application.
    static QVPromptForUserInputController* newPromptForUserInput();

    // Null or empty shows ""; otherwise trimmed of white space and line breaks.
    void setTitle(const std::optional<QString>& title);
    QString title() const;
    void setPrompt(const std::optional<QString>& prompt);
    QString prompt() const;
    void setVariables(const QVariantList& variables) { mVariables = variables; }
    const QVariantList& variables() const { return mVariables; }
    void setButtons(const QVariantList& buttons) { mButtons = buttons; }
    const QVariantList& buttons() const { return mButtons; }
    const VariableInstanceInformation& variableInstance() const { return mVariableInstance; }
    void setVariableInstance(const VariableInstanceInformation& instance) { mVariableInstance = instance; }
    // A Set Next Engine Window placement, applied when shown; invalid for none.
    void setNextEngineWindow(const QVariant& placement) { mNextEngineWindow = placement; }

    // Builds the rows and the buttons, fits the window and shows it with the keyboard.
    void Show();

    bool good() const { return mGood; }
    bool cancel() const { return mCancel; }
    const QString& resultButton() const { return mResultButton; }

    // What an action holds: it answers for the prompt after the controller has gone.
    std::unique_ptr<HPromptForUserInputController> NewHandle();

    // The control of the variable at `index`, once shown.
    QVControl* controlForVariable(int index) const;
    // The buttons made for the button list, in list order.
    const std::vector<QPointer<QVButton>>& madeButtons() const { return mMadeButtons; }
    // The buttons that also answer their bare key.
    const std::vector<QPointer<QVButton>>& adjustModifierButtons() const { return mAdjustModifierButtons; }

    Q_INVOKABLE void awakeFromNib();
    Q_INVOKABLE void buttonPressed(QObject* sender);
    Q_INVOKABLE void doColorWell(QObject* sender);
    Q_INVOKABLE void ignoreMenuSelection(QObject* sender);

    QVImageView* iconView() const { return mIconView; }
    void setIconView(QVImageView* view) { mIconView = view; }
    QVWrappingTextField* titleView() const { return mTitleView; }
    void setTitleView(QVWrappingTextField* view) { mTitleView = view; }
    QVWrappingTextField* promptView() const { return mPromptView; }
    void setPromptView(QVWrappingTextField* view) { mPromptView = view; }
    QVButton* okButton() const { return mOkButton; }
    void setOkButton(QVButton* button) { mOkButton = button; }
    QVButton* cancelButton() const { return mCancelButton; }
    void setCancelButton(QVButton* button) { mCancelButton = button; }
    QVWrappingTextField* variableLabel() const { return mVariableLabel; }
    void setVariableLabel(QVWrappingTextField* view) { mVariableLabel = view; }
    QVTextField* variableTextValue() const { return mVariableTextValue; }
    void setVariableTextValue(QVTextField* view) { mVariableTextValue = view; }
    QVSecureTextField* variableSecureTextValue() const { return mVariableSecureTextValue; }
    void setVariableSecureTextValue(QVSecureTextField* view) { mVariableSecureTextValue = view; }
    QVPopUpButton* variableMenuValue() const { return mVariableMenuValue; }
    void setVariableMenuValue(QVPopUpButton* view) { mVariableMenuValue = view; }
    QVButton* variableCheckboxValue() const { return mVariableCheckboxValue; }
    void setVariableCheckboxValue(QVButton* view) { mVariableCheckboxValue = view; }
    QVSlider* sliderValue() const { return mSliderValue; }
    void setSliderValue(QVSlider* view) { mSliderValue = view; }
    QVDatePicker* dateValue() const { return mDateValue; }
    void setDateValue(QVDatePicker* view) { mDateValue = view; }
    PFUIColorWell* colorValue() const { return mColorValue; }
    void setColorValue(PFUIColorWell* view) { mColorValue = view; }

    // A key no control took: a bare letter-key button's key, when no field takes typing.
    void keyDown(const QVKeyEvent& event) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    // What outlives the controller for the action that holds its handle.
    struct Outcome;

private:
    struct Row
    {
        QPointer<QVView> label;
        QPointer<QVView> control;
    };

    QVButton* SetUpButton(int index, const QVariantMap& button, double& commonWidth);
    void LayOutButtons(double commonWidth, double layoutRight, double gap);
    Row SetUpRow(int index, const QVariantMap& variable, int offset, int& labelExtra, int& controlExtra,
                 bool& firstField);
    void resizeForPrompt(bool collapse);
    void resizeForTitle();
    void writeVariables();
    // A key the window's controls did not take, or a key equivalent: true when a button takes it.
    bool PerformKeyEquivalent(QKeyEvent* event);
    void ClickLater(QVButton* button);
    void WindowWillClose() override;

    QPointer<QVImageView> mIconView;
    QPointer<QVWrappingTextField> mTitleView;
    QPointer<QVWrappingTextField> mPromptView;
    QPointer<QVButton> mOkButton;
    QPointer<QVButton> mCancelButton;
    QPointer<QVWrappingTextField> mVariableLabel;
    QPointer<QVTextField> mVariableTextValue;
    QPointer<QVSecureTextField> mVariableSecureTextValue;
    QPointer<QVPopUpButton> mVariableMenuValue;
    QPointer<QVButton> mVariableCheckboxValue;
    QPointer<QVSlider> mSliderValue;
    QPointer<QVDatePicker> mDateValue;
    QPointer<PFUIColorWell> mColorValue;

    QPointer<QVView> mButtonContainer;
    QString mLayoutTitle;
    // No place was stored: the window is placed as a dialog once its rows give it its size.
    bool mPlaceAsDialog = false;
    bool mGood = false;
    bool mCancel = false;
    QString mResultButton;
    QVariantList mVariables;
    QVariantList mButtons;
    VariableInstanceInformation mVariableInstance;
    QVariant mNextEngineWindow;
    std::vector<QPointer<QVButton>> mMadeButtons;
    std::vector<QPointer<QVButton>> mLetterKeyButtons;
    std::vector<QPointer<QVButton>> mAdjustModifierButtons;
    std::shared_ptr<Outcome> mOutcome;
};
