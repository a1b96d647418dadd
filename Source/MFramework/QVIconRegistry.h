// The built-in icons: their numbers (what code uses), their names (what macro files store, so
// they never change) and their images. Each entry's image is produced once per process, from the
// source its row in QVIconRegistry.def names, and kept; every caller gets its own copy.
//
// Icons of other programs come from the desktop: an application by its desktop-file ID, file
// types by their MIME type's icon, and the rest by the Icon Naming Specification names, looked up
// in the user's icon theme, then Adwaita, then hicolor.
#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "Utility/Images/QVImage.h"

enum class QVIconRegistry : int32_t
{
#define QV_ICON(Number, Name, Source, Argument) k##Name = Number,
#include "MFramework/QVIconRegistry.def"
#undef QV_ICON
};

// The names in number order, then an end marker (nullptr).
extern const char* const kQVIconRegistryNames[];
inline constexpr int32_t kQVIconRegistryEntryCount = int32_t(QVIconRegistry::kCOUNT) + 1;
static_assert(kQVIconRegistryEntryCount == 155, "the built-in icon numbers are part of the file format");

// The entry of an exact (case-sensitive) name, searched in number order; nullopt when none.
std::optional<QVIconRegistry> QVIconRegistryFromName(const QString& name);
// The entry's name; empty for a number outside the table.
QString QVIconRegistryName(QVIconRegistry entry);

// A copy of the entry's image; nullopt for entry 0, the end entry (reported) and numbers outside
// the table, and while the entry's source has nothing (asked again next time). Any thread.
std::optional<QVImage> QVIconRegistryImageWithName(QVIconRegistry entry);

// The icon of an application, by its desktop-file ID or the path of its desktop entry or program,
// with the fallbacks of the settings panes and the generic application icon; cached under both
// values. Main thread (the application-icon cache has no lock).
std::optional<QVImage> QVIconRegistryImageWithApplicationBundleID(const std::optional<QString>& bundleIdentifier,
                                                                 const std::optional<QString>& path);

enum class GearInsideColor : int32_t
{
    kGearEmpty = 0,
    kGearExtra = 1,
    kGearFavorite = 2,
};

// A new 16-point gear each call: with the clock hands of an action with a time-out (the second at
// half past four when `secondHand`, else at three), filled inside with `inside`.
QVImage QVIconRegistryGearImage(bool hands, bool secondHand, GearInsideColor inside);
