// The appearance of one palette: title bar, shrinking, what each cell shows, icon size,
// opacity, columns, fill order and the theme's name. The four palette kinds keep theirs in the
// engine's preferences; macro groups and the palette-of-macros action keep theirs in the macro
// file under "Theme", optionally marked to stand for the Default kind's settings.
//
// The kind cache is read lazily, once per process, and afterwards changes only through the
// editor's live-edit message (QV_ThemeEditorChanged): a preference changed behind the engine's
// back is seen at the next start. Main thread only.
#pragma once

#include <cstdint>

#include <QString>
#include <QVariantMap>

template <typename C>
class PlistFields;

enum class ThemedPaletteInfoKinds : int32_t
{
    kDefault = 0,
    kGlobal = 1,
    kConflict = 2,
    kApplications = 3,
};

class ThemedPaletteInfo
{
public:
    // The fresh values (the same as kEmpty).
    ThemedPaletteInfo() = default;
    // The current settings of a kind. Main thread.
    explicit ThemedPaletteInfo(ThemedPaletteInfoKinds kind);
    // The fresh values, then LoadFromPropertyList.
    explicit ThemedPaletteInfo(const QVariantMap& dictionary);

    static const ThemedPaletteInfo kEmpty;

    // Replaces every field from a stored dictionary; a missing "UseDefaultInstead" marks the
    // settings as standing for the Default kind, whose current values are kept as a snapshot.
    void LoadFromPropertyList(const QVariantMap& dictionary);
    // The stored form: empty when marked, otherwise "UseDefaultInstead" = false and every key
    // whose value differs from its default.
    QVariantMap GetPropertyList() const;
    // Resolves the mark: takes the Default kind's current settings when marked.
    void UpdateForDefault();

    // Stores explicit settings as the kind's preference and this process's cache of the kind, then
    // tells the engine when the kind is one it re-applies on a notification of its own (Default,
    // Applications); the engine hears of Global and Conflict edits from the editor's broadcast.
    static void Save(const ThemedPaletteInfo& info, ThemedPaletteInfoKinds kind);
    // "Global", "Conflict", "Applications"; "Default" for anything else.
    static QString Title(int32_t kind);

    // The kind's UID; anything outside 1 to 3 is the Default kind's.
    static QString UID(int32_t kind);
    static QString UID(ThemedPaletteInfoKinds kind) { return UID(static_cast<int32_t>(kind)); }

    bool GetUseDefaultInstead() const { return mUseDefaultInstead; }
    void SetUseDefaultInstead(bool useDefault) { mUseDefaultInstead = useDefault; }

    // Tests: forgets the kind cache, so the next construction reads the preference again. The
    // observer of live edits stays.
    static void ResetKindsForTesting();

    bool operator==(const ThemedPaletteInfo&) const = default;

    bool mUseDefaultInstead = true;
    bool mUseTitle = true;
    bool mShrink = false;
    bool mUseText = true;
    bool mUseIcon = true;
    bool mUseTrigger = false;
    bool mCenterText = false;
    int32_t mSize = 16;
    int32_t mOpacity = 88;
    QString mTheme = QStringLiteral("Traditional");
    int32_t mColumns = 1;
    bool mHorizontalFirst = false;

private:
    static const PlistFields<ThemedPaletteInfo>& Fields();
    // "CenterText" when absent: centred exactly when the cell shows only its name.
    bool ComputedCenterText() const { return !mUseIcon && !mUseTrigger && mUseText; }
};
