// The 32 test operators that conditions, Switch cases and result tests apply to a text, a
// clipboard data set or a status, with their stored names and descriptions.
#pragma once

#include <memory>
#include <optional>

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "XCAF/XPlistFields.h"

class ActionTextResult;
class XClipboardDataSet;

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
// The stored names, for the field tables of the classes that keep an operator.
extern const PlistEnum<GenericConditionType> kGenericConditionTypes;

class GenericCondition
{
public:
    explicit GenericCondition(GenericConditionType type = kGenericConditionContains) : mType(type) {}

    GenericConditionType GetType() const { return mType; }
    void SetType(GenericConditionType type) { mType = type; }

    // Where the description puts an added text of the text operators.
    enum AddedText : int32_t
    {
        kAddNothing = 0,
        kAddText = 1,
        kAddResult = 2,
    };

    void SaveToDictionary(QVariantMap& dictionary, const QString& key) const;
    // A string equal (letter case included) to one of the names, else `defaultType`.
    void LoadFromDictionary(const QVariantMap& dictionary, const QString& key, GenericConditionType defaultType);
    // The localised description of the comparison with `value` (or `number` where the
    // operator's text takes one).
    QString GetDescription(const QString& value, int number = 0, AddedText added = kAddNothing) const;
    // ReturnsStatus and Is through DoesNotConformTo.
    bool RequiresValue() const;
    // ReturnsStatus: the value is a status number.
    bool RequiresStatus() const { return mType == kGenericConditionReturnsStatus; }
    // ReturnsSuccess, ReturnsError and ReturnsStatus: the operator tests a status, not a text.
    bool IsReturnStatus() const { return mType >= kGenericConditionReturnsSuccess && mType <= kGenericConditionReturnsStatus; }
    // Matches and DoesNotMatch: the value is a regular expression.
    bool IsRegex() const { return mType == kGenericConditionMatches || mType == kGenericConditionDoesNotMatch; }
    // The texts of a plain-text test that may have been meant as a pattern, for the editor's
    // warning: a Contains test of a non-empty text gives that text.
    QStringList CouldBeIntendedRegExStrings(const QString& text) const
    {
        if (mType == kGenericConditionContains && !text.isEmpty())
            return {text};
        return {};
    }

    // Whether the editor offers `kind` for a text source (ActionTextSourceType), given the kind
    // the condition has now: Exists and DoesNotExist only for environment variables, or for a
    // variable that already tests one of them.
    static bool AppliesTo(GenericConditionType kind, int32_t sourceType, GenericConditionType current);

    // The test of a text that may be absent. `process` expands the value's tokens for the text
    // operators; `trim` compares the text without surrounding white space.
    bool ConditionMatches(const std::optional<QString>& text, const QString& value, bool process, bool trim) const;
    bool ConditionMatches(const ActionTextResult& result, const QString& value, bool process, bool trim) const;
    // Its text for the text and numeric operators, its image and flavours for the others. A
    // null data set holds nothing.
    bool ConditionMatches(const std::shared_ptr<XClipboardDataSet>& set, const QString& value, bool process,
                          bool trim) const;
    // ConditionMatches on a window title; Is, Contains, EndsWith and Matches are tried again on
    // the title without a browser's trailing " - Google Chrome".
    bool WindowTitleConditionMatches(const std::optional<QString>& title, const QString& value, bool process,
                                     bool trim) const;
    // ReturnsSuccess, ReturnsError and ReturnsStatus; any other operator is false.
    bool ConditionMatches(int status, int expectedStatus) const;

    bool operator==(const GenericCondition& other) const { return mType == other.mType; }

private:
    GenericConditionType mType;
};
