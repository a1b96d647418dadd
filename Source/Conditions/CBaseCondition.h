// One test of the outside world or of the macro's data, held by a condition list. A condition
// answers through the test protocol: the list calls ConditionTestStart once, then
// ConditionTestCompleted on each poll until it is true, then ConditionTrue once; or
// ConditionTestAbort when the answer is no longer needed. Synchronous kinds override only
// ConditionTrue(). Every form that takes the per-evaluation slot forwards to the plain form
// unless a kind keeps its state in the slot.
#pragma once

#include <memory>

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "Conditions/CConditionType.h"
#include "MFramework/ElementSupport.h"
#include "MFramework/XIcon.h"
#include "Platform/QVFormat.h"

class HBaseExecutionInfo;
class StringSearchee;

using ConditionExecutionSlot = std::unique_ptr<HBaseExecutionInfo>;

class CBaseCondition
{
public:
    virtual ~CBaseCondition();

    // A new condition of `type`: its defaults, then, with a dictionary, the keys read from it.
    // Null for a number outside the table. May throw XException while loading.
    static std::unique_ptr<CBaseCondition> Create(ConditionType type,
                                                  const QVariantMap* dictionary = nullptr);
    // The loading factory: throws XException ("dictionary && dictionary->IsCorrectTypeID()" for
    // a value that is not a dictionary, "good" for a missing or unknown "ConditionType").
    static std::unique_ptr<CBaseCondition> CreateFromPropertyList(const QVariant& value);
    // Developer output: the help names of every condition type, one a line, as "Conditions.txt"; only with the
    // editor preference WriteHelpFiles.
    static void WriteWikiHelpData();
    // "ConditionType" and the kind's own keys.
    QVariantMap CopyToPropertyList() const;
    // What a list writes for this element; a kept element that could not be read writes the
    // value it was read from.
    virtual QVariant ListElementValue() const { return CopyToPropertyList(); }

    virtual void SaveSubclassToDictionary(QVariantMap& dictionary) const = 0;
    virtual void LoadSubclassFromDictionary(const QVariantMap& dictionary) = 0;
    // Only with a condition of the same type; negative, zero or positive.
    virtual int CompareWithSame(const CBaseCondition& other) const = 0;
    // Orders by type first, then by the kind's own settings.
    int Compare(const CBaseCondition& other) const;
    virtual std::unique_ptr<CBaseCondition> Clone() const = 0;
    virtual ConditionType GetConditionType() const = 0;

    virtual void ConditionTestStart() {}
    virtual void ConditionTestStart(ConditionExecutionSlot& slot);
    virtual bool ConditionTestCompleted() { return true; }
    virtual bool ConditionTestCompleted(ConditionExecutionSlot& slot);
    virtual void ConditionTestAbort() {}
    virtual void ConditionTestAbort(ConditionExecutionSlot& slot);
    virtual bool ConditionTrue() = 0;
    virtual bool ConditionTrue(ConditionExecutionSlot& slot);

    virtual QString GetConditionEditorDescription() const;
    // The class of the editor's pane for the condition's type: the condition class's name with
    // "Editor" after it; empty for a number outside the table.
    QString ConditionEditor() const { return ConditionEditorFor(GetConditionType()); }
    static QString ConditionEditorFor(ConditionType type);
    virtual QString GetConditionTypeDescription() const;
    virtual QString GetConditionTypeSortDescription() const { return GetConditionTypeDescription(); }
    virtual QString GetDescription() const = 0;
    virtual XIcon GetXIcon() const;
    // The editor brings a condition added from the catalogue to this system's defaults; most
    // conditions have none of their own.
    virtual void UpdateToDefaultValues(bool forNewAction) { Q_UNUSED(forNewAction); }
    // A total order: by type number, then by the type's own comparison.
    int CompareWith(const CBaseCondition& other) const
    {
        if (GetConditionType() != other.GetConditionType())
            return GetConditionType() < other.GetConditionType() ? -1 : 1;
        return CompareWithSame(other);
    }
    virtual void AddMatchStrings(StringSearchee& searchee) const;
    // The type description without " Condition", blanks as "_".
    virtual QString WikiName() const;

protected:
    CBaseCondition() = default;
    CBaseCondition(const CBaseCondition&) = default;
    CBaseCondition& operator=(const CBaseCondition&) = default;

    // The localized text of "c<Type>Title" / "ce<Type>Title".
    QString TitleText(const char* prefix) const;
};

// The shared helpers of the condition kinds.
namespace ConditionSupport
{
using ElementSupport::CompareText;
using ElementSupport::CompareValue;
using ElementSupport::LocalizedFormat;
using ElementSupport::LocalizedText;
inline QString ExpandTokens(const QString& text, bool allTokens)
{
    return ElementSupport::ExpandTokens(text, allTokens ? kNormal : kTextTokensOnly);
}
} // namespace ConditionSupport
