// A square-cornered block in the selection outline's colour.
#pragma once

#include <QPointer>

#include "HIFramework/QVView.h"

class HUDDrawingController;

class HUDWhiteView : public QVView
{
    Q_OBJECT
public:
    explicit HUDWhiteView(const QRectF& frame = QRectF(), QWidget* parent = nullptr) : QVView(frame, parent) {}

    HUDDrawingController* controller() const { return mOwner ? mController : nullptr; }
    void setController(HUDDrawingController* controller, QObject* owner)
    {
        mController = controller;
        mOwner = owner;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HUDDrawingController* mController = nullptr;
    QPointer<QObject> mOwner;
};
