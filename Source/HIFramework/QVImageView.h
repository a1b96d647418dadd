// An image view: draws its image centred and scaled down proportionally to fit, never up; or,
// unscaled, at its own size with its top edge at the view's top (what is below the view's
// bottom is cut off).
#pragma once

#include <optional>

#include "HIFramework/QVControl.h"
#include "Utility/Images/QVImage.h"

class QVImageView : public QVControl
{
    Q_OBJECT
public:
    explicit QVImageView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    enum ImageScaling
    {
        ScaleProportionallyDown,
        ScaleNone,
    };
    enum ImageAlignment
    {
        AlignCenter,
        AlignTop,
    };

    const std::optional<QVImage>& image() const { return mImage; }
    void setImage(const std::optional<QVImage>& image);
    // The rectangle the image is drawn in, in Qt's coordinates of the view.
    QRectF ImageRect() const;
    ImageScaling imageScaling() const { return mScaling; }
    void setImageScaling(ImageScaling scaling);
    ImageAlignment imageAlignment() const { return mAlignment; }
    void setImageAlignment(ImageAlignment alignment);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QVImage> mImage;
    ImageScaling mScaling = ScaleProportionallyDown;
    ImageAlignment mAlignment = AlignCenter;
};
