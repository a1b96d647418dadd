// The filters of the editor's summary templates, in this order: "htmlencode", "urlencode",
// "inlineimage", "imagewidth", "imageheight". A value of the wrong kind passes unchanged.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include "Descriptions/Template/TemplateEngine.h"
#include "Utility/Images/QVImage.h"

class MyTemplateFilters : public TemplateFilters
{
public:
    QStringList filters() const override;
    QVariant filterInvoked(const QString& name, const QStringList& arguments, const QVariant& value) const override;

    // The largest side an inline image is encoded at; bigger images are scaled down to fit, so a
    // user's huge picture cannot make a summary of hundreds of megabytes.
    static constexpr int kMaximumInlineSide = 4096;

    // A value holding an image, for the templates' dictionaries.
    static QVariant ImageValue(const QVImage& image);
    // The image a value holds, if any.
    static const QVImage* ImageOf(const QVariant& value);
    // The quoted data URL of `image` drawn at width by height pixels, cached by (image, width,
    // height).
    static QString InlineImage(const QVImage& image, int width, int height);
};
