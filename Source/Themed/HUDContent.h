// The background of a heads-up window: a rounded rectangle of corner radius 28 in the drawing's
// base colour (or square, for a window that cannot show its corners clear), with the window's
// title along its top.
#pragma once

#include <QPointer>

#include "HIFramework/QVView.h"

class HUDDrawingController;

class HUDContent : public QVView
{
    Q_OBJECT
public:
    explicit HUDContent(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    static constexpr double kCornerRadius = 28;

    HUDDrawingController* controller() const { return mOwner ? mController : nullptr; }
    void setController(HUDDrawingController* controller, QObject* owner);
    // Square corners: the switchers' panels where no compositing manager shows clear corners
    // (round ones would stand on black there).
    bool squareCorners() const { return mSquareCorners; }
    void setSquareCorners(bool square)
    {
        mSquareCorners = square;
        update();
    }
    // Kept for the window's controllers; drawing does not show it.
    QString footer() const { return mFooter; }
    void setFooter(const QString& footer) { mFooter = footer; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HUDDrawingController* mController = nullptr;
    QPointer<QObject> mOwner;
    QString mFooter;
    bool mSquareCorners = false;
};
