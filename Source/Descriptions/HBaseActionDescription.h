// How the editor presents an action: its summary title, the body of its HTML summary and its
// help page. Each action class has a describer found through the action type table (a class
// without one fails to link); a class with nothing of its own to say uses this base, and the
// families override what their summaries show. The static operations are the entry points the
// editor calls with any action.
#pragma once

#include <QString>

#include "Actions/Framework/HBaseAction.h"

class HActionList;
class QVStyledText;

class HBaseActionDescription
{
public:
    virtual ~HBaseActionDescription();

    // The summary title when the user has not named the action; not HTML-encoded (the summary
    // encodes it). The plain description by default.
    virtual QString InternalHTMLTitle(const HBaseAction& action) const;
    // The body of the summary, as HTML; every user text inside goes through UserTextForHTML.
    virtual QString ExtraHTML(const HBaseAction& action) const;
    // The help page's name: the help title with "," as a space, "/" as " or ", double spaces
    // collapsed and spaces as "_".
    virtual QString WikiName(const HBaseAction& action) const;
    // The help page itself: the page of WikiName by default (a plug-in may name its own).
    virtual QString WikiURLFor(const HBaseAction& action) const;
    // The pane class that shows and edits the action: the type's pane by default.
    virtual QString ControllerClassName(const HBaseAction& action) const;
    // The pane of the type's line in the pane table, or the title-only row
    // ("ActionViewListItemController") for a type without one.
    static QString PaneClassNameForType(HActionType type);

    // The describer of the action's class.
    static const HBaseActionDescription& For(const HBaseAction& action);
    static const HBaseActionDescription& ForType(HActionType type);

    // The user's name when set, else the class's HTML title.
    static QString GetActionHTMLDescriptionString(const HBaseAction& action);
    static QString GetActionExtraHTML(const HBaseAction& action);
    // The whole summary of one action; never throws (a failure gives a fixed block).
    static QString ActionDisplayHTML(const HBaseAction& action);
    // The template ActionDisplayHTML renders, and the dictionary it renders it with.
    static const QString& ActionSummaryTemplate();
    static QVariantMap ActionSummaryValues(const HBaseAction& action);

    // A user's text as a "UserText" block; text of only white space gives "".
    static QString UserTextForHTML(const QString& text, bool disabled);
    static QString UserTextForHTML(const QVStyledText& text, bool disabled);

    // The help page of a page name, and of an action.
    static QString WikiURL(const QString& wikiName);
    static QString WikiURLOf(const HBaseAction& action);
    static void OpenWikiLink(const HBaseAction& action);

    // The summaries of a list's own actions, in order.
    static QStringList GetDisplayContent(const HActionList& list);
    // The help page of the list's first action; an empty list opens nothing.
    static void OpenWikiLink(const HActionList& list);
    // The style sheet of the views that show summaries.
    static const QString& SummaryStyleSheet();
};

// Defines the describer of `Class` as a `Description` made once; each action class named in
// the type table needs one.
#define QV_DEFINE_ACTION_DESCRIPTION(Class, Description)                                                     \
    const HBaseActionDescription& ActionDescription_##Class()                                                \
    {                                                                                                        \
        static const Description description;                                                                \
        return description;                                                                                  \
    }
