// A sample window of nested flipped and unflipped views, filled from Screens/SampleWindow.json:
// a bottom-up content view holding a flipped panel with a badge inside, and a text label.
#pragma once

#include <memory>

#include <QColor>
#include <QPainter>

#include "HIFramework/QVView.h"
#include "HIFramework/QVWindow.h"

namespace Screens
{
class FillView : public QVView
{
public:
    FillView(const QRectF& frame, QColor color, bool flipped) : QVView(frame), mColor(color), mFlipped(flipped) {}
    bool isFlipped() const override { return mFlipped; }
    QColor color() const { return mColor; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), mColor);
    }

private:
    QColor mColor;
    bool mFlipped;
};

struct SampleWindow
{
    std::unique_ptr<QVWindow> window;
    FillView* panel = nullptr; // flipped, in the bottom-up content view
    FillView* badge = nullptr; // in the panel's top-down coordinates
    QWidget* label = nullptr;
};

SampleWindow BuildSampleWindow();
} // namespace Screens
