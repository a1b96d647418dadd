#include "Conditions/CButtonCondition.h"

#include "Conditions/ConditionDesktop.h"
#include "MFramework/XAXUIElement.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPlistFields.h"

namespace
{
constexpr const char* kSelectionNames[] = {"Is", "Contains", "Matches", "VaguelyEqual", "PrivateAll"};
constexpr PlistEnum<FindButton::Selection> kSelections{kSelectionNames, FindButton::kIs};
constexpr const char* kKindNames[] = {
    "Exists", "DoesNotExist", "IsEnabled", "IsNotEnabled", "ExistsButIsNotEnabled",
    "IsOff",  "IsOn",         "IsMixed"};
constexpr PlistEnum<CButtonCondition::Kind> kButtonConditionKinds{kKindNames, CButtonCondition::kIsEnabled};
} // namespace

const PlistFields<CButtonCondition>& CButtonCondition::Fields()
{
    static const PlistFields<CButtonCondition> fields{
        PlistKey<&CButtonCondition::mButtonName>(QStringLiteral("ButtonTitle"), QStringLiteral("OK"),
                                                 PlistWrite::Always),
        PlistKey<&CButtonCondition::mSelection>(QStringLiteral("ButtonConditionSelectionType"), kSelections,
                                                PlistWrite::Always),
        PlistKey<&CButtonCondition::mKind>(QStringLiteral("ButtonConditionType"), kButtonConditionKinds, PlistWrite::Always),
    };
    return fields;
}

CButtonCondition::CButtonCondition(const CButtonCondition& other)
    : CBaseCondition(other), FindButton::ResultReceiver(), mSelection(other.mSelection), mKind(other.mKind),
      mButtonName(other.mButtonName), mResult(other.mResult)
{
    QVAssertText(other.mToken.Token() == 0, "other.mToken == ThreadFinished::kNull");
}

CButtonCondition::~CButtonCondition()
{
    if (!mSearchKey.isEmpty())
        FindButton::Abandon(mSearchKey);
}

void CButtonCondition::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    Fields().Save(*this, dictionary);
}

void CButtonCondition::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    Fields().Load(*this, dictionary);
}

int CButtonCondition::CompareWithSame(const CBaseCondition& base) const
{
    const auto& other = static_cast<const CButtonCondition&>(base);
    if (const int order = ConditionSupport::CompareText(mButtonName, other.mButtonName))
        return order;
    if (const int order = ConditionSupport::CompareValue(mSelection, other.mSelection))
        return order;
    return ConditionSupport::CompareValue(mKind, other.mKind);
}

bool CButtonCondition::Answer(Kind kind, const std::optional<Control>& control)
{
    const bool exists = control && !control->hidden;
    const bool enabled = control && control->enabled;
    const std::optional<double> value = control ? control->value : std::nullopt;
    switch (kind)
    {
    case kExists:
        return exists;
    case kDoesNotExist:
        return !exists;
    case kIsEnabled:
        return enabled;
    case kIsNotEnabled:
        return !enabled;
    case kExistsButIsNotEnabled:
        return exists && !enabled;
    case kIsOff:
        return exists && value && *value == 0;
    case kIsOn:
        return exists && value && *value == 1;
    case kIsMixed:
        return exists && value && *value != 0 && *value != 1;
    }
    return false;
}

void CButtonCondition::ConditionTestStart()
{
    mResult = false;
    if (!mSearchKey.isEmpty())
        FindButton::Abandon(mSearchKey);
    const QString name = ConditionSupport::ExpandTokens(mButtonName, mSelection != FindButton::kMatches);
    mSearchKey = QVUUIDString();
    const unsigned long long token = mToken.Start();
    FindButton::Find(token, mSearchKey, mSelection, name, false, this);
}

bool CButtonCondition::ConditionTestCompleted()
{
    return mToken.IsFinished();
}

void CButtonCondition::ConditionTestAbort()
{
    mToken.AbandonToken();
    if (!mSearchKey.isEmpty())
        FindButton::Abandon(mSearchKey);
}

void CButtonCondition::FindButtonResult(const std::optional<Platform::AccessibleElement>& element, bool)
{
    std::optional<Control> control;
    if (element)
    {
        const XAXUIElement found(*element);
        control = Control{found.GetIsHidden(false), found.GetIsEnabled(true),
                          found.CopyAttributeValueAsNumber(QStringLiteral("AXValue"))};
    }
    mResult = Answer(mKind, control);
    mToken.AbandonToken();
}

QString CButtonCondition::GetDescription() const
{
    const QByteArray kind =
        QByteArray("cButton_LongDescription_") + (kButtonConditionKinds.Name(mKind) ? kButtonConditionKinds.Name(mKind) : "IsEnabled");
    const QByteArray selection = QByteArray("cButtonSelection_") +
                                 (kSelections.Name(mSelection) ? kSelections.Name(mSelection) : "Is");
    return ConditionSupport::LocalizedFormat(
        kind.constData(), ConditionSupport::LocalizedText(selection.constData()), mButtonName);
}
