// What a pick-by-name search field asks of the window controller behind it: searching,
// showing the match, moving the selection, committing and cancelling. Each call names the
// search controller that makes it.
#pragma once

#include <optional>

#include <QString>

class SpotlightLikeSearchController;

class SpotlightLikeSearchProtocol
{
public:
    virtual ~SpotlightLikeSearchProtocol() = default;
    virtual void spotlightLikeSearch(SpotlightLikeSearchController* sender, const QString& search) = 0;
    virtual void spotlightLikeSearchClearMatch(SpotlightLikeSearchController* sender) = 0;
    // The text shown beside or after the typed text; none when there is nothing to show.
    virtual std::optional<QString> spotlightLikeSearchDisplayMatch(SpotlightLikeSearchController* sender) = 0;
    virtual bool spotlightLikeSearchHasMatch(SpotlightLikeSearchController* sender) = 0;
    virtual void spotlightLikeSearchSetExtraDisplay(SpotlightLikeSearchController* sender) = 0;
    virtual bool spotlightLikeSearchAllowMultiple(SpotlightLikeSearchController* sender) = 0;
    virtual void spotlightLikeSearchMoveUp(SpotlightLikeSearchController* sender, bool extend) = 0;
    virtual void spotlightLikeSearchMoveDown(SpotlightLikeSearchController* sender, bool extend) = 0;
    virtual void spotlightLikeSearchMoveToTop(SpotlightLikeSearchController* sender, bool extend) = 0;
    virtual void spotlightLikeSearchMoveToBottom(SpotlightLikeSearchController* sender, bool extend) = 0;
    virtual void spotlightLikeSearchPageUp(SpotlightLikeSearchController* sender) = 0;
    virtual void spotlightLikeSearchPageDown(SpotlightLikeSearchController* sender) = 0;
    virtual void spotlightLikeSearchScrollToBeginningOfDocument(SpotlightLikeSearchController* sender) = 0;
    virtual void spotlightLikeSearchScrollToEndOfDocument(SpotlightLikeSearchController* sender) = 0;
    virtual void spotlightLikeSearchCommit(SpotlightLikeSearchController* sender, bool edit) = 0;
    virtual void spotlightLikeSearchCancel(SpotlightLikeSearchController* sender) = 0;
    virtual bool spotlightLikeSearchShowAllForUselessSearch() = 0;
};
