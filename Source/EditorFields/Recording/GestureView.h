// The recording field of a mouse gesture. The engine watches the pointer: while the field is
// first responder in the key window it asks the engine to report gestures, shows each report to
// its delegate, and ends the recording when no further stroke comes within the finish time
// (the editor preference GestureFinishTime), on any key, on clearing, when the engine abandons
// the gesture, or on losing the focus. Without a running engine it gives the focus up at once.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QPointer>

#include "EditorFields/Recording/KeySelectionView.h"

class GestureView;

class GestureViewDelegate
{
public:
    virtual ~GestureViewDelegate() = default;
    // The gesture (none when cleared), the Carbon modifiers held and the mouse button.
    virtual void gestureViewGotGesture(GestureView* view, const std::optional<QString>& gesture, uint32_t modifiers,
                                       int32_t button) = 0;
};

class GestureView : public KeySelectionView
{
    Q_OBJECT
public:
    enum FinishState : int32_t
    {
        kIdle = 0,
        kGotGesture = 1, // the owner has not shown it yet
        kFinishing = 2,  // the finish timer runs
    };

    explicit GestureView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    ~GestureView() override;

    GestureViewDelegate* delegate() const { return mDelegate; }
    void setDelegate(GestureViewDelegate* delegate) { mDelegate = delegate; }
    // The owner shows the model's gesture (unusable ones in the disabled colour).
    void setGesture(const QString& gesture, bool useless);
    const QString& gesture() const { return mGesture; }
    bool isWatching() const { return mWatching; }
    FinishState finishState() const { return FinishState(mFinishState); }

    void setWatching(bool watching);
    void gotGesture(const QString& sequence, uint32_t modifiers, int32_t button);
    void abandonMonitoring();
    void finish();

    DrawString getDrawString() const override;
    void noteKeyAndFirstResponder(bool keyAndFirst) override;
    void clearPressed() override;
    void keyDown(const QVKeyEvent& event) override;

private:
    void CancelDelayed();

    bool mWatching = false;
    QString mGesture;
    bool mUseless = false;
    int32_t mFinishState = kIdle;
    GestureViewDelegate* mDelegate = nullptr;
};
