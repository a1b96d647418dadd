#include "DesktopTestSupport.h"

#include <QByteArray>

#include "Platform/Simulated/SimulatedDesktop.h"

ScopedDesktop::ScopedDesktop(std::shared_ptr<Platform::XDesktop> desktop)
{
    Platform::XDesktop::Install(std::move(desktop));
}

ScopedDesktop::~ScopedDesktop()
{
    Platform::XDesktop::Install(nullptr);
}

QVImage ScreenPiece(int left, int top, int width, int height)
{
    QByteArray bgra;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
        {
            const uint32_t argb = Platform::SimulatedDesktop::BackgroundColour(0, x, y);
            bgra.append(char(argb & 0xFF)).append(char((argb >> 8) & 0xFF)).append(char((argb >> 16) & 0xFF));
            bgra.append(char(0xFF));
        }
    return *QVImage::FromBGRA(width, height, bgra);
}
