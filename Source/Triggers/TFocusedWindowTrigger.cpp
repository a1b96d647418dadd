#include "Triggers/TFocusedWindowTrigger.h"

#include "Triggers/TTriggerFactory.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

const char* const kFocusedWindowTypeNames[4] = {
    "FocussedWindowChanges",
    "FocussedWindowTitleChanges",
    "FocussedWindowsTitleChanged",
    "FocussedWindowsFrameChanged",
};

namespace
{

const QString kChangeTypeKey = QStringLiteral("ChangeType");

} // namespace

TFocusedWindowTrigger::TFocusedWindowTrigger()
    : TBaseTrigger(TTriggerFactory::GetTriggerFactory(kTriggerTypeFocusedWindow))
{
}

std::optional<FocusedWindowChangeType> TFocusedWindowTrigger::ChangeTypeFromName(const QString& name)
{
    for (int32_t kind = 0; kind < int32_t(std::size(kFocusedWindowTypeNames)); ++kind)
        if (name == QLatin1String(kFocusedWindowTypeNames[kind]))
            return FocusedWindowChangeType(kind);
    return std::nullopt;
}

void TFocusedWindowTrigger::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    dictionary.insert(kChangeTypeKey, QString::fromLatin1(kFocusedWindowTypeNames[mChangeType]));
}

void TFocusedWindowTrigger::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    mChangeType = kFocusedWindowTitleChanges;
    if (const std::optional<QString> name = PlistString(dictionary.value(kChangeTypeKey)))
        mChangeType = ChangeTypeFromName(*name).value_or(kFocusedWindowTitleChanges);
}

long TFocusedWindowTrigger::CompareWithSame(const TBaseTrigger& other) const
{
    const auto* same = dynamic_cast<const TFocusedWindowTrigger*>(&other);
    if (!same)
    {
        QVAssertFailed("pTrigger");
        return 0;
    }
    return long(mChangeType) - long(same->mChangeType);
}

std::unique_ptr<TBaseTrigger> TFocusedWindowTrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new TFocusedWindowTrigger(*this));
}

QString TFocusedWindowTrigger::GetTriggerTypeDescription() const
{
    return qvr::localized(QStringLiteral("tFocussedWindowTriggerTitle"));
}

QString TFocusedWindowTrigger::GetDescription() const
{
    QString name = QString::fromLatin1(kFocusedWindowTypeNames[mChangeType]);
    name.replace(QStringLiteral("Focussed"), QStringLiteral("Focused"));
    return qvr::localized(QStringLiteral("tFocusedWindow") + name);
}

QString TFocusedWindowTrigger::GetShortDescription() const
{
    return qvr::localized(QStringLiteral("tFocusedWindow_ShortDescription"));
}
