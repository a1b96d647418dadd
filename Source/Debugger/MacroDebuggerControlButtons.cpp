#include "Debugger/MacroDebuggerControlButtons.h"

#include <QButtonGroup>
#include <QMouseEvent>
#include <QToolButton>

#include "HIFramework/QVEvent.h"

namespace
{
// Screen readers and the keyboard name the segments by what they do.
const char* const kSegmentNames[MacroDebuggerControlButtons::kSegmentCount] = {"Continue", "Pause", "Step Over",
                                                                             "Step Into", "Step Out"};
} // namespace

MacroDebuggerControlButtons::MacroDebuggerControlButtons(const QRectF& frame, QWidget* parent)
    : QVControl(frame, parent), mGroup(new QButtonGroup(this))
{
    mGroup->setExclusive(true);
    for (int segment = 0; segment < kSegmentCount; ++segment)
    {
        auto* button = new QToolButton(this);
        button->setCheckable(true);
        button->setAutoRaise(false);
        button->setToolTip(QString::fromLatin1(kSegmentNames[segment]));
        button->setAccessibleName(QString::fromLatin1(kSegmentNames[segment]));
        button->setFocusPolicy(Qt::NoFocus);
        button->installEventFilter(this);
        mGroup->addButton(button, segment);
        mButtons[size_t(segment)] = button;
    }
    // idClicked comes only from the user, so a state set by program sends nothing.
    connect(mGroup, &QButtonGroup::idClicked, this, [this](int) { UserPerformedAction(); });
    LayOutButtons();
}

int MacroDebuggerControlButtons::selectedSegment() const
{
    return mGroup->checkedId();
}

void MacroDebuggerControlButtons::setSelectedSegment(int segment)
{
    if (segment >= 0 && segment < kSegmentCount)
    {
        mButtons[size_t(segment)]->setChecked(true);
        return;
    }
    // An exclusive group keeps one checked: lift it to clear the selection.
    mGroup->setExclusive(false);
    for (QToolButton* button : mButtons)
        button->setChecked(false);
    mGroup->setExclusive(true);
}

void MacroDebuggerControlButtons::setImageForSegment(int segment, const QImage& image)
{
    if (segment < 0 || segment >= kSegmentCount || image.isNull())
        return;
    mButtons[size_t(segment)]->setIcon(QIcon(QPixmap::fromImage(image)));
}

void MacroDebuggerControlButtons::resizeEvent(QResizeEvent* event)
{
    QVControl::resizeEvent(event);
    LayOutButtons();
}

bool MacroDebuggerControlButtons::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)
        mLastClickFlags = QVEvent::ModifierFlagsFromQt(int(static_cast<QMouseEvent*>(event)->modifiers()));
    return QVControl::eventFilter(watched, event);
}

void MacroDebuggerControlButtons::LayOutButtons()
{
    const int width = this->width();
    for (int segment = 0; segment < kSegmentCount; ++segment)
    {
        const int left = width * segment / kSegmentCount;
        const int right = width * (segment + 1) / kSegmentCount;
        mButtons[size_t(segment)]->setGeometry(left, 0, right - left, height());
    }
}
