#include "Macros/MFrontWindowCondition.h"

#include "Macros/MMacroText.h"
#include "Macros/WindowTitles.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPlistFields.h"
#include "XCAF/XPropertyList.h"

const char* const MFrontWindowCondition::kTypeNames[kTypeCount] = {
    "Always",
    "Exists",
    "DoesNotExist",
    "TitleIs",
    "TitleIsNot",
    "ExistsButTitleIsNot",
    "TitleContains",
    "TitleDoesNotContain",
    "ExistsButTitleDoesNotContain",
    "TitleMatches",
    "TitleDoesNotMatch",
    "ExistsButTitleDoesNotMatch",
    "IsFullScreen",
    "IsNotFullScreen",
    "ExistsButIsNotFullScreen",
};

namespace
{

constexpr PlistEnum<FrontWindowConditionType> kTypes{MFrontWindowCondition::kTypeNames, kFrontWindowAlways};

bool ValidDefault(FrontWindowConditionType type)
{
    return type == kFrontWindowAlways || type == kFrontWindowExists;
}

} // namespace

MFrontWindowCondition::MFrontWindowCondition(FrontWindowConditionType defaultType)
{
    Reset(defaultType);
}

void MFrontWindowCondition::Reset(FrontWindowConditionType defaultType)
{
    QVAssertMessage(ValidDefault(defaultType), "ValidDefault( inType )");
    mType = ValidDefault(defaultType) ? defaultType : kFrontWindowAlways;
    mTitle.clear();
}

MFrontWindowCondition& MFrontWindowCondition::operator=(FrontWindowConditionType type)
{
    mType = type;
    mTitle.clear();
    return *this;
}

bool MFrontWindowCondition::UsesTitle(FrontWindowConditionType type)
{
    return type >= kFrontWindowTitleIs && type <= kFrontWindowExistsButTitleDoesNotMatch;
}

int MFrontWindowCondition::CompareWithSame(const MFrontWindowCondition& other) const
{
    if (mType != other.mType)
        return mType < other.mType ? -1 : 1;
    if (UsesTitle())
        return MMacroText::LocalizedStandardCompare(mTitle, other.mTitle);
    return 0;
}

QString MFrontWindowCondition::ConfigurationHash() const
{
    return kTypes.StoredName(mType);
}

bool MFrontWindowCondition::IsFullScreenCondition() const
{
    return mType >= kFrontWindowIsFullScreen && mType <= kFrontWindowExistsButIsNotFullScreen;
}

bool MFrontWindowCondition::IsAllowedForWindow(const std::optional<QString>& title, bool isFullScreen) const
{
    const bool exists = title.has_value();
    QString text;
    if (UsesTitle())
    {
        // Patterns get text tokens only, so that their backslashes reach the matcher unchanged.
        const bool allTokens = mType < kFrontWindowTitleMatches;
        text = TokenText::GetResult(mTitle, {.mode = allTokens ? kNormal : kTextTokensOnly, .conceal = kYes});
    }
    auto equal = [&] { return exists && title->compare(text, Qt::CaseInsensitive) == 0; };
    auto contains = [&] { return exists && title->contains(text, Qt::CaseInsensitive); };
    auto matches = [&] { return exists && MMacroText::IsMatchedByRegex(*title, text); };
    switch (mType)
    {
    case kFrontWindowAlways:
        return true;
    case kFrontWindowExists:
        return exists;
    case kFrontWindowDoesNotExist:
        return !exists;
    case kFrontWindowTitleIs:
        return exists && WindowTitleIsCaseInsensitiveEqual(title, text);
    case kFrontWindowTitleIsNot:
        return !equal();
    case kFrontWindowExistsButTitleIsNot:
        return exists && !equal();
    case kFrontWindowTitleContains:
        return contains();
    case kFrontWindowTitleDoesNotContain:
        return !contains();
    case kFrontWindowExistsButTitleDoesNotContain:
        return exists && !contains();
    case kFrontWindowTitleMatches:
        return exists && WindowTitleIsMatchedByRegex(title, text);
    case kFrontWindowTitleDoesNotMatch:
        return !matches();
    case kFrontWindowExistsButTitleDoesNotMatch:
        return exists && !matches();
    case kFrontWindowIsFullScreen:
        return exists && isFullScreen;
    case kFrontWindowIsNotFullScreen:
        return !(exists && isFullScreen);
    case kFrontWindowExistsButIsNotFullScreen:
        return exists && !isFullScreen;
    }
    return false;
}

void MFrontWindowCondition::SaveToDictionary(QVariantMap& dictionary, const QString& typeKey,
                                             const QString& titleKey) const
{
    dictionary.insert(typeKey, ConfigurationHash());
    if (UsesTitle())
        dictionary.insert(titleKey, mTitle);
}

void MFrontWindowCondition::InitializeFromDictionary(const QVariantMap& dictionary, const QString& typeKey,
                                                     const QString& titleKey, FrontWindowConditionType defaultType)
{
    Reset(defaultType);
    if (const std::optional<FrontWindowConditionType> type = kTypes.Find(dictionary.value(typeKey)))
        mType = *type;
    if (UsesTitle())
        mTitle = PlistString(dictionary.value(titleKey)).value_or(QString());
}
