// Paste by Name: opens the Paste by Name window on the clipboard history and waits for it to
// close; the window pastes what the user picks, and its search text becomes the execution's
// paste-by-name text.
#pragma once

#include <memory>

#include "Actions/Executor/HEngineWindows.h"
#include "Actions/Framework/HActionOf.h"
#include "Utility/Prompts/ByNameWidth.h"
#include "XCAF/XPlistFields.h"

class APasteByName : public HActionOf<APasteByName, HActionType::PasteByName>
{
public:
    // A new action has its own prompt UID and allows several choices.
    APasteByName();
    ~APasteByName() override;

    void AddMatchStrings(StringSearchee& searchee) const override;
    QStringList GetAddActionByNameExtraSearchString() const override;
    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;

    const QString& GetPromptUID() const { return mPromptUID; }
    bool GetAllowMultiple() const { return mAllowMultiple; }
    void SetInitialSearch(const QString& search) { mInitialSearch = search; }
    const QString& GetInitialSearch() const { return mInitialSearch; }
    ByNameWidth::Type GetWindowWidth() const { return mWindowWidth; }
    bool GetSort() const { return mSort; }
    void SetWindowWidth(ByNameWidth::Type width) { mWindowWidth = width; }
    void SetAllowMultiple(bool allow) { mAllowMultiple = allow; }
    void SetSort(bool sort) { mSort = sort; }
    // A pasted or duplicated action gets a window of its own.
    void UpdateForPasteOrAdd() override;
    void RenewPromptUID();

private:
    friend HActionOf;
    void CopyOtherMembers(const APasteByName& from);
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    static const PlistFields<APasteByName>& Fields();

    QString mPromptUID;
    QString mInitialSearch;
    ByNameWidth::Type mWindowWidth{};
    bool mAllowMultiple{};
    bool mSort{};
    std::unique_ptr<HPasteByNameWindowController> mWindow;
};
