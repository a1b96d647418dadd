// The name of the selected program on its own: a label at the view's left, centred vertically.
// Setting the name does not redraw the view by itself.
#pragma once

#include <memory>

#include "HIFramework/QVView.h"

class HUDDrawingController;

class ProgramSwitcherNameView : public QVView
{
    Q_OBJECT
public:
    explicit ProgramSwitcherNameView(const QRectF& frame = QRectF(), QWidget* parent = nullptr)
        : QVView(frame, parent)
    {
    }

    QString name() const { return mName; }
    void setName(const QString& name)
    {
        if (name != mName)
            mName = name;
    }
    // Held strongly: the view keeps its drawing source alive.
    std::shared_ptr<HUDDrawingController> controller() const { return mController; }
    void setController(std::shared_ptr<HUDDrawingController> controller) { mController = std::move(controller); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString mName;
    std::shared_ptr<HUDDrawingController> mController;
};
