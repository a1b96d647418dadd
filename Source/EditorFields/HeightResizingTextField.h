// A text field whose height follows its content in both directions: it wraps its text as one
// paragraph and slides to the height the text needs whenever that differs by a quarter point or
// more. Its tag chooses when it measures: 0 on frame and text changes, 1 on frame changes only,
// 2 on text changes only, anything else never. Main thread only.
#pragma once

#include <memory>

#include "HIFramework/QVTextField.h"

namespace Platform
{
class ClockTimer;
}

class HeightResizingTextField : public QVTextField
{
    Q_OBJECT
    Q_PROPERTY(bool shouldAdjustFrameOnFrameChange READ shouldAdjustFrameOnFrameChange WRITE setShouldAdjustFrameOnFrameChange)
    Q_PROPERTY(bool shouldAdjustFrameOnTextChange READ shouldAdjustFrameOnTextChange WRITE setShouldAdjustFrameOnTextChange)
public:
    explicit HeightResizingTextField(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    ~HeightResizingTextField() override;

    // Reads the mode from the tag (as a layout file sets it) and measures once.
    Q_INVOKABLE void awakeFromNib();

    bool shouldAdjustFrameOnFrameChange() const { return mOnFrameChange; }
    void setShouldAdjustFrameOnFrameChange(bool on) { mOnFrameChange = on; }
    bool shouldAdjustFrameOnTextChange() const { return mOnTextChange; }
    void setShouldAdjustFrameOnTextChange(bool on) { mOnTextChange = on; }

    void adjustFrameSize(bool animate);
    void setStringValue(const QString& value) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool mOnFrameChange = false;
    bool mOnTextChange = false;
    bool mAdjusting = false;
    std::unique_ptr<Platform::ClockTimer> mRetry;
    bool mRetryAnimate = false;
};
