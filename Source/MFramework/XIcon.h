// Stand-in: the interface toolkit's icons (images, drawing, the registry's pictures). This keeps
// an icon as a plain value — a registry entry, an optional badge, custom saved data and a
// dimmed flag — so that the model can choose, compare, dim and save icons without Qt Gui.
#pragma once

#include <optional>

#include <QString>
#include <QVariant>

#include "Utility/Images/QVImage.h"

class XIcon
{
public:
    // An icon without image.
    XIcon() = default;
    // A built-in registry entry by name ("KeyCaps", "GenericApplication", ...).
    explicit XIcon(const QString& registryName);
    // A base icon with a badge drawn over it; a composite is not savable.
    XIcon(const XIcon& base, const XIcon& badge);

    XIcon(const XIcon&) = default;
    XIcon& operator=(const XIcon&) = default;
    // Moves every part and leaves the source without image.
    XIcon(XIcon&& other) noexcept;
    XIcon& operator=(XIcon&& other) noexcept;

    // Built from a saved form (the custom icon data of a macro file entry).
    static XIcon FromSavedData(const QVariant& data);
    // Whether saved data is in an older form that should be rewritten.
    static bool CustomDataNeedsUpdating(const QVariant& data);
    static XIcon PlainTextIcon();

    bool Defined() const;
    bool IsDimmed() const { return mDimmed; }
    QString RegistryName() const { return mRegistryName; }
    QString BadgeName() const { return mBadgeName; }

    XIcon DimmedIcon() const;
    XIcon UndimmedIcon() const;
    // The saved form; invalid for an icon that has none (registry and composite icons).
    QVariant GetSavedData(bool onlySimpleData = true) const;

    // The picture shown: the image held by custom saved data. The registry's pictures, badges and
    // dimming are drawn by the toolkit, which is not here yet; nullopt without a custom image.
    std::optional<QVImage> DisplayImage() const;

    // -1, 0 or 1: by registry name, badge, saved data, then dimming.
    int CompareWithSame(const XIcon& other) const;
    bool operator==(const XIcon& other) const { return CompareWithSame(other) == 0; }

private:
    QString mRegistryName;
    QString mBadgeName;
    QVariant mSavedData;
    bool mDimmed = false;
};
