#include "HIFramework/SetImage16x16.h"

#include <QAbstractButton>
#include <QAction>
#include <QIconEngine>
#include <QPainter>

#include "Utility/Images/QVImageExtensions.h"

namespace
{

class ImageIconEngine : public QIconEngine
{
public:
    explicit ImageIconEngine(QVImage image) : mImage(std::move(image)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, drawn);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        const std::optional<QVImage> drawn = qvr::imageWithPixelSize(mImage, QSizeF(size));
        if (!drawn || drawn->Representations().empty())
            return QPixmap();
        QPixmap pixmap = QPixmap::fromImage(drawn->Representations().front().pixels);
        if (mode == QIcon::Disabled)
        {
            QPixmap faded(pixmap.size());
            faded.fill(Qt::transparent);
            QPainter painter(&faded);
            painter.setOpacity(0.5);
            painter.drawPixmap(0, 0, pixmap);
            return faded;
        }
        return pixmap;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(16, 16), QSize(32, 32)}; }
    QIconEngine* clone() const override { return new ImageIconEngine(mImage); }
    QString key() const override { return QStringLiteral("QVImage"); }

private:
    QVImage mImage;
};

QIcon IconOf16x16(const QVImage& image)
{
    return QIcon(new ImageIconEngine(image.WithPointSize(QSizeF(16, 16))));
}

} // namespace

void SetImage16x16(QAction* item, const QVImage& image)
{
    if (item)
        item->setIcon(IconOf16x16(image));
}

void SetImage16x16(QAbstractButton* control, const QVImage& image)
{
    if (!control)
        return;
    control->setIcon(IconOf16x16(image));
    control->setIconSize(QSize(16, 16));
}
