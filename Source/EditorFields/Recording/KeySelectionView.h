// The common base of the recording fields (hot key, gesture, device key): a small rounded field
// that shows the user's prompt or the recorded value, in one of three colour sets by focus, with
// a clear button while it has the focus of the key window. It records nothing itself: at every
// draw it tells its subclass whether it is first responder in the key window, which is exactly
// when the subclass records, and it tells it false as it resigns or goes. Accessibility sees a
// button ("Key Button") named by the text shown, renamed as that text changes. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QImage>
#include <QMetaObject>

#include "HIFramework/QVControl.h"
#include "Utility/Colors/QVColor.h"

class KeySelectionView : public QVControl
{
    Q_OBJECT
public:
    // What a field shows: prompts are italic; disabled text takes the disabled colour.
    struct DrawString
    {
        QString text;
        bool italic = false;
        bool disabled = false;
    };
    // Fill, stroke, enabled text, disabled text.
    struct KSVColors
    {
        QVColor fill;
        QVColor stroke;
        QVColor enabled;
        QVColor disabled;
    };
    enum class ColorSet
    {
        Normal,   // not first responder
        FirstKey, // first responder in the key window
        First,    // first responder in a window that is not key
    };

    explicit KeySelectionView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    ~KeySelectionView() override;

    static const KSVColors& normalColors();
    static const KSVColors& firstKeyColors();
    static const KSVColors& firstColors();

    bool hasClearButton() const { return mHasClearButton; }
    void setHasClearButton(bool hasClearButton);
    // Whether the last draw showed the clear button.
    bool clearButtonShown() const { return mClearButtonShown; }
    ColorSet lastColorSet() const { return mLastColorSet; }

    // The clear button's rectangle in the view's own (bottom-up) coordinates.
    QRectF closeFrame() const;
    // A point of the view's own coordinates inside the shown clear button.
    bool pointInCloseButton(const QPointF& point) const;

    bool isFirstResponder() const;
    // First responder and its window is the key window.
    bool isKeyAndFirstResponder() const;
    // Resigns first responder when it is; the window then holds it.
    void resignFirstResponderIfFirst();

    QString accessibilityLabel() const { return getDrawString().text; }
    static QString accessibilityRoleDescription() { return QStringLiteral("Key Button"); }
    // Makes the field first responder of its window.
    bool accessibilityPerformPress();

    // Whether the engine runs, for the fields whose recording it does (gestures, device keys):
    // by default the editor's application delegate answers; none (no delegate): false.
    static bool EngineIsRunning();
    static void SetEngineIsRunningHook(std::function<bool()> hook);

    // ---- QVResponder ----
    bool acceptsFirstResponder() const override { return true; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void mouseDown(const QVMouseEvent& event) override;
    void mouseDragged(const QVMouseEvent& event) override;
    void mouseUp(const QVMouseEvent& event) override;

    // ---- Subclass hooks ----
    virtual DrawString getDrawString() const;
    // True exactly while first responder in the key window; false on resigning and going.
    virtual void noteKeyAndFirstResponder(bool keyAndFirst);
    virtual void clearPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    // Subclasses call this first in their destructors: the hook must reach them while they
    // still exist.
    void StopBeforeDestruction();
    // What delayed work of the field is coalesced under: it lives exactly as long as the field.
    const std::shared_ptr<KeySelectionView>& CoalesceTarget() const { return mSelf; }
    // The fields the engine records for: without a running engine the focus goes again soon
    // after it came, so the field does not wait for reports that cannot come.
    void GiveUpFocusSoonWithoutEngine();
    static constexpr double kNoEngineResignDelay = 0.05;

private:
    void ObserveWindowKeyChanges(bool observe);
    void WindowKeyChanged();
    void Track(const QVMouseEvent& event);
    QPointF PointOf(const QVMouseEvent& event) const;

    bool mHasClearButton = false;
    bool mClearButtonShown = false;
    bool mTrackClearButton = false;
    bool mInClearButton = false;
    bool mStopped = false;
    ColorSet mLastColorSet = ColorSet::Normal;
    QImage mClearButtonImage;
    QImage mClearButtonDownImage;
    std::optional<QString> mPreviousTitle;
    QMetaObject::Connection mBecameKey;
    QMetaObject::Connection mResignedKey;
    std::shared_ptr<KeySelectionView> mSelf;
};
