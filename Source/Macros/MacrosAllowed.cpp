#include "Macros/MacrosAllowed.h"

#include <QSet>

#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroSmartGroup.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XPlistFields.h"
#include "XCAF/XPropertyList.h"

namespace
{

// Whether a whole group is offered under the rule.
bool GroupPasses(const MMacroGroup* group, MacrosAllowedType rule)
{
    switch (rule)
    {
    case kMacrosAllowedNormal:
        return group->AllMacrosRegistered();
    case kMacrosAllowedIncludeInactive:
        return group->IsActive();
    case kMacrosAllowedIncludeDisabled:
        return true;
    }
    return false;
}

// Whether a macro is offered under the rule, judged with its own group.
bool MacroQualifies(const MMacro* macro, MacrosAllowedType rule)
{
    if (rule == kMacrosAllowedIncludeDisabled)
        return true;
    const MMacroGroup* group = macro->GetOwningGroup();
    return macro->IsActive() && group && GroupPasses(group, rule);
}

// Takes the macros in order, each once.
class Taker
{
public:
    void Take(MMacro* macro)
    {
        if (mTaken.contains(macro->GetUID()))
            return;
        mTaken.insert(macro->GetUID());
        mMacros.push_back(macro);
    }
    // The group's macros that are active (all under IncludeDisabled), when the group passes.
    void TakeGroup(const MMacroGroup* group, MacrosAllowedType rule)
    {
        if (!GroupPasses(group, rule))
            return;
        group->DoForEveryMacro([&](MMacro* macro) {
            if (rule == kMacrosAllowedIncludeDisabled || macro->IsActive())
                Take(macro);
        });
    }
    std::vector<MMacro*> Result() { return std::move(mMacros); }

private:
    QSet<QString> mTaken;
    std::vector<MMacro*> mMacros;
};

} // namespace

const char* const MacrosAllowed::kMacrosAllowedTypeNames[kTypeCount] = {"Normal", "IncludeInactive",
                                                                         "IncludeDisabled"};

namespace
{
constexpr PlistEnum<MacrosAllowedType> kRules{MacrosAllowed::kMacrosAllowedTypeNames, kMacrosAllowedNormal};
} // namespace

void MacrosAllowed::SaveToDictionary(QVariantMap& dictionary, const QString& uidsKey, const QString& ruleKey) const
{
    if (mAllowed != kMacrosAllowedNormal)
        if (const char* name = kRules.Name(mAllowed))
            dictionary.insert(ruleKey, QString::fromLatin1(name));

    QVariantList unique;
    QSet<QString> seenStrings;
    for (const QVariant& uid : mUIDs)
    {
        // Strings are compared as stored; anything else is kept once by deep equality.
        if (const auto text = PlistString(uid))
        {
            if (seenStrings.contains(*text))
                continue;
            seenStrings.insert(*text);
        }
        else if (std::any_of(unique.begin(), unique.end(), [&](const QVariant& kept) { return PlistEqual(kept, uid); }))
            continue;
        unique.append(uid);
    }
    if (!unique.isEmpty())
        dictionary.insert(uidsKey, unique);
}

void MacrosAllowed::LoadFromDictionary(const QVariantMap& dictionary, const QString& uidsKey, const QString& ruleKey)
{
    mAllowed = kRules.Read(dictionary.value(ruleKey));
    mUIDs = PlistArray(dictionary.value(uidsKey)).value_or(QVariantList());
}

void MacrosAllowed::AddMatchStrings(StringSearchee& searchee) const
{
    for (const QVariant& element : mUIDs)
    {
        const std::optional<QString> uid = PlistString(element);
        if (!uid)
            continue;
        searchee.AddUID(*uid);
        if (const MMacroSerializedObject* object = MMacroSerializedObject::FindObjectByUID(*uid))
            searchee.Add(object->GetName());
    }
}

std::vector<MMacro*> MacrosAllowed::GetMatchingMacros(MacrosAllowedDefault whenEmpty) const
{
    Taker taker;
    for (const QVariant& element : mUIDs)
    {
        const std::optional<QString> uid = PlistString(element);
        if (!uid)
            continue;
        if (MMacro* macro = MMacroSerializedObject::FindMacroByUID(*uid))
        {
            if (MacroQualifies(macro, mAllowed))
                taker.Take(macro);
        }
        else if (const MMacroGroup* group = MMacroSerializedObject::FindMacroGroupByUID(*uid))
        {
            taker.TakeGroup(group, mAllowed);
        }
        else if (const MMacroSmartGroup* smartGroup = MMacroSerializedObject::FindMacroSmartGroupByUID(*uid))
        {
            smartGroup->DoForEveryMacro([&](MMacro* macro) {
                if (MacroQualifies(macro, mAllowed))
                    taker.Take(macro);
            });
        }
    }
    if (mUIDs.isEmpty() && whenEmpty == kMacrosAllowedDefaultAll)
        MMacroDomain::DoForEveryMacroGroup([&](MMacroGroup* group) { taker.TakeGroup(group, mAllowed); });
    return taker.Result();
}
