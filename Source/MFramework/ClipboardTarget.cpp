#include "MFramework/ClipboardTarget.h"

#include <QUuid>

#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "MFramework/TriggerClipboard.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVStyledText.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XPropertyList.h"

namespace
{

const QString kSystemUID = QStringLiteral("SystemClipboard");
const QString kTriggerUID = QStringLiteral("TriggerClipboard");
const QString kSaveOrigin = QStringLiteral("EngineAction");

QString Key(const char* pattern, const QString& prefix)
{
    return QVFormat(pattern, prefix);
}

} // namespace

QString ClipboardTarget::GetGenericNamedClipboardUID() const
{
    switch (mKind)
    {
    case kTriggerClipboard:
        return kTriggerUID;
    case kNamedClipboard:
        return mUID;
    case kSystemClipboard:
    default:
        return kSystemUID;
    }
}

void ClipboardTarget::SetGenericNamedClipboardUID(const QString& uid)
{
    if (uid == kSystemUID)
        mKind = kSystemClipboard;
    else if (uid == kTriggerUID)
        mKind = kTriggerClipboard;
    else
    {
        mKind = kNamedClipboard;
        mUID = uid;
        mRedundantName = CSClipboardDomain::StrictGetClipboardNameByUID(uid).value_or(mRedundantName);
    }
}

void ClipboardTarget::SetFromCSClipboardDataSet(const std::shared_ptr<CSClipboardDataSet>& namedClipboard)
{
    mKind = kNamedClipboard;
    if (namedClipboard)
    {
        mUID = namedClipboard->GetUID();
        mRedundantName = namedClipboard->GetDisplayName();
    }
}

std::shared_ptr<CSClipboardDataSet> ClipboardTarget::UpdateClipboardReference() const
{
    auto clip = CSClipboardDomain::GetClipDataSetByUID(mUID);
    if (!clip && !mRedundantName.isEmpty())
        clip = CSClipboardDomain::GetClipDataSetByDisplayName(mRedundantName);
    if (clip)
    {
        mUID = clip->GetUID();
        mRedundantName = clip->GetDisplayName();
    }
    return clip;
}

QString ClipboardTarget::CurrentName() const
{
    const QString name = CSClipboardDomain::StrictGetClipboardNameByUID(mUID).value_or(mRedundantName);
    return name.isEmpty() ? mUID : name;
}

std::shared_ptr<XClipboardDataSet> ClipboardTarget::GetClipboardDataSet() const
{
    switch (mKind)
    {
    case kNamedClipboard:
    {
        auto clip = UpdateClipboardReference();
        if (!clip)
        {
            if (mUID.isEmpty())
                mUID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
            // Made empty: reading a named clipboard that was never filled finds nothing in it.
            clip = CSClipboardDataSet::MakeShared(mRedundantName, XClipboardDataSet::MakeShared(QVariantList{}), mUID);
            CSClipboardDomain::InsertClipDataSet(clip, kSaveOrigin);
        }
        return clip->GetClipboardDataSet();
    }
    case kTriggerClipboard:
        return TriggerClipboard::GetClipboardDataSet(true);
    case kSystemClipboard:
    default:
        return XClipboardHistory::Get(0);
    }
}

QVResult<void> ClipboardTarget::WriteClipboardDataSet(const std::shared_ptr<XClipboardDataSet>& dataSet) const
{
    switch (mKind)
    {
    case kNamedClipboard:
        if (const auto clip = UpdateClipboardReference())
        {
            clip->SetClipboardDataSet(dataSet);
            CSClipboardDomain::SaveClipData(kSaveOrigin);
            return {};
        }
        return QVFailure(QVFormat("could not find named clipboard %@", CurrentName()));
    case kTriggerClipboard:
        return TriggerClipboard::SetFromClipboardDataSet(dataSet);
    case kSystemClipboard:
    default:
        XClipboardHistory::PlaceInClipboard(dataSet, false);
        return {};
    }
}

QVResult<void> ClipboardTarget::WriteClipboardDataSet(bool plainOnly, const QVStyledText& text) const
{
    return WriteClipboardDataSet(
        XClipboardDataSet::MakeShared(plainOnly ? QVStyledText::FromPlain(text.String()) : text));
}

void ClipboardTarget::SaveToDictionary(QVariantMap& dictionary, const QString& prefix) const
{
    if (mKind == kTriggerClipboard)
        dictionary.insert(Key("%@UseTriggerClipboard", prefix), true);
    else if (mKind == kNamedClipboard)
    {
        dictionary.insert(Key("%@UseNamedClipboard", prefix), true);
        dictionary.insert(Key("%@NamedClipboardUID", prefix), mUID);
        dictionary.insert(Key("%@NamedClipboardRedundantDisplayName", prefix), CurrentName());
    }
}

void ClipboardTarget::InitializeFromDictionary(const QVariantMap& dictionary, const QString& prefix)
{
    mKind = kSystemClipboard;
    mUID.clear();
    mRedundantName.clear();
    if (PlistBool(dictionary.value(Key("%@UseTriggerClipboard", prefix))).value_or(false))
        mKind = kTriggerClipboard;
    else if (PlistBool(dictionary.value(Key("%@UseNamedClipboard", prefix))).value_or(false))
    {
        mKind = kNamedClipboard;
        mUID = PlistString(dictionary.value(Key("%@NamedClipboardUID", prefix))).value_or(QString());
        mRedundantName = PlistString(dictionary.value(Key("%@NamedClipboardRedundantDisplayName", prefix)))
                             .value_or(QString());
        UpdateClipboardReference();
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
                        CurrentName());
    case kSystemClipboard:
    default:
        return qvr::localized(QStringLiteral("kClipboardTargetSystemClipboard"));
    }
}

void ClipboardTarget::AddMatchStrings(StringSearchee& searchee) const
{
    if (mKind != kNamedClipboard)
        return;
    searchee.Add(CurrentName());
    searchee.AddUID(mUID);
}

void ClipboardTarget::UpdateToDefaultValues(bool)
{
    if (mKind == kNamedClipboard)
        UpdateClipboardReference();
}
