// A row of segments, each a tool button with an image or a label and, optionally, a menu that
// pops up from it. A click on a segment without a menu selects it and sends the action; with
// `sendsActionOnMouseDown` the action goes out as the button goes down. A segment with a menu
// pops it up when pressed, or, with `menuOnHold`, sends the action on a click and pops the menu
// up only once it is held down for kMenuHoldDelay. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include <QIcon>
#include <QPointer>

#include "HIFramework/QVControl.h"

class QToolButton;
class QVMenu;
namespace Platform
{
class ClockTimer;
}

class QVSegmentedControl : public QVControl
{
    Q_OBJECT
    Q_PROPERTY(int segmentCount READ segmentCount WRITE setSegmentCount)
    Q_PROPERTY(bool sendsActionOnMouseDown READ sendsActionOnMouseDown WRITE setSendsActionOnMouseDown)
public:
    explicit QVSegmentedControl(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    ~QVSegmentedControl() override;

    int segmentCount() const { return int(mSegments.size()); }
    void setSegmentCount(int count);
    // -1 when none.
    int selectedSegment() const { return mSelected; }
    void setSelectedSegment(int segment);

    QIcon imageForSegment(int segment) const;
    void setImage(const QIcon& image, int segment);
    QString labelForSegment(int segment) const;
    void setLabel(const QString& label, int segment);
    // The text a screen reader gives the segment (its image's description).
    QString accessibilityDescriptionForSegment(int segment) const;
    void setAccessibilityDescription(const QString& text, int segment);
    QVMenu* menuForSegment(int segment) const;
    // The menu pops up below the segment when it is pressed; not owned.
    void setMenu(QVMenu* menu, int segment);

    bool sendsActionOnMouseDown() const { return mOnMouseDown; }
    void setSendsActionOnMouseDown(bool onDown);
    static constexpr double kMenuHoldDelay = 0.5;
    bool menuOnHold() const { return mMenuOnHold; }
    void setMenuOnHold(bool onHold) { mMenuOnHold = onHold; }

    QToolButton* buttonForSegment(int segment) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Segment
    {
        QToolButton* button = nullptr;
        QPointer<QVMenu> menu;
    };
    void LayOut();
    void Pressed(int segment);
    void Clicked(int segment);
    void PopUpMenu(int segment);

    std::vector<Segment> mSegments;
    int mSelected = -1;
    bool mOnMouseDown = false;
    bool mMenuOnHold = false;
    // The segment held down, and the timer that pops its menu up.
    int mHeld = -1;
    std::unique_ptr<Platform::ClockTimer> mHoldTimer;
};
