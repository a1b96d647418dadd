#include "Triggers/TTypedStringTrigger.h"

#include "Defines/QVPreferences.h"
#include "Platform/QVFormat.h"
#include "Triggers/TTriggerFactory.h"
#include "Triggers/TTriggerOrder.h"
#include "Triggers/TTypedStringTriggerManager.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kTypedStringKey = QStringLiteral("TypedString");
} // namespace

const PlistFields<TTypedStringTrigger>& TTypedStringTrigger::Fields()
{
    // TypedString is required and read by hand; these are the optional keys.
    static const PlistFields<TTypedStringTrigger> fields{
        PlistKey<&TTypedStringTrigger::mCase>(QStringLiteral("Case"), kTypedStringTriggerCases,
                                              PlistWrite::IfNotDefault),
        PlistKey<&TTypedStringTrigger::mSimulateDeletes>(QStringLiteral("SimulateDeletes"), true,
                                                         PlistWrite::Always),
        PlistKey<&TTypedStringTrigger::mOnlyAfterWordBreak>(QStringLiteral("OnlyAfterWordBreak"), false,
                                                            PlistWrite::IfNotDefault),
        PlistKey<&TTypedStringTrigger::mDiacriticalsMatter>(QStringLiteral("DiacriticalsMatter"), true,
                                                            PlistWrite::IfNotDefault),
    };
    return fields;
}

TTypedStringTrigger::TTypedStringTrigger()
    : TBaseTrigger(TTriggerFactory::GetTriggerFactory(kTriggerTypeTypedString))
{
}

void TTypedStringTrigger::NormaliseCase()
{
    if (mCase == kTypedStringTriggerCaseIgnoreDiacriticals)
    {
        mCase = kTypedStringTriggerCaseIgnore;
        mDiacriticalsMatter = false;
    }
}

void TTypedStringTrigger::SetSettings(const QString& typedString, TypedStringTriggerCase typedCase,
                                      bool onlyAfterWordBreak, bool diacriticalsMatter, bool simulateDeletes)
{
    mTypedString = typedString;
    mCase = typedCase;
    mOnlyAfterWordBreak = onlyAfterWordBreak;
    mDiacriticalsMatter = diacriticalsMatter;
    mSimulateDeletes = simulateDeletes;
    NormaliseCase();
}

void TTypedStringTrigger::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    Fields().Save(*this, dictionary);
    dictionary.insert(kTypedStringKey, mTypedString);
}

void TTypedStringTrigger::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    const std::optional<QString> typedString = PlistString(dictionary.value(kTypedStringKey));
    if (!typedString)
        throw XException(QStringLiteral("dictionary->Get( CFSTR(\"TypedString\"), typedString )"), __FILE__,
                         __LINE__);
    mTypedString = *typedString;
    Fields().Load(*this, dictionary);
    NormaliseCase();
}

long TTypedStringTrigger::CompareWithSame(const TBaseTrigger& base) const
{
    const auto& other = static_cast<const TTypedStringTrigger&>(base);
    if (const int order = QVLocalizedStandardCompare(mTypedString, other.mTypedString))
        return order;
    if (const long order = TriggerOrder(mOnlyAfterWordBreak, other.mOnlyAfterWordBreak))
        return order;
    if (const long order = TriggerOrder(mDiacriticalsMatter, other.mDiacriticalsMatter))
        return order;
    if (const long order = TriggerOrder(mSimulateDeletes, other.mSimulateDeletes))
        return order;
    return TriggerOrder(mCase, other.mCase);
}

std::unique_ptr<TBaseTrigger> TTypedStringTrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new TTypedStringTrigger(*this));
}

QString TTypedStringTrigger::GetShortDescription() const
{
    return TTypedStringTriggerManager::GetTypedStringForDisplay(mTypedString, false);
}

QString TTypedStringTrigger::GetDescription() const
{
    QString caseKey;
    switch (mCase)
    {
    case kTypedStringTriggerCaseExact:
        caseKey = QStringLiteral("tTypeStringExactCase");
        break;
    case kTypedStringTriggerCaseIgnore:
        caseKey = QStringLiteral("tTypeStringIgnoreCase");
        break;
    case kTypedStringTriggerCaseIgnoreDiacriticals:
        QVAssertFailed("IgnoreDiacriticals");
        caseKey = QStringLiteral("tTypeStringIgnoreDiacriticals");
        break;
    case kTypedStringTriggerCaseRemember:
        caseKey = QStringLiteral("tTypeStringRememberCase");
        break;
    case kTypedStringTriggerCaseMatch:
        caseKey = QStringLiteral("tTypeStringMatch");
        break;
    }
    QString extraKey;
    if (mCase == kTypedStringTriggerCaseMatch)
        extraKey = QStringLiteral("tTypeStringNoExtra");
    else if (mOnlyAfterWordBreak)
        extraKey = mDiacriticalsMatter ? QStringLiteral("tTypeStringDiacriticalsMatterWordBreak")
                                       : QStringLiteral("tTypeStringDiacriticalsDontMatterWordBreak");
    else
        extraKey = mDiacriticalsMatter ? QStringLiteral("tTypeStringDiacriticalsMatterAnywhere")
                                       : QStringLiteral("tTypeStringDiacriticalsDontMatterAnywhere");
    const QString format =
        qvr::localized(mSimulateDeletes ? QStringLiteral("tTypeStringTriggerDescWithDeleteFormat")
                                        : QStringLiteral("tTypeStringTriggerDescWithoutDeleteFormat"));
    return QVFormat(format, qvr::localized(caseKey), qvr::localized(extraKey),
                    TTypedStringTriggerManager::GetTypedStringForDisplay(mTypedString, true));
}

bool TTypedStringTrigger::AllowModifiersInTypedStrings()
{
    static const bool allow = QVPreferences::Get(QVPreferences::kAllowModifiersInTypedStringsID);
    return allow;
}

int TTypedStringTrigger::MatchStringDeletes(const QString& text)
{
    int count = 0;
    for (const QChar unit : text)
        if (unit != QChar(0x2318) && unit != QChar(0x2325) && unit != QChar(0x2303) && unit != QChar(0x21E7))
            ++count;
    return count;
}
