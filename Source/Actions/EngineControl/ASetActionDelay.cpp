#include "Actions/EngineControl/ASetActionDelay.h"

#include "Actions/Executor/HExecuteActionListManager.h"
#include "Platform/Platform.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Tokens/Calculate.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kPreferenceKey = QStringLiteral("Preference");
const QString kValueKey = QStringLiteral("Value");
const QString kResetKey = QStringLiteral("Reset");
const QString kPermanentKey = QStringLiteral("Permanent");
} // namespace

QV_DEFINE_ACTION_MAKER(ASetActionDelay)
{
    Q_UNUSED(kind);
    return std::make_unique<ASetActionDelay>();
}

const PlistFields<ASetActionDelay>& ASetActionDelay::Fields()
{
    static const PlistFields<ASetActionDelay> fields{
        PlistKey<&ASetActionDelay::mDelay>(kPreferenceKey, kHDelayPreferences, PlistWrite::Always),
        PlistKey<&ASetActionDelay::mValue>(kValueKey, QStringLiteral("0.02"), PlistWrite::Always),
        PlistKey<&ASetActionDelay::mReset>(kResetKey, false, PlistWrite::Always),
        PlistKey<&ASetActionDelay::mPermanent>(kPermanentKey, false, PlistWrite::Always),
    };
    return fields;
}

void ASetActionDelay::LoadOtherKeys(const QVariantMap& dictionary)
{
    if (!kHDelayPreferences.Find(dictionary.value(kPreferenceKey)))
        QVThrow(QStringLiteral("good"));
}

QString ASetActionDelay::InternalGetActionDescriptionString() const
{
    const QString key = QVFormat("aSetActionDelay%d%d_DescriptionFormat", mPermanent ? 1 : 0, mReset ? 1 : 0);
    return QVFormat(qvr::localized(key).toUtf8().constData(), HDelayPreference::Name(mDelay), mValue);
}

std::optional<QString> ASetActionDelay::GetTransformationResult(float* estimate, QString* failure) const
{
    if (estimate)
        *estimate = 0;
    std::optional<QString> result = Calculate::Calculate(mValue, static_cast<CalculateError*>(nullptr));
    if (!result && failure && !Platform::IsEditorBuild())
        *failure = QVFormat("Set Action Delay failed to evaluate %@", mValue);
    return result;
}

float ASetActionDelay::DoAction()
{
    const QUuid group = HExecuteActionListManager::GetThisExecutionGroup();
    if (mReset)
    {
        HDelayPreference::Reset(mDelay, group, mPermanent);
        return 0;
    }
    QString failure;
    const std::optional<QString> result = GetTransformationResult(nullptr, &failure);
    double seconds = 0;
    if (!result || !Calculate::CalculateValue(*result, seconds))
    {
        RecordFailure(failure.isEmpty() ? QVFormat("Set Action Delay failed to evaluate %@", mValue)
                                        : failure);
        return 0;
    }
    HDelayPreference::Set(mDelay, group, mPermanent, seconds);
    return 0;
}
