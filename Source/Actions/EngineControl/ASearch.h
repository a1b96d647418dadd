// Search: asks the user for a search text in the search window and opens the URL with the
// text in place of "%Search%"; waits until the window closes.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/ActionObjectContainer.h"
#include "Actions/Framework/HActionOf.h"
#include "XCAF/XPlistFields.h"

class ASearch : public HActionOf<ASearch, HActionType::Search>
{
public:
    ASearch();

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
    const QString& GetTitle() const { return mTitle; }
    const QString& GetURL() const { return mURL; }
    const QString& GetDefault() const { return mDefault; }

private:
    friend HActionOf;
    static const PlistFields<ASearch>& Fields();

    QString mTitle;
    QString mURL;
    QString mDefault;
    ActionObjectContainer mWindow;
};
