#include "Actions/Images/ImageBuffer.h"

#include <algorithm>
#include <cmath>

#include <QtGui/QTransform>
#include <QtGui/QPainter>
#include <opencv2/core.hpp>

#include "MFramework/XClipboardDataSet.h"
#include "Utility/Images/ImageProcessing.h"
#include "Utility/Images/QVImageExtensions.h"

namespace ImageBuffer
{
namespace
{
QString Number(double value)
{
    return QString::number(value, 'g', 12);
}

bool Fits(QSize pixels)
{
    return pixels.width() >= 1 && pixels.height() >= 1 && pixels.width() <= kMaximumSide &&
           pixels.height() <= kMaximumSide;
}

// The image last written by these actions, with the data set it was written as: a chain of steps
// on one buffer reads back what it wrote without decoding the clipboard's TIFF again, even after
// something (a paste, a save) made the set encode its picture and let it go. The set is the
// buffer's own (clipboards hold data sets by reference), and comparing it costs no digest.
struct LastWritten
{
    std::weak_ptr<XClipboardDataSet> set;
    std::optional<QVImage> image;
};

LastWritten& Last()
{
    static LastWritten last;
    return last;
}

std::optional<QVImage> WithPoints(std::optional<QVImage> image, QSizeF points)
{
    if (!image)
        return std::nullopt;
    return image->WithPointSize(points);
}
} // namespace

float Rounded(double value)
{
    const float single = float(value);
    return std::trunc(single + (single < 0 ? -0.49999997f : 0.49999997f));
}

QVariantMap CalculationVariables(const QVImage& image, QSizeF size)
{
    const QSizeF dpi = qvr::qvr_DPI(image);
    return {
        {QStringLiteral("IMAGE"),
         QStringLiteral("{{0, 0}, {%1, %2}}").arg(Number(size.width()), Number(size.height()))},
        {QStringLiteral("DPI"), QStringLiteral("{%1, %2}").arg(Number(dpi.width()), Number(dpi.height()))},
    };
}

void AddSourceVariables(QVariantMap& variables, const QVImage& source)
{
    const QSize pixels = source.PixelSize();
    const QSizeF dpi = qvr::qvr_DPI(source);
    variables.insert(QStringLiteral("SOURCEIMAGE"),
                     QStringLiteral("{{0, 0}, {%1, %2}}").arg(Number(pixels.width()), Number(pixels.height())));
    variables.insert(QStringLiteral("SOURCEDPI"),
                     QStringLiteral("{%1, %2}").arg(Number(dpi.width()), Number(dpi.height())));
}

ReadStatus Read(const ClipboardTarget& target, std::optional<QVImage>& image)
{
    image.reset();
    const std::shared_ptr<XClipboardDataSet> dataSet = target.GetClipboardDataSet();
    if (!dataSet)
        return ReadStatus::Missing;
    LastWritten& last = Last();
    if (last.image && last.set.lock() == dataSet)
    {
        image = last.image;
        return ReadStatus::Image;
    }
    // The buffer moved on: the kept pixels are of no more use.
    last = {};
    image = dataSet->Image();
    if (!image || !image->HasPixels())
    {
        image.reset();
        return ReadStatus::NoImage;
    }
    return ReadStatus::Image;
}

QVResult<void> Write(const ClipboardTarget& target, const QVImage& image)
{
    const std::shared_ptr<XClipboardDataSet> dataSet = XClipboardDataSet::MakeShared(image);
    if (!dataSet)
        return QVResult<void>::Failure(QStringLiteral("the image cannot be put on a clipboard"));
    QVResult<void> written = target.WriteClipboardDataSet(dataSet);
    if (written)
        Last() = {dataSet, image};
    return written;
}

std::optional<QVImage> Placed(const QVImage& image, QSize canvas, int x, int y)
{
    if (!Fits(canvas) || !image.HasPixels())
        return std::nullopt;
    const cv::Mat& source = image.Pixels();
    cv::Mat result(canvas.height(), canvas.width(), CV_8UC4, cv::Scalar::all(0));
    const cv::Rect into = cv::Rect(x, y, source.cols, source.rows) & cv::Rect(0, 0, result.cols, result.rows);
    if (!into.empty())
        source(cv::Rect(into.x - x, into.y - y, into.width, into.height)).copyTo(result(into));
    return QVImage::FromPixels(result);
}

std::optional<QVImage> Scaled(const QVImage& image, QSize pixels)
{
    if (!Fits(pixels) || !image.HasPixels())
        return std::nullopt;
    const ImageProcessing* processing = ImageProcessing::Get();
    if (!processing)
        return std::nullopt;
    const cv::Mat& source = image.Pixels();
    // Straight alpha would bleed the colour of clear pixels into the edges of the picture.
    cv::Mat premultiplied;
    processing->cvtColor(source, premultiplied, cv::COLOR_RGBA2mRGBA, 0);
    const bool shrinking = pixels.width() * pixels.height() < source.cols * source.rows;
    cv::Mat resized;
    processing->resize(premultiplied, resized, cv::Size(pixels.width(), pixels.height()), 0, 0,
                       shrinking ? cv::INTER_AREA : cv::INTER_LINEAR);
    cv::Mat straight;
    processing->cvtColor(resized, straight, cv::COLOR_mRGBA2RGBA, 0);
    return QVImage::FromPixels(straight);
}

std::optional<QVImage> Filled(QSize pixels, const QColor& colour)
{
    if (!Fits(pixels) || !colour.isValid())
        return std::nullopt;
    const QColor rgb = colour.toRgb();
    cv::Mat result(pixels.height(), pixels.width(), CV_8UC4);
    result.setTo(cv::Scalar(rgb.blue(), rgb.green(), rgb.red(), rgb.alpha()));
    return QVImage::FromPixels(result);
}

std::optional<QVImage> Rotated(const QVImage& image, double degrees)
{
    const QSize size = image.PixelSize();
    if (size.isEmpty() || !std::isfinite(degrees))
        return std::nullopt;
    const QRectF bounds = QTransform().rotate(degrees).mapRect(QRectF(QPointF(0, 0), QSizeF(size)));
    const QSize canvas{int(Rounded(bounds.width())), int(Rounded(bounds.height()))};
    if (!Fits(canvas))
        return std::nullopt;
    const cv::Mat& pixels = image.Pixels();
    const QImage source(pixels.data, pixels.cols, pixels.rows, int(pixels.step), QImage::Format_ARGB32);
    QImage result(canvas, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    {
        QPainter painter(&result);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        // Top-down pixels: a positive turn of the painter is clockwise on screen.
        painter.translate(canvas.width() * 0.5, canvas.height() * 0.5);
        painter.rotate(degrees);
        painter.drawImage(QPointF(-size.width() * 0.5, -size.height() * 0.5), source);
    }
    return WithPoints(QVImage::FromQImage(result), KeptPointSize(image, canvas));
}

std::optional<QVImage> Painted(const QVImage& image, const std::function<void(QPainter&)>& paint)
{
    if (!image.HasPixels())
        return std::nullopt;
    const cv::Mat& pixels = image.Pixels();
    QImage canvas = QImage(pixels.data, pixels.cols, pixels.rows, int(pixels.step), QImage::Format_ARGB32)
                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return std::nullopt;
    {
        QPainter painter(&canvas);
        paint(painter);
    }
    return WithPoints(QVImage::FromQImage(canvas), image.PointSize());
}

QSizeF KeptPointSize(const QVImage& source, QSize pixels)
{
    const QSizeF points = source.PointSize();
    const QSize old = source.PixelSize();
    if (points.width() < 1 || points.height() < 1 || old.isEmpty())
        return QSizeF(pixels);
    return QSizeF(points.width() * pixels.width() / old.width(), points.height() * pixels.height() / old.height());
}
} // namespace ImageBuffer
