// One display mode of a screen as the engine lists and compares modes.
#pragma once

#include <QString>

#include "Platform/Desktop.h"

class ScreenResolutionData
{
public:
    static ScreenResolutionData screenResolutionDataWithDisplayMode(const Platform::DesktopDisplayMode& mode);

    bool usable = true;   // usable for the desktop; cleared for bogus modes
    bool suspect = false; // its aspect ratio is far from the others'

    qint64 width() const { return mMode.width; }
    qint64 height() const { return mMode.height; }
    qint64 pixelwidth() const { return mMode.pixelWidth; }
    qint64 pixelheight() const { return mMode.pixelHeight; }
    double refresh() const { return mMode.refresh; }
    const Platform::DesktopDisplayMode& mode() const { return mMode; }
    // Forgets the desktop's own mode: what is left only describes it (sizes and rate).
    void clearScreenMode() { mMode.id = 0; }

    // "width,height,pixelwidth,pixelheight,refresh", the rate to hundredths, e.g.
    // "1920,1080,3840,2160,60".
    QString output() const;
    // By width, height, pixel width, pixel height, then rate (equal when their texts are);
    // equal rates put an unusable mode first. Negative, 0 or positive.
    int compare(const ScreenResolutionData& other) const;
    // The rate as the text form writes it.
    static QString RefreshText(double refresh);

private:
    Platform::DesktopDisplayMode mMode;
};
