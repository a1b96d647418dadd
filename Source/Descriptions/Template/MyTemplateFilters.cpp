#include "Descriptions/Template/MyTemplateFilters.h"

#include <cmath>
#include <mutex>
#include <vector>

#include <QBuffer>
#include <QHash>
#include <QImageWriter>
#include <QPainter>

#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// An argument that is not a whole number counts as 0, as the templates expect.
int ArgumentNumber(const QString& argument)
{
    bool ok = false;
    const double number = argument.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return 0;
    return static_cast<int>(std::clamp(number, -1.0e6, 1.0e6));
}

QString EncodedInlineImage(const QVImage& image, int width, int height)
{
    QImage pixels(width, height, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    {
        QPainter painter(&pixels);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        image.Draw(painter, QRectF(0, 0, width, height), QPainter::CompositionMode_SourceOver, 1.0);
    }
    QByteArray tiff;
    QBuffer buffer(&tiff);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    // 1 is LZW in Qt's TIFF writer.
    writer.setCompression(1);
    if (!writer.write(pixels))
        QVLog("always", "inlineimage could not encode TIFF: %@", writer.errorString());
    return QStringLiteral("\"") + qvr::encodeHTML(QStringLiteral("data:image/tiff;base64,") + QString::fromLatin1(tiff.toBase64())) +
           QStringLiteral("\"");
}

// Data URLs by the image's identity and size. Icons and swatches are shared images, so a
// summary drawn again finds its URLs here; images made afresh each time only fill it, so it is
// bounded.
struct InlineCache
{
    struct Entry
    {
        QVImage image;
        QString url;
    };
    std::mutex mutex;
    QHash<quint64, std::vector<Entry>> entries;
    size_t count = 0;
    static constexpr size_t kMaximumEntries = 2048;
};

InlineCache& Cache()
{
    static InlineCache* cache = new InlineCache;
    return *cache;
}
} // namespace

QStringList MyTemplateFilters::filters() const
{
    return {QStringLiteral("htmlencode"), QStringLiteral("urlencode"), QStringLiteral("inlineimage"),
            QStringLiteral("imagewidth"), QStringLiteral("imageheight")};
}

QVariant MyTemplateFilters::ImageValue(const QVImage& image)
{
    return QVariant::fromValue(image);
}

const QVImage* MyTemplateFilters::ImageOf(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<QVImage>())
        return nullptr;
    return static_cast<const QVImage*>(value.constData());
}

QString MyTemplateFilters::InlineImage(const QVImage& image, int width, int height)
{
    if (width > kMaximumInlineSide || height > kMaximumInlineSide)
    {
        const double scale = double(kMaximumInlineSide) / std::max(width, height);
        width = std::max(1, static_cast<int>(width * scale));
        height = std::max(1, static_cast<int>(height * scale));
    }
    InlineCache& cache = Cache();
    const quint64 key = (quint64(uint32_t(width)) << 32) | uint32_t(height);
    {
        std::lock_guard lock(cache.mutex);
        for (const InlineCache::Entry& entry : cache.entries.value(key))
            if (entry.image.IsSameObject(image))
                return entry.url;
    }
    QString url = EncodedInlineImage(image, width, height);
    std::lock_guard lock(cache.mutex);
    if (cache.count >= InlineCache::kMaximumEntries)
    {
        cache.entries.clear();
        cache.count = 0;
    }
    cache.entries[key].push_back({image, url});
    ++cache.count;
    return url;
}

QVariant MyTemplateFilters::filterInvoked(const QString& name, const QStringList& arguments, const QVariant& value) const
{
    if (name == QLatin1String("htmlencode"))
        return qvr::encodeHTML(qvr::ShownText(QVDescribeValue(value)));
    if (name == QLatin1String("urlencode"))
        return qvr::encodeURLField(QVDescribeValue(value));
    const QVImage* image = ImageOf(value);
    if (name == QLatin1String("inlineimage"))
    {
        if (!image || arguments.isEmpty() || arguments.size() > 2)
            return value;
        int width = ArgumentNumber(arguments[0]);
        int height = ArgumentNumber(arguments.size() == 2 ? arguments[1] : arguments[0]);
        if (width == -1)
            width = static_cast<int>(image->PointSize().width());
        if (height == -1)
            height = static_cast<int>(image->PointSize().height());
        if (width < 1 || height < 1)
            return value;
        return InlineImage(*image, width, height);
    }
    if (name == QLatin1String("imagewidth"))
        return image ? QVariant(QString::number(static_cast<int>(image->PointSize().width()))) : value;
    if (name == QLatin1String("imageheight"))
        return image ? QVariant(QString::number(static_cast<int>(image->PointSize().height()))) : value;
    XErrorHandlerDebugAssertMessage("MyTemplateFilters unknown filter %@", name);
    return value;
}
