// The indicator the macro editor shows while the window records the user's actions into the
// macro: a blinking red dot with a ring and the word for recording. A click on it sends its
// action (the editor stops recording). While it holds the focus typed keys reach no editor
// control. It blinks by redrawing itself every 0.05 s, coalesced, only while it is shown.
#pragma once

#include <memory>

#include "HIFramework/QVControl.h"

class EditDetailIsRecordingView : public QVControl
{
    Q_OBJECT
public:
    explicit EditDetailIsRecordingView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    bool acceptsFirstResponder() const override { return true; }
    void keyDown(const QVKeyEvent&) override {}
    void mouseDown(const QVMouseEvent& event) override;

    // How many times the indicator was drawn (each frame of the blinking).
    int drawCount() const { return mDraws; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The weak target of the coalesced redraw: it goes with the view.
    std::shared_ptr<int> mRedrawToken = std::make_shared<int>(0);
    int mDraws = 0;
};
