// Prompt With List: offers the lines of a text in the pick-by-name list window, where the user
// filters them by typing, and writes the chosen line (or lines) to a destination, by default
// back where the list came from. The typed text and the modifier keys held when choosing are
// left in the execution's PromptWithListText and PromptWithListModifiers. Closing the window
// without a choice fails the action.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Executor/HEngineWindows.h"
#include "Actions/Framework/HActionOf.h"
#include "Actions/Sources/ActionTextDestination.h"
#include "Actions/Sources/ActionTextSource.h"
#include "Utility/Prompts/ByNameWidth.h"
#include "XCAF/XPlistFields.h"

class APromptWithList : public HActionOf<APromptWithList, HActionType::PromptWithList>
{
public:
    APromptWithList();
    ~APromptWithList() override;

    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;

    void UpdateToDefaultValues(bool forNewAction) override;
    // A copy gets a key of its own for the search text the list window remembers.
    void UpdateForPasteOrAdd() override;
    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    QStringList GetAddActionByNameExtraSearchString() const override;

    ActionTextSource& Source() { return mSource; }
    ActionTextDestination& Destination() { return mDestination; }
    const QString& GetPromptUID() const { return mPromptUID; }

    QString mWindowTitle;
    QString mInitialSearch;
    ByNameWidth::Type mWidth{};
    bool mAllowMultiple{};
    bool mSort{};
    bool mAlwaysShowAllEntries{};
    bool mTrimLines{};

private:
    friend HActionOf;
    static const PlistFields<APromptWithList>& Fields();
    void LoadOtherKeys(const QVariantMap& dictionary);
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void CopyOtherMembers(const APromptWithList& from)
    {
        mSource = from.mSource;
        mDestination = from.mDestination;
        mPromptUID = from.mPromptUID;
    }
    void DropWindow();

    ActionTextSource mSource{ActionTextSourceType::kClipboard};
    ActionTextDestination mDestination{ActionTextSourceType::kSource};
    QString mPromptUID;
    std::unique_ptr<HPromptWithListController> mWindow;
};
