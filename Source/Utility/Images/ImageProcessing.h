// OpenCV's image processing library, opened when an image is first scaled, converted or searched
// for. The programs use three of its functions, and an idle engine none; linked, the library
// would be loaded, relocated and initialised at every start (its own tables alone fill half a
// megabyte).
#pragma once

#include <QString>

#include <opencv2/imgproc.hpp>

class ImageProcessing
{
public:
    decltype(&cv::matchTemplate) matchTemplate = nullptr;
    decltype(&cv::resize) resize = nullptr;
    decltype(&cv::cvtColor) cvtColor = nullptr;

    // The library's functions, opened once by the first caller from any thread; nullptr when the
    // library cannot be opened, which is logged once.
    static const ImageProcessing* Get();
    static QString NotAvailable();
};
