#pragma once

#include <memory>

#include "Platform/Desktop.h"
#include "Utility/Images/QVImage.h"

// Installs a desktop for the scope of the object.
class ScopedDesktop
{
public:
    explicit ScopedDesktop(std::shared_ptr<Platform::XDesktop> desktop);
    ~ScopedDesktop();
    ScopedDesktop(const ScopedDesktop&) = delete;
    ScopedDesktop& operator=(const ScopedDesktop&) = delete;
};

// A piece of the simulated desktop's first screen, as an image to look for.
QVImage ScreenPiece(int left, int top, int width, int height);
