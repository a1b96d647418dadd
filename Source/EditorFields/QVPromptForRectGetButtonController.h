// The "Get" button beside coordinate fields: either a countdown on the button itself, after
// which the mouse position is read (the user moves the mouse meanwhile), or the rectangle
// picker. The result goes to the receiver, which fills its fields; the model is never written
// here. Nothing is held strongly but the picker while it runs: a closed pane (its button or
// receiver gone) or a dropped controller ends the countdown without a result. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include <QObject>
#include <QPointer>
#include <QRectF>

class QVButton;
class QVPromptForRectController;
class QVPromptForRectGetButtonController;

class QVPromptForRectReceiver
{
public:
    virtual ~QVPromptForRectReceiver() = default;
    // x, y, width, height in top-down screen points; a point has a size of 0 by 0.
    virtual void promptForRectGetButtonControllerGotRect(QVPromptForRectGetButtonController* controller,
                                                         const QRectF& rect) = 0;
};

class QVPromptForRectGetButtonController : public std::enable_shared_from_this<QVPromptForRectGetButtonController>
{
public:
    // Starts at once: the countdown with `needDelay`, else the capture. `receiver` is a QObject
    // that implements QVPromptForRectReceiver. The caller keeps the controller while the
    // capture may run.
    static std::shared_ptr<QVPromptForRectGetButtonController>
    newPromptForRectGetButtonController(QVButton* button, bool needRect, bool needDelay, QObject* receiver);

    QVPromptForRectGetButtonController(QVButton* button, bool needRect, bool needDelay, QObject* receiver);
    ~QVPromptForRectGetButtonController();

    void nextCount();
    void getResult();

    int32_t count() const { return mCount; }
    QVPromptForRectController* picker() const { return mPromptForRect.get(); }

private:
    QVPromptForRectReceiver* Receiver() const;
    void BringEditorToFront() const;

    int32_t mCount = 0;
    QPointer<QVButton> mButton;
    QPointer<QObject> mReceiver;
    bool mNeedRect = false;
    bool mNeedDelay = false;
    std::unique_ptr<QVPromptForRectController> mPromptForRect;
};
