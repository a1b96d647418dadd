// The Display Image window: a floating window that shows a clipboard's picture, or its styled
// text when it holds no picture, at its own size up to most of the screen. It stays open after
// the macro has ended, until the user closes it.
#pragma once

#include <cstdint>
#include <memory>

#include "Platform/QVResult.h"

class XClipboardDataSet;

class DisplayImageController
{
public:
    // Main thread. The new window's number; 0 when the data set holds neither a picture nor
    // text (nothing is shown); a failure without a GUI application.
    static QVResult<int64_t> DisplayImageWithContents(const std::shared_ptr<XClipboardDataSet>& contents);
    // How many such windows are open (tests).
    static size_t OpenCount();
};
