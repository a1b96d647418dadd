// The one icon value of the system. An icon carries the image to show and what it needs to write
// itself back into a macro file compactly: a built-in icon by its registry name, a file icon by
// its path (with a built-in fallback), a keyboard-layout icon by its layout identifier, a
// character icon by its description, and only other images as TIFF data.
//
// Images are shared between copies and never change after construction, so copies are cheap.
// Composite (badged), dimmed and character icons are drawn images: they cost nothing until drawn
// and are redrawn at every draw at the resolution needed. Constructors may run on any thread.
#pragma once

#include <cstdint>
#include <optional>

#include <QRectF>
#include <QString>
#include <QVariant>
#include <QtGui/QFont>

#include "MFramework/QVIconRegistry.h"
#include "Utility/Colors/QVColor.h"
#include "Utility/Images/QVImage.h"

enum class XIconSaveFormat : int32_t
{
    kCantSave = 0,
    kImage = 1,
    kRegistry = 2,
    kRegistryWithPath = 3,
    kCustomCharacter = 4,
    kKeyboardLayout = 5,
};

enum class XIconCustomIconShape : int32_t
{
    kSquare = 0,
    kRounded = 1,
    kCircle = 2,
};
extern const char* const kXIconCustomIconShapeNames[3];

enum class XIconFontStyle : int32_t
{
    kSystemFont = 0,
    kEmojiFont = 1,
    kChanceryFont = 2,
    kSymbol = 3,
};

enum class XIconCustomIconSelection : int32_t
{
    kNoSelection = 0,
    kUnselected = 1,
    kSelected = 2,
};

// 0 asks for any saved form, 1 for the text forms only.
enum class OnlySimpleSavedData : int32_t
{
    kAnyForm = 0,
    kTextFormsOnly = 1,
};

// Selects the keyboard-layout constructor.
struct XIconKeyboardLayout
{
};

class XIcon
{
public:
    // The empty icon: no image, kRegistry, entry 0.
    XIcon() = default;
    // A built-in icon, template images tinted grey; entry 0 and numbers outside the table give no
    // image.
    explicit XIcon(QVIconRegistry entry);
    // The desktop's icon of an existing file or folder (asked once per path per process), else
    // the built-in fallback without the path.
    XIcon(const std::optional<QString>& path, QVIconRegistry fallback);
    // The icon of a keyboard layout by its identifier; an empty one gives the built-in
    // KeyboardLayout icon.
    XIcon(XIconKeyboardLayout, const QString& identifier);
    // The icon of the running application with that process identifier, else the generic
    // application icon.
    explicit XIcon(const int& processIdentifier);
    explicit XIcon(const QVImage& image);
    // A background with a badge over its lower right quarter; cannot be saved.
    XIcon(const XIcon& background, const XIcon& badge);
    // The same with an inner icon drawn inside the badge.
    XIcon(const XIcon& background, const XIcon& badge, const XIcon& inner);
    // A character icon: a shape in a fill colour with text over it.
    XIcon(XIconCustomIconShape shape, const std::optional<QVColor>& fillColour, XIconFontStyle style,
          const std::optional<QString>& text, const std::optional<QVColor>& textColour, int64_t size,
          int64_t horizontalOffset, int64_t verticalOffset, XIconCustomIconSelection selection);

    XIcon(const XIcon&) = default;
    XIcon& operator=(const XIcon&) = default;
    // Takes the three objects, leaving the source without them.
    XIcon(XIcon&& other) noexcept;
    XIcon& operator=(XIcon&& other) noexcept;
    ~XIcon() = default;

    // Copies of the two shared character icons of the text actions.
    static XIcon PlainTextIcon();
    static XIcon StyledTextIcon();
    // The font of a character icon style at a point size (a GUI application is needed).
    static QFont IconFontWithSize(XIconFontStyle style, float size);

    // Saved form: a string ("QVEP-", "QVKL-", "QVEC="), TIFF data, or nothing (an invalid
    // QVariant). Reading never fails: anything unreadable gives the empty icon.
    QVariant GetSavedData(OnlySimpleSavedData onlySimple = OnlySimpleSavedData::kAnyForm) const;
    static XIcon FromSavedData(const QVariant& data);
    static XIcon FromSavedCharacterData(const QString& data);
    // Whether the saved data is the character-icon form of earlier versions ("QVEC-"), which
    // the loader replaces by the saved form of the icon read from it.
    static bool CustomDataNeedsUpdating(const QVariant& data);
    // -1, 0 or 1, by saved forms: nothing first, then strings, then data.
    int CompareWithSame(const XIcon& other) const;
    bool operator==(const XIcon& other) const { return CompareWithSame(other) == 0; }

    struct CharacterParameters
    {
        XIconCustomIconShape shape = XIconCustomIconShape::kRounded;
        QVColor fillColour;
        XIconFontStyle style = XIconFontStyle::kSystemFont;
        QString text;
        QVColor textColour;
        int64_t size = 0;
        int64_t horizontalOffset = 0;
        int64_t verticalOffset = 0;
    };
    static bool GetSavedDataFromCharacterString(const QString& data, CharacterParameters& parameters);

    // A custom character or shape icon.
    bool IsCustomShapeIcon() const { return mSaveFormat == XIconSaveFormat::kCustomCharacter; }
    // A copy of a character icon with its text replaced by `text` (shape, colours, font, size
    // and offsets kept); any other icon is returned unchanged.
    XIcon WithNewTextCharacter(const QString& text) const;

    // The dimmed image once dimmed, else the image.
    std::optional<QVImage> GetImageForDisplay() const;
    XIcon DimmedIcon() const;
    XIcon UndimmedIcon() const;
    // Draws the display image into `rect` (unflipped coordinates), source-over, fully opaque.
    void Draw(QPainter& painter, const QRectF& rect) const;
    bool Defined() const { return mImage.has_value(); }

    XIconSaveFormat GetSaveFormat() const { return mSaveFormat; }
    QVIconRegistry GetRegistry() const { return mRegistry; }
    const std::optional<QString>& GetCustomData() const { return mCustomData; }
    bool IsDimmed() const { return mDimmedImage.has_value(); }

private:
    std::optional<QVImage> mImage;
    XIconSaveFormat mSaveFormat = XIconSaveFormat::kRegistry;
    QVIconRegistry mRegistry = QVIconRegistry::kNone;
    std::optional<QString> mCustomData;
    std::optional<QVImage> mDimmedImage;
};
