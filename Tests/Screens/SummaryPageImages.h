// The inline images a summary page holds, as the page laid them out.
#pragma once

#include <vector>

#include <QImage>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

namespace Screens
{
// Each inline image of the page: its stated size and whether the page could decode it.
struct PageImage
{
    int side;
    bool decoded;
};

inline std::vector<PageImage> ImagesOf(QTextBrowser& browser)
{
    browser.show();
    (void)browser.grab();
    std::vector<PageImage> images;
    QTextDocument* document = browser.document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
        {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QTextImageFormat image = format.toImageFormat();
            const QVariant resource = document->resource(QTextDocument::ImageResource, QUrl(image.name()));
            const bool decoded = resource.canConvert<QImage>() && !resource.value<QImage>().isNull();
            images.push_back({int(image.width()), decoded});
        }
    return images;
}

} // namespace Screens
