// Stand-in: the comparisons of conditions. This offers the operator with its stored names, its
// loading and saving, and a description; matching texts against it belongs to the condition
// services.
#pragma once

#include <QString>
#include <QVariantMap>

enum GenericConditionType : int32_t
{
    kGenericConditionReturnsSuccess = 0,
    kGenericConditionReturnsError,
    kGenericConditionReturnsStatus,
    kGenericConditionIsOK,
    kGenericConditionIsNotOK,
    kGenericConditionHasText,
    kGenericConditionDoesNotHaveText,
    kGenericConditionHasImage,
    kGenericConditionDoesNotHaveImage,
    kGenericConditionExists,
    kGenericConditionDoesNotExist,
    kGenericConditionIsEmpty,
    kGenericConditionIsNotEmpty,
    kGenericConditionIs,
    kGenericConditionIsNot,
    kGenericConditionContains,
    kGenericConditionDoesNotContain,
    kGenericConditionStartsWith,
    kGenericConditionEndsWith,
    kGenericConditionIsBefore,
    kGenericConditionIsAfter,
    kGenericConditionMatches,
    kGenericConditionDoesNotMatch,
    kGenericConditionLessThan,
    kGenericConditionLessThanOrEqual,
    kGenericConditionEqual,
    kGenericConditionGreaterThanOrEqual,
    kGenericConditionGreaterThan,
    kGenericConditionNotEqual,
    kGenericConditionConformsTo,
    kGenericConditionDoesNotConformTo,
    kGenericConditionOtherwise,
};
constexpr int kGenericConditionCount = 32;
extern const char* const kGenericConditionNames[kGenericConditionCount];

class GenericCondition
{
public:
    explicit GenericCondition(GenericConditionType type = kGenericConditionContains) : mType(type) {}

    GenericConditionType GetType() const { return mType; }
    void SetType(GenericConditionType type) { mType = type; }

    void SaveToDictionary(QVariantMap& dictionary, const QString& key) const;
    // A string equal (letter case included) to one of the names, else `defaultType`.
    void LoadFromDictionary(const QVariantMap& dictionary, const QString& key, GenericConditionType defaultType);
    // The localised description of the comparison with `value`.
    QString GetDescription(const QString& value, unsigned flags = 0) const;

    bool operator==(const GenericCondition& other) const { return mType == other.mType; }

private:
    GenericConditionType mType;
};
