#include "HIFramework/QVSegmentedControl.h"

#include <algorithm>
#include <utility>

#include <QToolButton>

#include "HIFramework/QVMenu.h"
#include "Platform/Clock.h"

QVSegmentedControl::QVSegmentedControl(const QRectF& frame, QWidget* parent) : QVControl(frame, parent)
{
    setSegmentCount(1);
}

QVSegmentedControl::~QVSegmentedControl() = default;

void QVSegmentedControl::setSegmentCount(int count)
{
    count = std::max(0, count);
    while (int(mSegments.size()) > count)
    {
        delete mSegments.back().button;
        mSegments.pop_back();
    }
    while (int(mSegments.size()) < count)
    {
        const int segment = int(mSegments.size());
        auto* button = new QToolButton(this);
        button->setAutoRaise(false);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->show();
        connect(button, &QToolButton::pressed, this, [this, segment] { Pressed(segment); });
        connect(button, &QToolButton::clicked, this, [this, segment] { Clicked(segment); });
        mSegments.push_back({button, nullptr});
    }
    if (mSelected >= count)
        mSelected = -1;
    LayOut();
}

void QVSegmentedControl::setSelectedSegment(int segment)
{
    mSelected = segment >= 0 && segment < segmentCount() ? segment : -1;
}

QToolButton* QVSegmentedControl::buttonForSegment(int segment) const
{
    return segment >= 0 && segment < segmentCount() ? mSegments[size_t(segment)].button : nullptr;
}

QIcon QVSegmentedControl::imageForSegment(int segment) const
{
    const QToolButton* button = buttonForSegment(segment);
    return button ? button->icon() : QIcon();
}

void QVSegmentedControl::setImage(const QIcon& image, int segment)
{
    if (QToolButton* button = buttonForSegment(segment))
    {
        button->setIcon(image);
        button->setToolButtonStyle(button->text().isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    }
}

QString QVSegmentedControl::labelForSegment(int segment) const
{
    const QToolButton* button = buttonForSegment(segment);
    return button ? button->text() : QString();
}

void QVSegmentedControl::setLabel(const QString& label, int segment)
{
    if (QToolButton* button = buttonForSegment(segment))
    {
        button->setText(label);
        button->setToolButtonStyle(button->icon().isNull() ? Qt::ToolButtonTextOnly
                                   : label.isEmpty()       ? Qt::ToolButtonIconOnly
                                                           : Qt::ToolButtonTextBesideIcon);
    }
}

QString QVSegmentedControl::accessibilityDescriptionForSegment(int segment) const
{
    const QToolButton* button = buttonForSegment(segment);
    return button ? button->accessibleName() : QString();
}

void QVSegmentedControl::setAccessibilityDescription(const QString& text, int segment)
{
    if (QToolButton* button = buttonForSegment(segment))
        button->setAccessibleName(text);
}

QVMenu* QVSegmentedControl::menuForSegment(int segment) const
{
    return segment >= 0 && segment < segmentCount() ? mSegments[size_t(segment)].menu.data() : nullptr;
}

void QVSegmentedControl::setMenu(QVMenu* menu, int segment)
{
    if (segment >= 0 && segment < segmentCount())
        mSegments[size_t(segment)].menu = menu;
}

void QVSegmentedControl::setSendsActionOnMouseDown(bool onDown)
{
    mOnMouseDown = onDown;
}

void QVSegmentedControl::PopUpMenu(int segment)
{
    QVMenu* menu = menuForSegment(segment);
    QToolButton* button = buttonForSegment(segment);
    if (!menu || !button)
        return;
    // Popped up, never run in a loop of its own: the choice arrives through the menu's items.
    // The button let go of here sends no click when the mouse comes up.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    button->setDown(false);
}

void QVSegmentedControl::Pressed(int segment)
{
    if (menuForSegment(segment))
    {
        if (!mMenuOnHold)
        {
            PopUpMenu(segment);
            return;
        }
        if (!mHoldTimer)
            mHoldTimer = Platform::Clock::Get().CreateMainTimer([this] {
                const int held = std::exchange(mHeld, -1);
                if (QToolButton* button = buttonForSegment(held); button && button->isDown())
                    PopUpMenu(held);
            });
        mHeld = segment;
        mHoldTimer->Arm(kMenuHoldDelay, -1);
        return;
    }
    if (!mOnMouseDown)
        return;
    mSelected = segment;
    UserPerformedAction();
}

void QVSegmentedControl::Clicked(int segment)
{
    if (menuForSegment(segment) && mMenuOnHold)
    {
        if (mHoldTimer)
            mHoldTimer->Disarm();
        mHeld = -1;
        mSelected = segment;
        UserPerformedAction();
        return;
    }
    if (menuForSegment(segment) || mOnMouseDown)
        return;
    mSelected = segment;
    UserPerformedAction();
}

void QVSegmentedControl::resizeEvent(QResizeEvent* event)
{
    QVControl::resizeEvent(event);
    LayOut();
}

void QVSegmentedControl::LayOut()
{
    const int count = segmentCount();
    if (count == 0)
        return;
    const int width = this->width() / count;
    for (int i = 0; i < count; ++i)
    {
        // The last segment takes what the division leaves.
        const int x = i * width;
        mSegments[size_t(i)].button->setGeometry(x, 0, i == count - 1 ? this->width() - x : width, height());
    }
}
