// Stand-in: the palette settings of the palettes subsystem. This keeps the choice of using
// the default settings and, otherwise, the settings' dictionary as read, so that a group's
// "Theme" round-trips unchanged; the fields themselves arrive with the palettes. Every settings
// has the one theme, whose icon is a fixed glyph, until the palette themes arrive.
#pragma once

#include <cstdint>

#include <QRectF>
#include <QVariantMap>
#include <QtGui/QPainter>

class ThemedPaletteInfo
{
public:
    // Uses the default settings.
    ThemedPaletteInfo() = default;
    // The settings of one palette kind (1: the global palette settings). Main thread.
    explicit ThemedPaletteInfo(int32_t kind) : mKind(kind) {}
    int32_t GetKind() const { return mKind; }

    bool GetUseDefaultInstead() const { return mUseDefaultInstead; }
    void SetUseDefaultInstead(bool useDefault) { mUseDefaultInstead = useDefault; }

    // The saved form: "UseDefaultInstead" false and the settings.
    QVariantMap GetPropertyList() const;
    // "UseDefaultInstead" missing or not a boolean means true.
    void LoadFromPropertyList(const QVariantMap& dictionary);

private:
    int32_t mKind = 0;
    bool mUseDefaultInstead = true;
    QVariantMap mSettings;
};

class ThemedPaletteTheme
{
public:
    // Draws the theme's icon into `rect` (unflipped coordinates).
    void drawIconInRect(QPainter& painter, const QRectF& rect) const;
};

// The theme of the settings' theme name.
ThemedPaletteTheme GetThemedPaletteThemes(const ThemedPaletteInfo& settings);
