#include "Actions/Clipboard/ASetClipboardToPastClipboard.h"

#include <algorithm>
#include <cmath>

#include "MFramework/XClipboardHistory.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/Calculate.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kSetClipboardToPastClipboardTargetPrefix = QStringLiteral("Target");
const QString kPastExpressionKey = QStringLiteral("PastExpression");
const QString kPastKey = QStringLiteral("Past");
} // namespace

QV_DEFINE_ACTION_MAKER(ASetClipboardToPastClipboard)
{
    Q_UNUSED(kind);
    return std::make_unique<ASetClipboardToPastClipboard>();
}

ASetClipboardToPastClipboard::ASetClipboardToPastClipboard() = default;

std::optional<int64_t> ASetClipboardToPastClipboard::PastIndex(const QString& expression)
{
    double value = 0;
    if (!Calculate::CalculateValue(expression, value) || std::isnan(value))
        return std::nullopt;
    // Far beyond any history either way; the clamp keeps the conversion defined.
    const double rounded = std::clamp(std::round(value), -1e15, 1e15);
    return int64_t(rounded);
}

const PlistFields<ASetClipboardToPastClipboard>& ASetClipboardToPastClipboard::Fields()
{
    static const PlistFields<ASetClipboardToPastClipboard> fields{};
    return fields;
}

void ASetClipboardToPastClipboard::CopyOtherMembers(const ASetClipboardToPastClipboard& from)
{
    mTarget = from.mTarget;
    mPastExpression = from.mPastExpression;
}

void ASetClipboardToPastClipboard::SaveOtherKeys(QVariantMap& dictionary) const
{
    dictionary.insert(kPastExpressionKey, mPastExpression);
    mTarget.SaveToDictionary(dictionary, kSetClipboardToPastClipboardTargetPrefix);
}

void ASetClipboardToPastClipboard::LoadOtherKeys(const QVariantMap& dictionary)
{
    if (const auto expression = PlistString(dictionary.value(kPastExpressionKey)))
        mPastExpression = *expression;
    else if (const auto past = PlistIntegerIn(dictionary.value(kPastKey), INT32_MIN, INT32_MAX))
        mPastExpression = QString::number(*past);
    else
        mPastExpression = QStringLiteral("1");
    mTarget.InitializeFromDictionary(dictionary, kSetClipboardToPastClipboardTargetPrefix);
}

QString ASetClipboardToPastClipboard::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("aSetClipboardToPastClipboardFormat")).toUtf8().constData(),
                    mTarget.GetDisplayName(), mPastExpression);
}

void ASetClipboardToPastClipboard::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    mTarget.AddMatchStrings(searchee);
    searchee.Add(mPastExpression);
}

float ASetClipboardToPastClipboard::DoAction()
{
    const std::optional<int64_t> index = PastIndex(mPastExpression);
    if (!index)
    {
        ThisActionFailed(QVFormat("Set Clipboard to Past Clipboard failed to evaluate %@", mPastExpression));
        return 0;
    }
    if (*index < 0)
    {
        ThisActionFailed(QVFormat("Not Presient Error: Cannot Set Clipboard to Future Clipboard %d", int(std::max<int64_t>(*index, INT32_MIN))));
        return 0;
    }
    if (*index >= XClipboardHistory::Count())
    {
        ThisActionFailed(QVFormat("Cannot Set Clipboard to Past Clipboard %d", int(std::min<int64_t>(*index, INT32_MAX))));
        return 0;
    }
    const auto dataSet = XClipboardHistory::Get(int(*index));
    if (!dataSet)
        return 0;
    if (const QVResult<void> written = mTarget.WriteClipboardDataSet(dataSet); !written)
    {
        ThisActionFailed(QVFormat("Set Clipboard to Past failed to write result with error %@", written.error()));
        return 0;
    }
    return 10;
}

void ASetClipboardToPastClipboard::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mTarget.UpdateToDefaultValues(forNewAction);
}
