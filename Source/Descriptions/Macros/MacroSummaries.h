// The read-only HTML summaries the editor shows for a selected macro, macro group or smart group,
// and the blocks a group's summary is made of. Each fills a dictionary and renders a template held
// here with the shared engine. Main thread only.
#pragma once

#include <QString>
#include <QVariantList>

class MMacro;
class MMacroGroup;
class MMacroSmartGroup;
class MMacroAppTarget;
class MFrontWindowCondition;
class MMacroDisplayInMenuBar;
class XApplicationIdentifier;
class XApplicationList;

class MacroSummaries
{
public:
    // The macro's icon, name, triggers and its actions' summaries; the owning group's name above
    // them only when `includeGroup`.
    static QString MacroDisplayHTML(const MMacro& macro, bool includeGroup = false);
    // One {"description", "icon"} per trigger, in order.
    static QVariantList TriggersDisplayContent(const MMacro& macro);

    static QString GroupDisplayHTML(const MMacroGroup& group);
    // "" for the Normal activation.
    static QString GroupActivateDisplayHTML(const MMacroGroup& group);
    static QString AppTargetDisplayHTML(const MMacroAppTarget& target);
    static QString FrontWindowDisplayHTML(const MFrontWindowCondition& condition);
    // "" when the group is not shown in the menu bar.
    static QString DisplayInMenuBarHTML(const MMacroDisplayInMenuBar& display);

    static QString SmartGroupDisplayHTML(const MMacroSmartGroup& group);

    static QString ApplicationDisplayHTML(const XApplicationIdentifier& application);
    static QString ApplicationListDisplayHTML(const XApplicationList& applications);
};
