#include "Triggers/TRemoteTrigger.h"

#include "Defines/QVPreferences.h"
#include "Platform/QVFormat.h"
#include "Triggers/TTriggerFactory.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XPropertyList.h"

namespace
{

const QString kRemoteTriggerNameKey = QStringLiteral("Name");
const QString kSharedKey = QStringLiteral("Shared");

bool IsNamePart(QStringView part)
{
    if (part.size() < 8 || part.size() > 64)
        return false;
    for (QChar c : part)
    {
        const char16_t u = c.unicode();
        if (!((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-'))
            return false;
    }
    return true;
}

} // namespace

TRemoteTrigger::TRemoteTrigger()
    : TBaseTrigger(TTriggerFactory::GetTriggerFactory(kTriggerTypeRemote)), mName(QVUUIDString())
{
}

std::unique_ptr<TBaseTrigger> TRemoteTrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new TRemoteTrigger(*this));
}

bool TRemoteTrigger::IsNameValid(bool shared, const QString& name)
{
    if (!shared)
        return IsNamePart(name);
    const qsizetype slash = name.indexOf(QLatin1Char('/'));
    return slash >= 0 && IsNamePart(QStringView(name).left(slash)) && IsNamePart(QStringView(name).mid(slash + 1));
}

void TRemoteTrigger::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    mName = PlistString(dictionary.value(kRemoteTriggerNameKey)).value_or(QString());
    mShared = PlistBool(dictionary.value(kSharedKey)).value_or(false);
    // A bad name silently becomes a fresh one of this machine.
    if (!IsNameValid(mShared, mName))
    {
        mName = QVUUIDString();
        mShared = false;
    }
}

void TRemoteTrigger::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    dictionary.insert(kRemoteTriggerNameKey, mName);
    dictionary.insert(kSharedKey, mShared);
}

long TRemoteTrigger::CompareWithSame(const TBaseTrigger& base) const
{
    const auto& other = static_cast<const TRemoteTrigger&>(base);
    if (mShared != other.mShared)
        return mShared ? 1 : -1;
    return QVLocalizedStandardCompare(mName, other.mName);
}

QString TRemoteTrigger::GetFullName() const
{
    if (mShared)
        return mName;
    return QVFormat("%@/%@", QVPreferences::MacRemoteUUID(), mName);
}

QString TRemoteTrigger::GetTriggerTypeDescription() const
{
    return qvr::localized(QStringLiteral("tRemoteTriggerTitle"));
}

QString TRemoteTrigger::GetDescription() const
{
    return QVFormat(qvr::localized(mShared ? QStringLiteral("tRemoteTriggerShared") : QStringLiteral("tRemoteTriggerThisMac")),
                    mName);
}

QString TRemoteTrigger::GetShortDescription() const
{
    return qvr::localized(QStringLiteral("tRemoteTriggerShortDesc"));
}

QString TRemoteTrigger::GetSharedName() const
{
    return GetFullName().section(QLatin1Char('/'), 0, 0);
}

QString TRemoteTrigger::GetLocalName() const
{
    return GetFullName().section(QLatin1Char('/'), 1);
}

QString TRemoteTrigger::GetExampleURL() const
{
    return QVFormat("%@%@?TriggerValue", qvr::localized(QStringLiteral("qvRemoteTriggerURLPrefix")), GetFullName());
}

QString TRemoteTrigger::CombinedSharedAndLocalName(const QString& shared, const QString& local)
{
    QVAssertMessage(IsNameValid(false, local), "IsNameValid( false, local )");
    const QString combined = QVFormat("%@/%@", shared, local);
    QVAssertMessage(IsNameValid(true, combined), "IsNameValid( true, combined )");
    return combined;
}
