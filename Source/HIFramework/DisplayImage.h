// The Display Image window as the engine's hooks reach it, without the interface toolkit's
// headers (the window's controller is DisplayImageController).
#pragma once

#include <cstdint>
#include <memory>

#include "Platform/QVResult.h"

class XClipboardDataSet;

namespace DisplayImage
{
// Main thread. The new window's number; 0 when the data set holds neither a picture nor text
// (nothing is shown); a failure without a GUI application.
QVResult<int64_t> DisplayImageWithContents(const std::shared_ptr<XClipboardDataSet>& contents);
} // namespace DisplayImage
