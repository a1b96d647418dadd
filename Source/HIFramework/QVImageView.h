// An image view: draws its image centred and scaled down proportionally to fit, never up.
#pragma once

#include <optional>

#include "HIFramework/QVControl.h"
#include "Utility/Images/QVImage.h"

class QVImageView : public QVControl
{
    Q_OBJECT
public:
    explicit QVImageView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    const std::optional<QVImage>& image() const { return mImage; }
    void setImage(const std::optional<QVImage>& image);
    // The rectangle the image is drawn in, in Qt's coordinates of the view.
    QRectF ImageRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QVImage> mImage;
};
