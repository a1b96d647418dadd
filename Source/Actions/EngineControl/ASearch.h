// Search: asks the user for a search text in the search window and opens the URL with the
// text in place of "%Search%"; waits until the window closes.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/ActionObjectContainer.h"
#include "Actions/Framework/HBaseAction.h"

class ASearch : public HBaseAction
{
public:
    ASearch();
    ASearch(const ASearch& other);

    using HBaseAction::SaveToDictionary;
    void SaveToDictionary(QVariantMap& dictionary) const override;
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    std::unique_ptr<HBaseAction> Clone() const override;
    HActionType GetActionType() const override { return HActionType::Search; }
    void AddMatchStrings(StringSearchee& searchee) const override;
    QStringList GetAddActionByNameExtraSearchString() const override;

    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;

    void SetSearch(const QString& title, const QString& url, const QString& defaultSearch)
    {
        mTitle = title;
        mURL = url;
        mDefault = defaultSearch;
    }

private:
    QString mTitle;
    QString mURL;
    QString mDefault;
    ActionObjectContainer mWindow;
};
