// The recording field of one device element (a key of a keypad, a Stream Deck button). The
// engine watches the devices: while the field is first responder in the key window it asks the
// engine for the next element pressed; one element ends the recording and sends the action,
// while a press of several (or none) shows "try again" for 3 s and keeps watching. Without a
// running engine it gives the focus up at once. Keys neither record nor end the recording.
// Main thread only.
#pragma once

#include <memory>
#include <optional>

#include <QVariantMap>

#include "EditorFields/Recording/KeySelectionView.h"

class HIDView : public KeySelectionView
{
    Q_OBJECT
public:
    explicit HIDView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    ~HIDView() override;

    // The owner shows the model's element name; the element recorded before is forgotten.
    void setElementName(const QString& name);
    const QString& elementName() const { return mElementName; }
    // The element recorded since the field last got the focus or was set.
    const std::optional<QVariantMap>& element() const { return mElement; }
    bool goodElement() const { return mElement.has_value(); }
    bool isWatching() const { return mWatching; }

    void setWatching(bool watching);
    void gotHIDTriggers(const QVariantMap& element);
    void gotHIDTriggerFailure();

    static constexpr double kTryAgainTime = 3.0;

    DrawString getDrawString() const override;
    void noteKeyAndFirstResponder(bool keyAndFirst) override;
    void clearPressed() override;
    void keyDown(const QVKeyEvent&) override {}

private:
    bool mWatching = false;
    QString mElementName;
    std::optional<QVariantMap> mElement;
    double mTryAgainTime = 0;
};
