// The background of a heads-up window: a rounded rectangle of corner radius 28 in the drawing's
// base colour, with the window's title along its top; square in a window drawn opaque (no
// compositing manager to show the corners clear).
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
    // Kept for the window's controllers; drawing does not show it.
    QString footer() const { return mFooter; }
    void setFooter(const QString& footer) { mFooter = footer; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HUDDrawingController* mController = nullptr;
    QPointer<QObject> mOwner;
    QString mFooter;
};
