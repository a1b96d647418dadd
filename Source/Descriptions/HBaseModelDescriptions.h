// How the editor presents triggers, conditions and collections: the title line and the HTML
// summary of each. Every type has a describer found through its type table (a type without one
// fails to link); a type with nothing of its own to say uses the base here, which shows the
// object's description, and the families override what their summaries show.
#pragma once

#include <optional>

#include <QString>
#include <QVariantList>

#include "Utility/Images/QVImage.h"

class TBaseTrigger;
class CBaseCondition;
class CBaseCollection;
class CConditionList;
class CCollectionList;

class TBaseTriggerDescription
{
public:
    virtual ~TBaseTriggerDescription();
    // Not HTML-encoded: the summary encodes it.
    virtual QString HTMLTitle(const TBaseTrigger& trigger) const;
    virtual QString ExtraHTML(const TBaseTrigger& trigger) const;

    static const TBaseTriggerDescription& For(const TBaseTrigger& trigger);
    // Never throws: a failure gives a fixed block.
    static QString DisplayHTML(const TBaseTrigger& trigger);
    // The label the macro's trigger list shows above a trigger of the type, and the text the
    // generic pane shows for a type without a pane of its own. The four time types share one
    // stored name, so the key is made of the name and the time subtype ("TimeWhile").
    static QString EditorLabel(int type);
    static QString EditorGenericLabel(int type);
    static QString LabelBaseKey(int type);
};

class CBaseConditionDescription
{
public:
    virtual ~CBaseConditionDescription();
    virtual QString HTMLTitle(const CBaseCondition& condition) const;
    virtual QString ExtraHTML(const CBaseCondition& condition) const;
    // The small image shown after the condition's description in a row; none by default.
    virtual std::optional<QVImage> ExtraImage(const CBaseCondition& condition) const;

    static const CBaseConditionDescription& For(const CBaseCondition& condition);
    static QString DisplayHTML(const CBaseCondition& condition);
    // One dictionary per condition, in order: "description", "icon", "extraicon". A value that
    // is missing ends its dictionary, so a condition without an icon gives only "description".
    static QVariantList DisplayContent(const CConditionList& conditions);
    // The list item of one such dictionary, as the conditional actions' summaries show it.
    static const QString& RowTemplate();
};

class CBaseCollectionDescription
{
public:
    virtual ~CBaseCollectionDescription();
    virtual QString HTMLTitle(const CBaseCollection& collection) const;
    virtual QString ExtraHTML(const CBaseCollection& collection) const;

    static const CBaseCollectionDescription& For(const CBaseCollection& collection);
    static QString DisplayHTML(const CBaseCollection& collection);
    // One dictionary per collection, in order: "description" and "icon", read from a copy so
    // that the list's own collections are never touched.
    static QVariantList DisplayContent(const CCollectionList& collections);
    static const QString& RowTemplate();
};

#define QV_DEFINE_TRIGGER_DESCRIPTION(Stem, Description)                                                     \
    const TBaseTriggerDescription& TriggerDescription_##Stem()                                               \
    {                                                                                                        \
        static const Description description;                                                                \
        return description;                                                                                  \
    }
#define QV_DEFINE_CONDITION_DESCRIPTION(Class, Description)                                                  \
    const CBaseConditionDescription& ConditionDescription_##Class()                                          \
    {                                                                                                        \
        static const Description description;                                                                \
        return description;                                                                                  \
    }
#define QV_DEFINE_COLLECTION_DESCRIPTION(Class, Description)                                                 \
    const CBaseCollectionDescription& CollectionDescription_##Class()                                        \
    {                                                                                                        \
        static const Description description;                                                                \
        return description;                                                                                  \
    }
