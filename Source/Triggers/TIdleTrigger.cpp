#include "Triggers/TIdleTrigger.h"

#include <cmath>

#include "Platform/QVFormat.h"
#include "Triggers/TTriggerFactory.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{

const QString kIdleKey = QStringLiteral("Idle");
const QString kAndAfterKey = QStringLiteral("AndAfter");

// Any number, read as a signed 64-bit value (a real loses its fraction), within 0 to 2^32 - 1.
std::optional<uint32_t> IdleMinutes(const QVariant& stored)
{
    qint64 value = 0;
    if (const std::optional<qint64> integer = PlistInteger(stored))
        value = *integer;
    else if (PlistIsReal(stored))
    {
        const double real = *PlistReal(stored);
        if (!std::isfinite(real) || real <= -1.0 || real >= 4294967296.0)
            return std::nullopt;
        value = qint64(real);
    }
    else
        return std::nullopt;
    if (value < 0 || value > qint64(UINT32_MAX))
        return std::nullopt;
    return uint32_t(value);
}

} // namespace

TIdleTrigger::TIdleTrigger() : TBaseTrigger(TTriggerFactory::GetTriggerFactory(kTriggerTypeIdle)) {}

std::unique_ptr<TBaseTrigger> TIdleTrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new TIdleTrigger(*this));
}

void TIdleTrigger::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    dictionary.insert(kIdleKey, qint64(mIdle));
    if (mAndAfter)
        dictionary.insert(kAndAfterKey, true);
}

void TIdleTrigger::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    const std::optional<uint32_t> idle = IdleMinutes(dictionary.value(kIdleKey));
    if (!idle)
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"Idle\"), mIdle )"));
    mIdle = *idle;
    mAndAfter = PlistBool(dictionary.value(kAndAfterKey)).value_or(false);
}

long TIdleTrigger::CompareWithSame(const TBaseTrigger& other) const
{
    const auto* that = dynamic_cast<const TIdleTrigger*>(&other);
    if (!that)
    {
        QVAssertFailed("pTrigger");
        return 0;
    }
    if (mIdle != that->mIdle)
        return mIdle < that->mIdle ? -1 : 1;
    if (mAndAfter != that->mAndAfter)
        return mAndAfter ? 1 : -1;
    return 0;
}

QString TIdleTrigger::GetTriggerTypeDescription() const
{
    return qvr::localized(QStringLiteral("tIdleTriggerTitle"));
}

QString TIdleTrigger::GetDescription() const
{
    const QString key = QStringLiteral("tIdleTriggerDesc%1Format").arg(mAndAfter ? 1 : 0);
    return QVFormat(qvr::localized(key), (long long)mIdle);
}

QString TIdleTrigger::GetShortDescription() const
{
    return qvr::localized(QStringLiteral("tIdleTriggerShortDesc"));
}

bool TIdleTrigger::CheckFire(uint32_t previousIdle, uint32_t thisIdle) const
{
    return thisIdle >= mIdle && (mAndAfter || previousIdle < mIdle);
}
