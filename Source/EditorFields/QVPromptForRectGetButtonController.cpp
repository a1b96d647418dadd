#include "EditorFields/QVPromptForRectGetButtonController.h"

#include "Defines/QVPreferences.h"
#include "Defines/SoundEffects.h"
#include "HIFramework/QVButton.h"
#include "MFramework/ScreenInfo.h"
#include "Platform/Clock.h"
#include "Prompts/QVPromptForRectController.h"
#include "XCAF/QVRRunningApplication.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kGetTitle = QStringLiteral("Get");
const QString kPickingTitle = QStringLiteral("…");
} // namespace

std::shared_ptr<QVPromptForRectGetButtonController>
QVPromptForRectGetButtonController::newPromptForRectGetButtonController(QVButton* button, bool needRect,
                                                                        bool needDelay, QObject* receiver)
{
    auto controller = std::make_shared<QVPromptForRectGetButtonController>(button, needRect, needDelay, receiver);
    if (needDelay)
        controller->nextCount();
    else
        controller->getResult();
    return controller;
}

QVPromptForRectGetButtonController::QVPromptForRectGetButtonController(QVButton* button, bool needRect,
                                                                       bool needDelay, QObject* receiver)
    : mButton(button), mReceiver(receiver), mNeedRect(needRect), mNeedDelay(needDelay)
{
    if (!button)
        QVAssertFailed("button");
    if (!receiver || !dynamic_cast<QVPromptForRectReceiver*>(receiver))
        QVAssertFailed("receiver");
    mCount = int32_t(QVPreferences::Get(QVPreferences::kMouseGetCountdownID));
}

QVPromptForRectGetButtonController::~QVPromptForRectGetButtonController() = default;

QVPromptForRectReceiver* QVPromptForRectGetButtonController::Receiver() const
{
    return dynamic_cast<QVPromptForRectReceiver*>(mReceiver.data());
}

void QVPromptForRectGetButtonController::nextCount()
{
    if (!mButton || !Receiver())
        return;
    if (mCount <= 0)
    {
        RecordingUtils::PlayTick(true, false);
        getResult();
        return;
    }
    mButton->setTitle(QString::number(mCount));
    --mCount;
    RecordingUtils::PlayTick(false, false);
    std::weak_ptr<QVPromptForRectGetButtonController> weak = weak_from_this();
    Platform::Clock::Get().After(1.0,
                                 [weak]
                                 {
                                     if (auto controller = weak.lock())
                                         controller->nextCount();
                                 });
}

void QVPromptForRectGetButtonController::getResult()
{
    QVPromptForRectReceiver* receiver = Receiver();
    if (!receiver)
        return;
    if (!mNeedRect)
    {
        if (mButton)
            mButton->setTitle(kGetTitle);
        const std::optional<QPoint> mouse = ScreenInfo::MousePosition();
        if (!mouse)
        {
            XErrorBeep("The mouse position is not available on this system");
            return;
        }
        receiver->promptForRectGetButtonControllerGotRect(this, QRectF(QPointF(*mouse), QSizeF(0, 0)));
        BringEditorToFront();
        return;
    }
    // An earlier picker ends first, so that its report (which restores a title, perhaps of
    // this very button) comes before this capture's title.
    mPromptForRect.reset();
    if (QVPromptForRectController* earlier = QVPromptForRectController::active())
        earlier->Kill();
    if (mButton)
        mButton->setTitle(kPickingTitle);
    std::weak_ptr<QVPromptForRectGetButtonController> weak = weak_from_this();
    QPointer<QVButton> button = mButton;
    QPointer<QObject> receiverObject = mReceiver;
    mPromptForRect.reset(QVPromptForRectController::newPromptForRect(
        true,
        [weak, button, receiverObject](bool good, const QRectF& rect)
        {
            if (button)
                button->setTitle(kGetTitle);
            auto controller = weak.lock();
            auto* target = dynamic_cast<QVPromptForRectReceiver*>(receiverObject.data());
            if (!good || !controller || !target)
                return;
            target->promptForRectGetButtonControllerGotRect(controller.get(), rect);
            controller->BringEditorToFront();
        }));
    if (!mPromptForRect)
    {
        if (mButton)
            mButton->setTitle(kGetTitle);
        XErrorBeep("The screen rectangle picker is not available on this system");
    }
}

void QVPromptForRectGetButtonController::BringEditorToFront() const
{
    QVRRunningApplication::ThisApplication().activateOneWindow();
}
