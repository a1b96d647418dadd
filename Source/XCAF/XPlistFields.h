// Declarative keys: a model class lists each key it stores once, and loading, saving, comparing
// and copying that class all go through the one list, so the four can never disagree.
//
// The pattern, for a class C:
//   - Stored names of an enumeration are one constexpr PlistEnum (value, stored name pairs, or
//     names in value order, plus the fallback for a name this version does not know), declared
//     beside the enumeration. No hand-written loop maps names to values.
//   - C has a private `static const PlistFields<C>& Fields()` that builds a function-local
//     `static const PlistFields<C>` once, one PlistKey<&C::mMember>(key, default, rule) per key
//     (a PlistEnum in place of the default for enumerations). Being a member, it may name
//     private members; nothing is allocated per load. InitializeFromDictionary/SaveToDictionary
//     call Fields().Load/Save, the copy constructor (Clone) Fields().Copy, equality
//     Fields().Equal.
//   - Reads are type-strict (the XPropertyList reads): a missing key, a value of the wrong type,
//     an integer outside the member's range or an unknown stored name give the default.
//   - Write rules: Always; IfNotDefault (compared with the default in the member's own type);
//     IfNotEmpty; Never (a key that is only read). `When(p)` limits a key to objects for which
//     p holds (loading and saving), `SavedWhen(p)` only its saving.
//   - A key with a rule of its own (a default taken from another member, a three-state value
//     stored as a boolean) keeps its member for copy and compare and takes ReadWith/WriteWith,
//     plain function pointers, usually captureless lambdas written in the list.
//   - Load finds all the listed keys in one walk of the dictionary (both are sorted by key),
//     then applies them in list order, so a key may depend on one listed before it. A key the
//     caller needs before the object exists (which class to make) can be listed as found-only
//     and read from the same walk (Find, FoundOnly, then Apply).
//   - Keys that are whole sub-objects, or that need the loading context, stay hand-written
//     beside the Load and Save calls.
//   - Get/Set reach one listed member by key in its stored form (an enumeration by name), for
//     editors that bind controls to keys: Set is the same type-strict load as a file's, so an
//     editor can never store what a load would not give back.
// Examples: APause and AMacroGroupToggle (plain keys), HBaseAction (conditional and custom
// keys), ActionTextEither (keys used by one kind only, three spellings of one list) and the
// activation keys of MMacroGroup.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <QLatin1StringView>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "XCAF/XPropertyList.h"

// ---- Stored names of an enumeration

template <typename E>
struct PlistEnumName
{
    E value;
    const char* name;
};

template <typename E>
class PlistEnum
{
public:
    template <size_t N>
    constexpr PlistEnum(const PlistEnumName<E> (&names)[N], E fallback)
        : mPairs(names), mCount(N), mFallback(fallback)
    {
    }
    // Names in value order from 0, for a long enumeration whose names other code indexes too.
    template <size_t N>
    constexpr PlistEnum(const char* const (&names)[N], E fallback)
        : mOrdered(names), mCount(N), mFallback(fallback)
    {
    }

    // The value stored as exactly this name; nullopt for anything else, non-strings included.
    std::optional<E> Find(const QVariant& stored) const
    {
        if (stored.typeId() != QMetaType::QString)
            return std::nullopt;
        return Find(QStringView(*static_cast<const QString*>(stored.constData())));
    }
    std::optional<E> Find(QStringView name) const
    {
        for (size_t i = 0; i < mCount; ++i)
            if (name == QLatin1StringView(NameAt(i)))
                return ValueAt(i);
        return std::nullopt;
    }
    // The stored value's enumeration, or the fallback.
    E Read(const QVariant& stored) const { return Find(stored).value_or(mFallback); }

    // nullptr for a value outside the list.
    const char* Name(E value) const
    {
        // Lists are usually in value order starting at 0.
        const auto index = static_cast<std::make_unsigned_t<std::underlying_type_t<E>>>(value);
        if (index < mCount && ValueAt(index) == value)
            return NameAt(index);
        for (size_t i = 0; i < mCount; ++i)
            if (ValueAt(i) == value)
                return NameAt(i);
        return nullptr;
    }
    // A null string for a value outside the list.
    QString StoredName(E value) const
    {
        const char* name = Name(value);
        return name ? QString::fromLatin1(name) : QString();
    }

    constexpr E Fallback() const { return mFallback; }
    constexpr size_t Count() const { return mCount; }
    constexpr E ValueAt(size_t index) const { return mPairs ? mPairs[index].value : E(index); }
    constexpr const char* NameAt(size_t index) const { return mPairs ? mPairs[index].name : mOrdered[index]; }

private:
    const PlistEnumName<E>* mPairs = nullptr;
    const char* const* mOrdered = nullptr;
    size_t mCount;
    E mFallback;
};

// ---- Field lists

enum class PlistWrite : uint8_t
{
    Always,
    IfNotDefault,
    IfNotEmpty,
    Never,
};

template <typename C>
class PlistFields;

// One value of an enumeration key and its stored name.
struct PlistChoice
{
    qint64 value;
    QString name;
};

template <typename C>
class PlistField
{
public:
    using Predicate = bool (*)(const C&);
    // `value` is invalid when the key is missing.
    using Reader = void (*)(C& object, const QVariant& value);
    using Writer = void (*)(const C& object, QVariantMap& dictionary, const QString& key);

    PlistField When(Predicate predicate) const
    {
        PlistField field = *this;
        field.mLoadWhen = field.mSaveWhen = predicate;
        return field;
    }
    PlistField SavedWhen(Predicate predicate) const
    {
        PlistField field = *this;
        field.mSaveWhen = predicate;
        return field;
    }
    PlistField ReadWith(Reader reader) const
    {
        PlistField field = *this;
        field.mReader = reader;
        return field;
    }
    PlistField WriteWith(Writer writer) const
    {
        PlistField field = *this;
        field.mWriter = writer;
        return field;
    }
    // A new object starts with `value` where a stored one without the key reads the listed
    // default (a placeholder the user is to replace, a choice older files did not have). `value`
    // is of the member's kind: a QString for a string, an integer or enumerator for either.
    template <typename T>
    PlistField ForNew(const T& value) const
    {
        PlistField field = *this;
        Default fresh;
        Slot slot;
        if constexpr (std::is_same_v<T, bool>)
            fresh.boolean = value, slot = Slot::Boolean;
        else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
            fresh.integer = qint64(value), slot = Slot::Integer;
        else if constexpr (std::is_floating_point_v<T>)
            fresh.real = double(value), slot = Slot::Real;
        else
        {
            static_assert(std::is_same_v<T, QString>, "ForNew takes a QString for a string member");
            fresh.string = value, slot = Slot::String;
        }
        if (slot != mOperations.slot)
            qFatal("PlistFields: the new value of %s is not of its member's kind", qPrintable(mKey));
        field.mForNew = std::move(fresh);
        return field;
    }

    const QString& Key() const { return mKey; }

    // Which slot of a Default a member's type uses.
    enum class Slot : uint8_t
    {
        Boolean,
        Integer, // integers and enumerations
        Real,
        String,
    };
    struct Default;
    // The operations of one member type, made by PlistKey.
    struct Operations
    {
        void (*load)(C&, const QVariant&, const PlistField&);
        void (*save)(const C&, QVariantMap&, const PlistField&);
        bool (*equal)(const C&, const C&);
        void (*copy)(const C&, C&);
        // The member in its stored form, whatever the write rule; invalid for an enumeration
        // value outside its list.
        QVariant (*get)(const C&, const PlistField&);
        // The enumeration's values and names; empty for other members. Hand-made operations
        // leave get and choices null: Get then reads what the field saves.
        std::vector<PlistChoice> (*choices)(const PlistField&);
        // Sets the member to a default (Reset); `slot` says which of the default's slots it reads.
        void (*assign)(C&, const Default&);
        Slot slot;
    };
    // The default, in whichever slot the member's type uses.
    struct Default
    {
        bool boolean = false;
        qint64 integer = 0;
        double real = 0;
        QString string;
    };

    PlistField(const QString& key, PlistWrite rule, const Operations& operations, Default value,
               const void* names = nullptr)
        : mKey(key), mRule(rule), mOperations(operations), mDefault(std::move(value)), mNames(names)
    {
    }

    PlistWrite Rule() const { return mRule; }
    const Default& DefaultValue() const { return mDefault; }
    const Default& NewValue() const { return mForNew ? *mForNew : mDefault; }
    const void* Names() const { return mNames; }

private:
    friend class PlistFields<C>;

    QString mKey;
    PlistWrite mRule;
    Operations mOperations;
    Default mDefault;
    std::optional<Default> mForNew;
    const void* mNames; // the PlistEnum of an enumeration member
    Predicate mLoadWhen = nullptr;
    Predicate mSaveWhen = nullptr;
    Reader mReader = nullptr;
    Writer mWriter = nullptr;
};

template <typename C>
class PlistFields
{
public:
    // The most keys one list holds; loading keeps one pointer per key on the stack.
    static constexpr size_t kMaxFields = 48;

    // `foundOnly` are keys that Find also looks for, for the caller to read itself (a key that
    // decides which class to make before any member can be loaded).
    PlistFields(std::initializer_list<PlistField<C>> fields, std::initializer_list<QString> foundOnly = {})
        : mFields(fields), mFoundOnly(foundOnly)
    {
        const size_t total = mFields.size() + mFoundOnly.size();
        if (total > kMaxFields)
            qFatal("PlistFields: %zu keys in one list, at most %zu", total, kMaxFields);
        mByKey.resize(total);
        for (size_t i = 0; i < total; ++i)
            mByKey[i] = uint8_t(i);
        std::sort(mByKey.begin(), mByKey.end(), [this](uint8_t a, uint8_t b) { return KeyAt(a) < KeyAt(b); });
        for (size_t i = 1; i < mByKey.size(); ++i)
            if (KeyAt(mByKey[i - 1]) == KeyAt(mByKey[i]))
                qFatal("PlistFields: the key %s is listed twice", qPrintable(KeyAt(mByKey[i])));
    }

    // Where Find saw each key: the fields' in list order, then the found-only keys'; null for
    // a missing key.
    using Found = std::array<const QVariant*, kMaxFields>;

    // Every listed member from `dictionary`, each missing or unreadable key giving its default.
    void Load(C& object, const QVariantMap& dictionary) const
    {
        Found found;
        Find(dictionary, found);
        Apply(object, found);
    }

    // Finds every listed key, found-only ones included, in one walk of `dictionary`: a search
    // per key costs several times the comparisons on a dozen keys, and a search descends the
    // map's tree out of memory order where a walk follows it.
    void Find(const QVariantMap& dictionary, Found& found) const
    {
        const size_t count = mByKey.size();
        std::fill_n(found.begin(), count, nullptr);
        auto it = dictionary.constBegin();
        const auto end = dictionary.constEnd();
        size_t next = 0;
        while (it != end && next < count)
        {
            const int order = CompareKeys(it.key(), KeyAt(mByKey[next]));
            if (order < 0)
                ++it;
            else if (order > 0)
                ++next;
            else
                found[mByKey[next++]] = &(it++).value();
        }
    }

    // The value Find saw for the found-only key at `index`; null when missing.
    const QVariant* FoundOnly(const Found& found, size_t index) const
    {
        return found[mFields.size() + index];
    }

    // Loads every listed member from what Find saw.
    void Apply(C& object, const Found& found) const
    {
        static const QVariant kAbsent;
        for (size_t i = 0; i < mFields.size(); ++i)
        {
            const PlistField<C>& field = mFields[i];
            if (field.mLoadWhen && !field.mLoadWhen(object))
                continue;
            const QVariant& value = found[i] ? *found[i] : kAbsent;
            if (field.mReader)
                field.mReader(object, value);
            else
                field.mOperations.load(object, value, field);
        }
    }

    // Every listed key whose rule says so.
    void Save(const C& object, QVariantMap& dictionary) const
    {
        for (const PlistField<C>& field : mFields)
        {
            if (field.mRule == PlistWrite::Never || (field.mSaveWhen && !field.mSaveWhen(object)))
                continue;
            if (field.mWriter)
                field.mWriter(object, dictionary, field.mKey);
            else
                field.mOperations.save(object, dictionary, field);
        }
    }

    // Every listed member set to what a new object holds: its ForNew value, or else its listed
    // default, which is what a missing key loads (readers and conditions aside: a reader may
    // refuse a missing key, and a new object's members must all hold something). A class states
    // its defaults once, here.
    void Reset(C& object) const
    {
        for (const PlistField<C>& field : mFields)
            field.mOperations.assign(object, field.NewValue());
    }

    // Every listed member equal, each compared in its own type.
    bool Equal(const C& a, const C& b) const
    {
        for (const PlistField<C>& field : mFields)
            if (!field.mOperations.equal(a, b))
                return false;
        return true;
    }

    void Copy(const C& from, C& to) const
    {
        for (const PlistField<C>& field : mFields)
            field.mOperations.copy(from, to);
    }

    size_t Count() const { return mFields.size(); }

    // The field listed under `key`, or null.
    const PlistField<C>* FieldFor(QStringView key) const
    {
        for (const PlistField<C>& field : mFields)
            if (field.mKey == key)
                return &field;
        return nullptr;
    }

    // The member of `key` in its stored form; invalid for a key not listed.
    QVariant Get(const C& object, QStringView key) const
    {
        const PlistField<C>* field = FieldFor(key);
        if (!field)
            return {};
        if (field->mOperations.get && !field->mWriter)
            return field->mOperations.get(object, *field);
        // A hand-made field: what it writes (nothing where its rule leaves the key out).
        QVariantMap written;
        if (field->mWriter)
            field->mWriter(object, written, field->mKey);
        else
            field->mOperations.save(object, written, *field);
        return written.value(field->mKey);
    }

    // Loads `stored` into the member of `key` as a file's load would: a value of the wrong type,
    // out of range or an unknown name gives the default. False, changing nothing, for a key not
    // listed; false too when the member did not take `stored` as given.
    bool Set(C& object, QStringView key, const QVariant& stored) const
    {
        const PlistField<C>* field = FieldFor(key);
        if (!field)
            return false;
        if (field->mReader)
            field->mReader(object, stored);
        else
            field->mOperations.load(object, stored, *field);
        return PlistEqual(Get(object, key), stored);
    }

    std::vector<PlistChoice> Choices(QStringView key) const
    {
        const PlistField<C>* field = FieldFor(key);
        return field && !field->mReader && field->mOperations.choices ? field->mOperations.choices(*field)
                                                                       : std::vector<PlistChoice>();
    }

private:
    // QString's own order (UTF-16 code units), inline: every loaded object's keys meet the list's,
    // and most pairs differ in their first character.
    static int CompareKeys(const QString& a, const QString& b)
    {
        const char16_t* p = reinterpret_cast<const char16_t*>(a.constData());
        const char16_t* q = reinterpret_cast<const char16_t*>(b.constData());
        const qsizetype common = std::min(a.size(), b.size());
        for (qsizetype i = 0; i < common; ++i)
            if (p[i] != q[i])
                return p[i] < q[i] ? -1 : 1;
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    }

    const QString& KeyAt(size_t index) const
    {
        return index < mFields.size() ? mFields[index].mKey : mFoundOnly[index - mFields.size()];
    }

    std::vector<PlistField<C>> mFields;
    std::vector<QString> mFoundOnly;
    std::vector<uint8_t> mByKey; // indexes of fields, then of found-only keys, in key order
};

// ---- Making a field from a member

namespace PlistFieldsDetail
{

template <typename M>
struct MemberTraits;

template <typename C, typename T>
struct MemberTraits<T C::*>
{
    using Class = C;
    using Type = T;
};

template <auto Member>
using ClassOf = typename MemberTraits<decltype(Member)>::Class;
template <auto Member>
using TypeOf = typename MemberTraits<decltype(Member)>::Type;

template <typename T>
constexpr bool kIsInteger = std::is_integral_v<T> && !std::is_same_v<T, bool>;

template <auto Member>
struct Operations
{
    using C = ClassOf<Member>;
    using T = TypeOf<Member>;
    using Field = PlistField<C>;
    static_assert(std::is_same_v<T, bool> || kIsInteger<T> || std::is_floating_point_v<T> ||
                      std::is_same_v<T, QString> || std::is_enum_v<T>,
                  "PlistKey serves booleans, integers, reals, strings and enumerations");

    static T DefaultOf(const Field& field) { return ValueOf(field.DefaultValue()); }
    static T ValueOf(const typename Field::Default& value)
    {
        if constexpr (std::is_same_v<T, bool>)
            return value.boolean;
        else if constexpr (kIsInteger<T> || std::is_enum_v<T>)
            return T(value.integer);
        else if constexpr (std::is_floating_point_v<T>)
            return T(value.real);
        else
            return value.string;
    }

    static void Load(C& object, const QVariant& stored, const Field& field)
    {
        T& member = object.*Member;
        if constexpr (std::is_same_v<T, bool>)
            member = PlistBool(stored).value_or(field.DefaultValue().boolean);
        else if constexpr (kIsInteger<T>)
        {
            const std::optional<qint64> integer = PlistInteger(stored);
            if (integer && std::in_range<T>(*integer))
                member = T(*integer);
            else
                member = DefaultOf(field);
        }
        else if constexpr (std::is_floating_point_v<T>)
            member = T(PlistReal(stored).value_or(field.DefaultValue().real));
        else if constexpr (std::is_same_v<T, QString>)
        {
            if (std::optional<QString> text = PlistString(stored))
                member = std::move(*text);
            else
                member = field.DefaultValue().string;
        }
        else
            member = static_cast<const PlistEnum<T>*>(field.Names())->Find(stored).value_or(DefaultOf(field));
    }

    static void Save(const C& object, QVariantMap& dictionary, const Field& field)
    {
        const T& member = object.*Member;
        if (field.Rule() == PlistWrite::IfNotDefault && member == DefaultOf(field))
            return;
        if constexpr (std::is_same_v<T, QString>)
        {
            if (field.Rule() == PlistWrite::IfNotEmpty && member.isEmpty())
                return;
            dictionary.insert(field.Key(), member);
        }
        else if constexpr (std::is_same_v<T, bool>)
            dictionary.insert(field.Key(), member);
        else if constexpr (kIsInteger<T>)
            dictionary.insert(field.Key(), qint64(member));
        else if constexpr (std::is_floating_point_v<T>)
            dictionary.insert(field.Key(), double(member));
        else if (const char* name = static_cast<const PlistEnum<T>*>(field.Names())->Name(member))
            // A value outside the list is never written: a reader could not tell what it was.
            dictionary.insert(field.Key(), QString::fromLatin1(name));
    }

    static bool Equal(const C& a, const C& b) { return a.*Member == b.*Member; }
    static void Copy(const C& from, C& to) { to.*Member = from.*Member; }
    static void Assign(C& object, const typename Field::Default& value) { object.*Member = ValueOf(value); }

    static QVariant Get(const C& object, const Field& field)
    {
        const T& member = object.*Member;
        if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, bool>)
            return member;
        else if constexpr (kIsInteger<T>)
            return qint64(member);
        else if constexpr (std::is_floating_point_v<T>)
            return double(member);
        else if (const char* name = static_cast<const PlistEnum<T>*>(field.Names())->Name(member))
            return QString::fromLatin1(name);
        return {};
    }

    static std::vector<PlistChoice> Choices(const Field& field)
    {
        std::vector<PlistChoice> choices;
        if constexpr (std::is_enum_v<T>)
        {
            const auto* names = static_cast<const PlistEnum<T>*>(field.Names());
            choices.reserve(names->Count());
            for (size_t i = 0; i < names->Count(); ++i)
                choices.push_back({qint64(names->ValueAt(i)), QString::fromLatin1(names->NameAt(i))});
        }
        return choices;
    }

    static constexpr typename Field::Slot kSlot = std::is_same_v<T, bool> ? Field::Slot::Boolean
                                                  : std::is_floating_point_v<T> ? Field::Slot::Real
                                                  : std::is_same_v<T, QString>  ? Field::Slot::String
                                                                                : Field::Slot::Integer;
    static constexpr typename Field::Operations kOperations{&Load, &Save, &Equal, &Copy, &Get, &Choices, &Assign, kSlot};
};

} // namespace PlistFieldsDetail

// A boolean, integer, real or string member under `key`.
template <auto Member>
    requires(!std::is_enum_v<PlistFieldsDetail::TypeOf<Member>>)
PlistField<PlistFieldsDetail::ClassOf<Member>> PlistKey(const QString& key,
                                                        const PlistFieldsDetail::TypeOf<Member>& defaultValue,
                                                        PlistWrite rule = PlistWrite::IfNotDefault)
{
    using T = PlistFieldsDetail::TypeOf<Member>;
    typename PlistField<PlistFieldsDetail::ClassOf<Member>>::Default value;
    if constexpr (std::is_same_v<T, bool>)
        value.boolean = defaultValue;
    else if constexpr (PlistFieldsDetail::kIsInteger<T>)
        value.integer = qint64(defaultValue);
    else if constexpr (std::is_floating_point_v<T>)
        value.real = double(defaultValue);
    else
        value.string = defaultValue;
    return {key, rule, PlistFieldsDetail::Operations<Member>::kOperations, std::move(value)};
}

// An enumeration member under `key`, stored by name; missing and unknown names give
// `defaultValue`, the list's fallback when not given. `names` must outlive the field list.
template <auto Member>
    requires std::is_enum_v<PlistFieldsDetail::TypeOf<Member>>
PlistField<PlistFieldsDetail::ClassOf<Member>>
PlistKey(const QString& key, const PlistEnum<PlistFieldsDetail::TypeOf<Member>>& names,
         PlistWrite rule = PlistWrite::IfNotDefault,
         std::optional<PlistFieldsDetail::TypeOf<Member>> defaultValue = std::nullopt)
{
    typename PlistField<PlistFieldsDetail::ClassOf<Member>>::Default value;
    value.integer = qint64(defaultValue.value_or(names.Fallback()));
    return {key, rule, PlistFieldsDetail::Operations<Member>::kOperations, std::move(value), &names};
}
