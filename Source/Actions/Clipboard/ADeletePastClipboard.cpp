#include "Actions/Clipboard/ADeletePastClipboard.h"

#include "Actions/Clipboard/ASetClipboardToPastClipboard.h"
#include "MFramework/XClipboardHistory.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kPastExpressionKey = QStringLiteral("PastExpression");
const QString kPastKey = QStringLiteral("Past");
} // namespace

QV_DEFINE_ACTION_MAKER(ADeletePastClipboard)
{
    Q_UNUSED(kind);
    return std::make_unique<ADeletePastClipboard>();
}

ADeletePastClipboard::ADeletePastClipboard() = default;

const PlistFields<ADeletePastClipboard>& ADeletePastClipboard::Fields()
{
    static const PlistFields<ADeletePastClipboard> fields{};
    return fields;
}

void ADeletePastClipboard::SaveOtherKeys(QVariantMap& dictionary) const
{
    dictionary.insert(kPastExpressionKey, mPastExpression);
}

void ADeletePastClipboard::LoadOtherKeys(const QVariantMap& dictionary)
{
    if (const auto expression = PlistString(dictionary.value(kPastExpressionKey)))
        mPastExpression = *expression;
    else if (const auto past = PlistIntegerIn(dictionary.value(kPastKey), INT32_MIN, INT32_MAX))
        mPastExpression = QString::number(*past);
    else
    {
        QVAssertText(false, "mPastClipboard");
        mPastExpression = QStringLiteral("1");
    }
}

QString ADeletePastClipboard::InternalGetActionDescriptionString() const
{
    if (mPastExpression == QLatin1String("0"))
        return qvr::localized(QStringLiteral("aDeletePastClipboard0"));
    return QVFormat(qvr::localized(QStringLiteral("aDeletePastClipboardFormat")).toUtf8().constData(),
                    mPastExpression);
}

float ADeletePastClipboard::DoAction()
{
    const std::optional<int64_t> index = ASetClipboardToPastClipboard::PastIndex(mPastExpression);
    if (!index)
    {
        ThisActionFailed(QVFormat("Delete Past Clipboard %@ failed", mPastExpression));
        return 0;
    }
    const int count = XClipboardHistory::Count();
    if (count > 1 && *index >= 0 && *index < count)
        XClipboardHistory::Delete(int(*index));
    else
        ThisActionFailed(QVFormat("Delete Past Clipboard %ld index out of range", long(*index)));
    return 0;
}
