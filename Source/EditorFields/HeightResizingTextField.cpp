#include "EditorFields/HeightResizingTextField.h"

#include <cmath>

#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/RyViewAnimation.h"
#include "Platform/Clock.h"

HeightResizingTextField::HeightResizingTextField(const QRectF& frame, QWidget* parent) : QVTextField(frame, parent)
{
    setWrapsAsParagraph(true);
    connect(this, &QVTextField::textEdited, this, [this] {
        if (mOnTextChange)
            adjustFrameSize(false);
    });
}

HeightResizingTextField::~HeightResizingTextField() = default;

void HeightResizingTextField::awakeFromNib()
{
    switch (tag())
    {
    case 0:
        mOnFrameChange = mOnTextChange = true;
        break;
    case 1:
        mOnFrameChange = true;
        mOnTextChange = false;
        break;
    case 2:
        mOnFrameChange = false;
        mOnTextChange = true;
        break;
    default:
        mOnFrameChange = mOnTextChange = false;
        break;
    }
    if (mOnFrameChange)
        adjustFrameSize(false);
}

void HeightResizingTextField::setStringValue(const QString& value)
{
    QVTextField::setStringValue(value);
    if (mOnTextChange)
        adjustFrameSize(false);
}

void HeightResizingTextField::adjustFrameSize(bool animate)
{
    if (RyViewAnimation::animationInProgress())
    {
        mRetryAnimate = animate;
        if (!mRetry)
            mRetry = Platform::Clock::Get().CreateMainTimer([this] { adjustFrameSize(mRetryAnimate); });
        mRetry->Arm(0.00001, -1);
        return;
    }
    if (mAdjusting)
        return;
    const double needed = qvr::minSizeForContent(this).height();
    if (std::abs(needed - frame().height()) < 0.25)
        return;
    mAdjusting = true;
    RyViewAnimation::Animations animations;
    RyViewAnimation::addAnimationsForSlidingToHeight(int(needed), this, animations);
    RyViewAnimation::processQVAnimations(animations, animate);
    mAdjusting = false;
}

void HeightResizingTextField::resizeEvent(QResizeEvent* event)
{
    QVTextField::resizeEvent(event);
    if (mOnFrameChange)
        adjustFrameSize(false);
}
