#include "Actions/InterfaceControl/AScrollWheelEvent.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "MFramework/ApplicationTarget.h"
#include "MFramework/UCGRemoteControl.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/Calculate.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
constexpr const char* kScrollWheelDirectionNames[] = {"Up", "Down", "Left", "Right", "Horizontal", "Vertical"};
constexpr PlistEnum<ScrollWheelDirection> kScrollWheelDirections{kScrollWheelDirectionNames,
                                                                 ScrollWheelDirection::Up};
const QString kDirectionKey = QStringLiteral("ScrollDirection");
const QString kLegacyAmountKey = QStringLiteral("ScrollAmount");
constexpr int64_t kLegacyClick = 60;
} // namespace

QV_DEFINE_ACTION_MAKER(AScrollWheelEvent)
{
    Q_UNUSED(kind);
    return std::make_unique<AScrollWheelEvent>();
}

AScrollWheelEvent::~AScrollWheelEvent()
{
    mToken.AbandonToken();
}

const PlistFields<AScrollWheelEvent>& AScrollWheelEvent::Fields()
{
    static const PlistFields<AScrollWheelEvent> fields{
        PlistKey<&AScrollWheelEvent::mAmount>(QStringLiteral("ScrollAmountExpression"), QStringLiteral("60"),
                                              PlistWrite::Always),
        PlistKey<&AScrollWheelEvent::mDirection>(kDirectionKey, kScrollWheelDirections, PlistWrite::Always),
    };
    return fields;
}

void AScrollWheelEvent::LoadOtherKeys(const QVariantMap& dictionary)
{
    if (mDirection != ScrollWheelDirection::Horizontal && mDirection != ScrollWheelDirection::Vertical)
        return;
    // Older files kept the direction in the sign of a count of wheel clicks.
    int64_t amount = kLegacyClick;
    mAmount = QStringLiteral("60");
    if (const std::optional<qint64> clicks = PlistIntegerIn(dictionary.value(kLegacyAmountKey), INT32_MIN, INT32_MAX))
    {
        amount = *clicks * kLegacyClick;
        mAmount = QString::number(std::abs(amount));
    }
    if (mDirection == ScrollWheelDirection::Vertical)
        mDirection = amount < 0 ? ScrollWheelDirection::Down : ScrollWheelDirection::Up;
    else
        mDirection = amount < 0 ? ScrollWheelDirection::Right : ScrollWheelDirection::Left;
}

void AScrollWheelEvent::CopyOtherMembers(const AScrollWheelEvent& from)
{
    QVAssertText(from.mToken.IsFinished(), "other.mToken == ThreadFinished::kNull");
}

QString AScrollWheelEvent::InternalGetActionDescriptionString() const
{
    const char* name = kScrollWheelDirections.Name(mDirection);
    return QVFormat(qvr::localized(QStringLiteral("aScrollWheel_ActionDescFormat") + QLatin1String(name ? name : "Up")),
                    mAmount);
}

void AScrollWheelEvent::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mAmount);
}

std::unique_ptr<HBaseAction> AScrollWheelEvent::Merge(const HBaseAction& next) const
{
    const auto* scroll = dynamic_cast<const AScrollWheelEvent*>(&next);
    int64_t amount = 0;
    int64_t nextAmount = 0;
    if (!scroll || !Calculate::SimpleIntegerValue(mAmount, amount) ||
        !Calculate::SimpleIntegerValue(scroll->mAmount, nextAmount))
        return nullptr;
    auto merged = std::unique_ptr<AScrollWheelEvent>(static_cast<AScrollWheelEvent*>(Clone().release()));
    if (amount == 0)
    {
        merged->mAmount = scroll->mAmount;
        merged->mDirection = scroll->mDirection;
        return merged;
    }
    if (nextAmount == 0)
        return merged;
    if (scroll->mDirection != mDirection || (amount < 0) != (nextAmount < 0))
        return nullptr;
    int64_t sum = 0;
    if (__builtin_add_overflow(amount, nextAmount, &sum))
        return nullptr;
    merged->mAmount = QString::number(sum);
    return merged;
}

float AScrollWheelEvent::DoAction()
{
    double value = 0;
    if (!Calculate::CalculateValue(mAmount, value) || !std::isfinite(value))
    {
        ThisActionFailed(QVFormat("Scroll Wheel failed to evaluate %@", mAmount));
        return 0;
    }
    // The service posts at most 1000 in all, so clamping only keeps the conversion defined.
    const int amount = int(std::clamp(std::round(value), double(-INT_MAX), double(INT_MAX)));
    const bool vertical = mDirection == ScrollWheelDirection::Up || mDirection == ScrollWheelDirection::Down;
    const bool negated = mDirection == ScrollWheelDirection::Down || mDirection == ScrollWheelDirection::Right;
    mToken.AbandonToken();
    mToken = ThreadFinishedActionToken();
    const unsigned long long token = mToken.Start();
    UCGRemoteControl::PostScrollWheel(ApplicationTarget(), vertical, negated ? -amount : amount, token);
    return 1.0f;
}
