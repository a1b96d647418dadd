#include "MFramework/ClipboardTarget.h"

#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "MFramework/TriggerClipboard.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVStyledText.h"
#include "XCAF/XPropertyList.h"

QVResult<void> ClipboardTarget::WriteClipboardDataSet(bool plainOnly, const QVStyledText& text) const
{
    const auto set = XClipboardDataSet::MakeShared(plainOnly ? QVStyledText::FromPlain(text.String()) : text);
    switch (mKind)
    {
    case kTriggerClipboard:
        return TriggerClipboard::SetFromClipboardDataSet(set);
    case kNamedClipboard:
        if (const auto clip = CSClipboardDomain::GetClipDataSetByUID(mUID))
        {
            clip->SetClipboardDataSet(set);
            return {};
        }
        return QVFailure(QVFormat("could not find named clipboard %@", mUID));
    case kSystemClipboard:
    default:
        XClipboardHistory::PlaceInClipboard(set, false);
        return {};
    }
}

void ClipboardTarget::SaveToDictionary(QVariantMap& dictionary, const QString& prefix) const
{
    if (mKind == kTriggerClipboard)
        dictionary.insert(prefix + QStringLiteral("UseTriggerClipboard"), true);
    if (mKind == kNamedClipboard)
    {
        dictionary.insert(prefix + QStringLiteral("UseNamedClipboard"), true);
        dictionary.insert(prefix + QStringLiteral("NamedClipboardUID"), mUID);
        const QString name = CSClipboardDomain::StrictGetClipboardNameByUID(mUID).value_or(mRedundantName);
        dictionary.insert(prefix + QStringLiteral("NamedClipboardRedundantDisplayName"), name);
    }
}

void ClipboardTarget::InitializeFromDictionary(const QVariantMap& dictionary, const QString& prefix)
{
    mKind = kSystemClipboard;
    mUID.clear();
    mRedundantName.clear();
    if (PlistBool(dictionary.value(prefix + QStringLiteral("UseNamedClipboard"))).value_or(false))
    {
        mKind = kNamedClipboard;
        mUID = PlistString(dictionary.value(prefix + QStringLiteral("NamedClipboardUID"))).value_or(QString());
        mRedundantName =
            PlistString(dictionary.value(prefix + QStringLiteral("NamedClipboardRedundantDisplayName"))).value_or(QString());
    }
    else if (PlistBool(dictionary.value(prefix + QStringLiteral("UseTriggerClipboard"))).value_or(false))
        mKind = kTriggerClipboard;
}

std::shared_ptr<XClipboardDataSet> ClipboardTarget::GetClipboardDataSet() const
{
    switch (mKind)
    {
    case kTriggerClipboard:
        return TriggerClipboard::GetClipboardDataSet(false);
    case kNamedClipboard:
        if (const auto clip = CSClipboardDomain::GetClipDataSetByUID(mUID))
            return clip->GetClipboardDataSet();
        return nullptr;
    case kSystemClipboard:
    default:
        return XClipboardHistory::Get(0);
    }
}

QString ClipboardTarget::GetDisplayName() const
{
    switch (mKind)
    {
    case kTriggerClipboard:
        return qvr::localized(QStringLiteral("kClipboardTargetTriggerClipboard"));
    case kNamedClipboard:
        return QVFormat(qvr::localized(QStringLiteral("kClipboardTargetNamedClipboardFormat")),
                        CSClipboardDomain::StrictGetClipboardNameByUID(mUID).value_or(mRedundantName));
    case kSystemClipboard:
    default:
        return qvr::localized(QStringLiteral("kClipboardTargetSystemClipboard"));
    }
}
