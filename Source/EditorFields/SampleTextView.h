// The preview of the apply-style action's editor: "Sample Text" in the style the action applies,
// on white with a black outline, as high as the styled sample needs (at least 20 points).
// Main thread only.
#pragma once

#include <memory>
#include <optional>

#include "HIFramework/QVView.h"
#include "Utility/Text/QVStyledText.h"

class AApplyStyle;

namespace Platform
{
class ClockTimer;
}

class SampleTextView : public QVView
{
    Q_OBJECT
public:
    explicit SampleTextView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    ~SampleTextView() override;

    bool isFlipped() const override { return true; }

    // The sample; plain "Sample Text" until the first update.
    QVStyledText attributedString() const;
    void updateDisplayForAction(const AApplyStyle& action);
    // Shows a sample styled already (the action's editor styles it itself).
    void setAttributedString(const QVStyledText& sample);
    void adjustFrameSize();
    // The height the sample needs at an unbounded width, plus the margins, at least 20.
    double NeededHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QVStyledText> mString;
    std::unique_ptr<Platform::ClockTimer> mRetry;
};
