#include "EditorFields/Recording/HIDView.h"

#include "HIFramework/QVControlExtensions.h"
#include "Platform/Clock.h"
#include "Triggers/THIDTrigger.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
const QString kGotHIDTriggers = QStringLiteral("QV_GotHIDTriggers");
const QString kGotHIDTriggerFailure = QStringLiteral("QV_GotHIDTriggerFailure");
} // namespace

HIDView::HIDView(const QRectF& frame, QWidget* parent) : KeySelectionView(frame, parent) {}

HIDView::~HIDView()
{
    StopBeforeDestruction();
    XNotificationCenter::RemoveEveryCocoaObserver(this);
    setWatching(false);
}

void HIDView::setWatching(bool watching)
{
    if (watching == mWatching)
        return;
    mWatching = watching;
    if (watching)
    {
        XNotificationCenter::AddCocoaObserver(
            this, [this](const XNotification&) { gotHIDTriggerFailure(); }, kGotHIDTriggerFailure);
        XNotificationCenter::AddCocoaObserver(
            this, [this](const XNotification& n) { gotHIDTriggers(n.userInfo.value_or(QVariantMap())); },
            kGotHIDTriggers);
        XNotificationCenter::PostNotification(QStringLiteral("QV_WatchForHIDTriggers"));
        GiveUpFocusSoonWithoutEngine();
    }
    else
    {
        XNotificationCenter::RemoveCocoaObserver(this, kGotHIDTriggerFailure);
        XNotificationCenter::RemoveCocoaObserver(this, kGotHIDTriggers);
        XNotificationCenter::PostNotification(QStringLiteral("QV_StopWatchingForHIDTriggers"));
    }
}

void HIDView::noteKeyAndFirstResponder(bool keyAndFirst)
{
    setWatching(keyAndFirst);
}

void HIDView::gotHIDTriggers(const QVariantMap& element)
{
    mElement = element;
    mElementName = THIDTrigger::HIDTriggerElementNameFromDictionary(element).value_or(QString());
    resignFirstResponderIfFirst();
    repaint();
    qvr::sendTargetAction(this);
}

void HIDView::gotHIDTriggerFailure()
{
    mTryAgainTime = Platform::Clock::Get().AbsoluteTime();
    update();
}

void HIDView::clearPressed()
{
    mElement.reset();
    mElementName.clear();
    resignFirstResponderIfFirst();
    repaint();
    qvr::sendTargetAction(this);
}

void HIDView::setElementName(const QString& name)
{
    mTryAgainTime = 0;
    mElement.reset();
    if (name.isSharedWith(mElementName))
        return;
    mElementName = name;
    update();
}

KeySelectionView::DrawString HIDView::getDrawString() const
{
    if (mTryAgainTime != 0 && Platform::Clock::Get().AbsoluteTime() - mTryAgainTime < kTryAgainTime)
        return {qvr::localized(QStringLiteral("TryAgainHIDKey")), true, false};
    if (mElementName.isEmpty())
        return {qvr::localized(isFirstResponder() ? QStringLiteral("TypeHIDKey") : QStringLiteral("ClickHIDKey")), true,
                false};
    return {mElementName, false, false};
}
