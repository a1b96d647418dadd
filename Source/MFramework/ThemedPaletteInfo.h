// Stand-in: the palette settings of the palettes subsystem. This keeps the choice of using
// the default settings and, otherwise, the settings' dictionary as read, so that a group's
// "Theme" round-trips unchanged; the fields themselves arrive with the palettes.
#pragma once

#include <QVariantMap>

class ThemedPaletteInfo
{
public:
    // Uses the default settings.
    ThemedPaletteInfo() = default;

    bool GetUseDefaultInstead() const { return mUseDefaultInstead; }
    void SetUseDefaultInstead(bool useDefault) { mUseDefaultInstead = useDefault; }

    // The saved form: "UseDefaultInstead" false and the settings.
    QVariantMap GetPropertyList() const;
    // "UseDefaultInstead" missing or not a boolean means true.
    void LoadFromPropertyList(const QVariantMap& dictionary);

private:
    bool mUseDefaultInstead = true;
    QVariantMap mSettings;
};
