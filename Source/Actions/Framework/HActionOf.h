// The base of a written action class: HActionOf<C, HActionType::X> gives C its type, Clone, and
// saving and loading through C's field list, so a new class is its fields plus DoAction. The
// failure and time-out policy already comes from the type's row (HBaseAction).
//
// C lists its keys in a private `static const PlistFields<C>& Fields()` (XCAF/XPlistFields.h;
// an empty list when it has none) and declares `friend HActionOf;`, which the hooks below need
// too: a private hook without it would be skipped. Where plain fields are not enough, C defines any of:
//   void LoadOtherKeys(const QVariantMap& dictionary)  keys whose reading needs the whole
//       dictionary: a legacy key read only when the current one is missing, a required key
//       whose absence drops the action (XException), a value checked against another key;
//       called after the fields are loaded
//   void SaveOtherKeys(QVariantMap& dictionary) const   keys that are whole sub-objects
//   void CopyOtherMembers(const C& from)                those sub-objects, for Clone
// A clone is a new C with the base settings and the listed fields copied: state the action
// keeps while it runs is not a field and starts afresh. C's constructor calls
// TakeFieldDefaults() rather than repeating the listed defaults in member initialisers; where a
// new action starts otherwise than a stored one without the key reads, the field says so
// (ForNew).
#pragma once

#include <memory>

#include <QVariantMap>

#include "Actions/Framework/HBaseAction.h"
#include "XCAF/XPlistFields.h"

template <typename C, HActionType Type> class HActionOf : public HBaseAction
{
public:
    static constexpr HActionType kActionType = Type;

    using HBaseAction::SaveToDictionary;
    HActionType GetActionType() const override { return Type; }

    void SaveToDictionary(QVariantMap& dictionary) const override
    {
        const C& self = Self();
        C::Fields().Save(self, dictionary);
        if constexpr (requires { self.SaveOtherKeys(dictionary); })
            self.SaveOtherKeys(dictionary);
    }

    void InitializeFromDictionary(const QVariantMap& dictionary) override
    {
        C& self = static_cast<C&>(*this);
        C::Fields().Load(self, dictionary);
        if constexpr (requires { self.LoadOtherKeys(dictionary); })
            self.LoadOtherKeys(dictionary);
    }

    QVariant GetPlistFieldValue(const QString& key) const override { return C::Fields().Get(Self(), key); }
    bool SetPlistFieldValue(const QString& key, const QVariant& stored) override
    {
        return C::Fields().Set(static_cast<C&>(*this), key, stored);
    }
    std::vector<PlistChoice> GetPlistFieldChoices(const QString& key) const override
    {
        return C::Fields().Choices(key);
    }

    std::unique_ptr<HBaseAction> Clone() const override
    {
        const C& self = Self();
        auto copy = std::make_unique<C>();
        copy->CopyBaseSettings(*this);
        C::Fields().Copy(self, *copy);
        if constexpr (requires { copy->CopyOtherMembers(self); })
            copy->CopyOtherMembers(self);
        return copy;
    }

    // Every listed member takes the default its field states, as a dictionary without the key
    // loads it. C's constructor calls it, so that the field list is the one place a default is
    // written; a test calls it on a new action to compare the two.
    void TakeFieldDefaults() { C::Fields().Reset(static_cast<C&>(*this)); }

protected:
    HActionOf() = default;
    // For classes that extend a written class (tests script them): copies the base settings
    // only; the class copies its own members.
    HActionOf(const HActionOf& other) = default;

private:
    const C& Self() const { return static_cast<const C&>(*this); }
};
