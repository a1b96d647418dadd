#include "EditorFields/Recording/GestureView.h"

#include "Defines/QVPreferences.h"
#include "MFramework/GestureMonitor.h"
#include "Utility/Scheduling/PerformCoalesced.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kGestureMonitor = QStringLiteral("QV_GestureMonitor");
const QString kGestureAbandon = QStringLiteral("QV_GestureAbandonMonitoring");
const QString kGestureFinishKey = QStringLiteral("finish");
const QString kGestureStopBeingFirstResponderKey = QStringLiteral("stopBeingFirstResponder");
} // namespace

GestureView::GestureView(const QRectF& frame, QWidget* parent) : KeySelectionView(frame, parent) {}

GestureView::~GestureView()
{
    StopBeforeDestruction();
    XNotificationCenter::RemoveEveryCocoaObserver(this);
    setWatching(false);
    CancelDelayed();
}

void GestureView::CancelDelayed()
{
    PerformCoalesced::Cancel(CoalesceTarget(), kGestureFinishKey);
    PerformCoalesced::Cancel(CoalesceTarget(), kGestureStopBeingFirstResponderKey);
}

void GestureView::setWatching(bool watching)
{
    if (watching != mWatching)
    {
        mWatching = watching;
        if (watching)
        {
            XNotificationCenter::AddCocoaObserver(
                this,
                [this](const XNotification& notification) {
                    const QVariantMap info = notification.userInfo.value_or(QVariantMap());
                    gotGesture(PlistString(info.value(QStringLiteral("Sequence"))).value_or(QString()),
                               uint32_t(PlistInteger(info.value(QStringLiteral("Modifiers"))).value_or(0)),
                               int32_t(PlistInteger(info.value(QStringLiteral("Button"))).value_or(0)));
                },
                kGestureMonitor);
            XNotificationCenter::AddCocoaObserver(
                this, [this](const XNotification&) { abandonMonitoring(); }, kGestureAbandon);
            GestureMonitor::StartMonitoring();
            GiveUpFocusSoonWithoutEngine();
        }
        else
        {
            XNotificationCenter::RemoveCocoaObserver(this, kGestureMonitor);
            XNotificationCenter::RemoveCocoaObserver(this, kGestureAbandon);
            GestureMonitor::StopMonitoring();
        }
    }
    if (!watching)
    {
        mFinishState = kIdle;
        CancelDelayed();
    }
}

void GestureView::noteKeyAndFirstResponder(bool keyAndFirst)
{
    setWatching(keyAndFirst);
}

void GestureView::gotGesture(const QString& sequence, uint32_t modifiers, int32_t button)
{
    mFinishState = kGotGesture;
    CancelDelayed();
    if (mDelegate)
        mDelegate->gestureViewGotGesture(this, sequence, modifiers, button);
}

void GestureView::setGesture(const QString& gesture, bool useless)
{
    mGesture = gesture;
    mUseless = useless;
    if (!useless && mFinishState == kGotGesture)
    {
        mFinishState = kFinishing;
        const double delay = QVPreferences::Get(QVPreferences::kGestureFinishTimeID);
        PerformCoalesced::Perform<KeySelectionView>(CoalesceTarget(), kGestureFinishKey, delay,
                                                    [](const std::shared_ptr<KeySelectionView>& view) {
                                                        static_cast<GestureView*>(view.get())->finish();
                                                    });
    }
    else
    {
        mFinishState = kIdle;
        CancelDelayed();
    }
    update();
}

void GestureView::finish()
{
    if (mFinishState == kFinishing)
        resignFirstResponderIfFirst();
}

void GestureView::abandonMonitoring()
{
    mFinishState = kIdle;
    CancelDelayed();
    resignFirstResponderIfFirst();
    GestureMonitor::StopMonitoring();
}

void GestureView::clearPressed()
{
    mFinishState = kIdle;
    CancelDelayed();
    mGesture.clear();
    if (mDelegate)
        mDelegate->gestureViewGotGesture(this, std::nullopt, 0, 0);
    update();
}

void GestureView::keyDown(const QVKeyEvent&)
{
    resignFirstResponderIfFirst();
}

KeySelectionView::DrawString GestureView::getDrawString() const
{
    if (!mGesture.isEmpty())
        return {mGesture, false, mUseless};
    return {qvr::localized(isFirstResponder() ? QStringLiteral("TypeGestureKey") : QStringLiteral("ClickGestureKey")),
            true, false};
}
