// Prompt for User Input: stops the macro to ask for the values of a list of variables in a
// window with a title, a prompt and a row of buttons. A button that is not a cancel button
// writes the variables and the macro goes on; a cancel button writes nothing and cancels the
// macro. Either way the group's "Result Button" holds the title of the button that closed it.
//
// The variable and button lists are kept as stored: the window reads each dictionary's
// "Variable", "Default" and "Type" (or "Button" and "Cancel") and ignores anything else.
#pragma once

#include <vector>

#include <QString>
#include <QVariantList>

#include "Actions/Framework/ActionObjectContainer.h"
#include "Actions/Framework/HActionOf.h"
#include "Actions/Sources/VariableContainer.h"
#include "XCAF/XPlistFields.h"

class HPromptForUserInputController;

class APromptForUserInput : public HActionOf<APromptForUserInput, HActionType::PromptForUserInput>
{
public:
    APromptForUserInput() { TakeFieldDefaults(); }

    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    QStringList GetAddActionByNameExtraSearchString() const override;

    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;

    const QString& GetTitle() const { return mTitle; }
    void SetTitle(const QString& title) { mTitle = title; }
    const QString& GetPrompt() const { return mPrompt; }
    void SetPrompt(const QString& prompt) { mPrompt = prompt; }
    const QVariantList& GetVariables() const { return mVariables; }
    void SetVariables(const QVariantList& variables);
    const QVariantList& GetButtons() const { return mButtons; }
    void SetButtons(const QVariantList& buttons) { mButtons = buttons; }

    // OK, then Cancel (a cancel button).
    static QVariantList DefaultButtons();

private:
    friend HActionOf;
    static const PlistFields<APromptForUserInput>& Fields();
    // A Variables entry that is not an array leaves the list; Buttons falls back to the default.
    void LoadOtherKeys(const QVariantMap& dictionary);
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void CopyOtherMembers(const APromptForUserInput& from)
    {
        SetVariables(from.mVariables);
        mButtons = from.mButtons;
    }
    HPromptForUserInputController* Prompt() const;

    QString mTitle;
    QString mPrompt;
    QVariantList mVariables;
    // The names of the list, held so that the editor counts them as used.
    std::vector<VariableContainer> mVariableNames;
    QVariantList mButtons = DefaultButtons();
    ActionObjectContainer mController;
    HPromptForUserInputController* mPromptWindow = nullptr;
};
