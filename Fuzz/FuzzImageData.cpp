// Reads arbitrary bytes as image data (clipboards, files, stored icons): the representations,
// their declared resolutions and the saved bytes. The data must come back exactly, and no image
// may claim a point size that is not finite; any crash or undefined behaviour is a finding.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "Utility/Images/QVImageExtensions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QVImage> image = QVImage::FromEncodedData(input);
    if (image.has_value() != (size != 0))
        std::abort();
    if (!image)
        return 0;
    for (const QVImage::Representation& representation : image->Representations())
        if (!std::isfinite(representation.pointSize.width()) || !std::isfinite(representation.pointSize.height()))
            std::abort();
    if (image->EncodedData() != input)
        std::abort();
    qvr::qvr_DPI(*image);
    return 0;
}
