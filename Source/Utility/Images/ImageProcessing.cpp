#include "Utility/Images/ImageProcessing.h"

#include <memory>

#include <opencv2/core/version.hpp>

#include "Platform/SharedLibrary.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// The version the programs were built with names the library, as OpenCV names it: 4.6 is 406.
#if CV_VERSION_MINOR < 10
#define QV_OPENCV_MINOR "0" CVAUX_STR(CV_VERSION_MINOR)
#else
#define QV_OPENCV_MINOR CVAUX_STR(CV_VERSION_MINOR)
#endif
constexpr const char* kImageProcessingLibraryName = "libopencv_imgproc.so." CVAUX_STR(CV_VERSION_MAJOR) QV_OPENCV_MINOR;

std::unique_ptr<const ImageProcessing> OpenInImageProcessing()
{
    Platform::SharedLibrary library(kImageProcessingLibraryName);
    auto functions = std::make_unique<ImageProcessing>();
    // The C++ names of cv::matchTemplate, cv::resize and cv::cvtColor; the pointers' types come
    // from the header, so a changed signature fails to build rather than to call.
    if (library.Resolve("_ZN2cv13matchTemplateERKNS_11_InputArrayES2_RKNS_12_OutputArrayEiS2_",
                        functions->matchTemplate) &&
        library.Resolve("_ZN2cv6resizeERKNS_11_InputArrayERKNS_12_OutputArrayENS_5Size_IiEEddi", functions->resize) &&
        library.Resolve("_ZN2cv8cvtColorERKNS_11_InputArrayERKNS_12_OutputArrayEii", functions->cvtColor))
        return functions;
    QVLog("always", "%@: %@", ImageProcessing::NotAvailable(), library.Error());
    return nullptr;
}
} // namespace

const ImageProcessing* ImageProcessing::Get()
{
    static const std::unique_ptr<const ImageProcessing> functions = OpenInImageProcessing();
    return functions.get();
}

QString ImageProcessing::NotAvailable()
{
    return QStringLiteral("Image processing is not available on this system");
}
