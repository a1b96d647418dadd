// Styled text: the one form in which text travels between actions, tokens, filters and
// clipboards, even when it began as plain text. A value of characters and attribute runs,
// shared and copied on write, so passing it around never copies the characters.
//
// The runs cover the whole text without gaps, in order, and adjacent runs always differ (equal
// neighbours are merged whenever runs are made), so two texts with the same content have the
// same runs and compare equal.
//
// The three marks (was plain text, only plain text wanted, selection point) travel with this
// object and its C++ copies, which stand for the same text; a derived text (Copy, Substring,
// the results of splitting, truncating or converting) starts without them, so that a styled
// copy of a plain text does not keep claiming to be plain.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "Platform/QVResult.h"
#include "Utility/Images/QVImage.h"
#include "Utility/Text/QVRange.h"

struct QVTextColor
{
    // kLabel is the system colour for text labels and kAdaptive a colour that follows the
    // appearance; both carry the components they are drawn with in the light appearance.
    enum class Kind : uint8_t
    {
        kRGB,
        kLabel,
        kAdaptive,
    };

    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    float alpha = 1.0f;
    Kind kind = Kind::kRGB;

    static QVTextColor RGB(uint8_t red, uint8_t green, uint8_t blue, float alpha = 1.0f)
    {
        return QVTextColor{red, green, blue, alpha, Kind::kRGB};
    }
    static QVTextColor Label() { return QVTextColor{0, 0, 0, 0.85f, Kind::kLabel}; }
    bool operator==(const QVTextColor&) const = default;
};

// What a U+FFFC character of the text stands for: an image, or a file with its contents.
struct QVTextAttachment
{
    std::optional<QVImage> image;
    QString fileName;
    QByteArray fileContents;

    bool operator==(const QVTextAttachment& other) const;
};

struct QVTextAttributes
{
    QString fontFamily; // empty: the default font
    double fontSize = 0; // points; 0: the default size
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::optional<QVTextColor> foreground;
    std::optional<QVTextColor> background;
    std::shared_ptr<const QVTextAttachment> attachment;

    // Attachments compare by content.
    bool operator==(const QVTextAttributes& other) const;
    bool IsPlain() const { return *this == QVTextAttributes(); }
};

struct QVTextRun
{
    qsizetype location = 0;
    qsizetype length = 0;
    QVTextAttributes attributes;

    bool operator==(const QVTextRun&) const = default;
};

constexpr char16_t kQVAttachmentCharacter = u'\uFFFC';

class QVStyledText
{
public:
    QVStyledText();
    explicit QVStyledText(const QString& text, const QVTextAttributes& attributes = {});
    // Runs may be unsorted, overlap the end, be empty or repeat their neighbour's attributes;
    // they are clipped and merged, and characters no run covers get no style.
    static QVStyledText FromRuns(const QString& text, std::vector<QVTextRun> runs);
    // The characters without style, marked as plain text.
    static QVStyledText FromPlain(const QString& text);

    const QString& String() const;
    qsizetype Length() const { return String().size(); }
    bool IsEmpty() const { return Length() == 0; }
    const std::vector<QVTextRun>& Runs() const;
    // The attributes of the character at index; plain attributes outside the text.
    const QVTextAttributes& AttributesAt(qsizetype index) const;

    // A copy without the marks.
    QVStyledText Copy() const;
    // The characters of the range with their styles, without the marks; the range is clipped.
    QVStyledText Substring(QVRange range) const;

    // Content only: the marks do not take part.
    bool operator==(const QVStyledText& other) const;
    size_t Hash() const;

    // ---- Marks
    bool wasPlainText() const { return mWasPlainText; }
    void setWasPlainText(bool plain) { mWasPlainText = plain; }
    bool onlyWantPlainText() const { return mOnlyWantPlainText; }
    void setOnlyWantPlainText(bool only) { mOnlyWantPlainText = only; }
    // kQVNotFound when there is none.
    qsizetype selectionPoint() const { return mSelectionPoint; }
    void setSelectionPoint(qsizetype index) { mSelectionPoint = index; }

    // ---- Editing
    void Append(const QString& text, const QVTextAttributes& attributes);
    void Append(const QVStyledText& text);
    // Replaces the clipped range by text with the given attributes.
    void Replace(QVRange range, const QString& text, const QVTextAttributes& attributes);
    // Removes every attribute from the whole text.
    void removeAllAttributes();
    // Appends the characters in the style of the last character.
    void qvr_appendString(const QString& text);
    void qvr_appendImage(const QVImage& image);
    // The characters without style, marked as plain text.
    void qvr_setToString(const QString& text);
    // While the measured width exceeds `width` and more than two characters remain, replaces
    // the two characters in the middle (whole composed sequences) by one "…".
    void qvr_truncatedToForWidth(double width);

    // ---- Derived texts
    QVStyledText qvr_attributedStringForWidth(double width) const;
    // The pieces between the separators with their styles; an empty or missing separator
    // gives the whole text as one piece.
    std::vector<QVStyledText> qvr_componentsSeparatedByString(const QString& separator) const;
    // The copy shown in menus and palettes (leading and trailing line breaks removed, cut at
    // maximumLength when it is not 0, concealed, recoloured for the menu's background); it
    // carries this text's plain-text mark.
    QVStyledText qvr_displayStringTrimed(bool trim, qsizetype maximumLength, bool conceal,
                                         bool transparentBackground, bool mustRetainColor,
                                         bool* needsBackground) const;
    // Drawing text needs a QGuiApplication for its fonts; without one this fails with a message.
    QVResult<QVImage> qvr_imageWithWidth(double width) const;

    // ---- Conversions (QVStyledTextConversion.cpp)
    // RTF of the whole text, written fresh each time; images become pictures, files are left out.
    QByteArray qvr_UncachedRTFData() const;
    // The RTFD container (RTF plus attachments), through the conversion cache.
    QByteArray qvr_RTFDData() const;
    // The form saved in property lists: the RTFD data.
    QByteArray qvr_savedData() const { return qvr_RTFDData(); }
    // A fragment of styled HTML markup (no html, head or body elements).
    QString HTMLString() const;

    // Readers: nullopt when neither format reads. RTFD first, then RTF; and the reverse.
    static std::optional<QVStyledText> qvr_attributedStringForRTFDData(const QByteArray& data);
    static std::optional<QVStyledText> qvr_attributedStringForRTFData(const QByteArray& data);
    static std::optional<QVStyledText> qvr_attributedStringForSavedData(const QByteArray& data)
    {
        return qvr_attributedStringForRTFDData(data);
    }

    // Bytes of data held by the conversion cache (tests).
    static qint64 ConversionCacheSizeForTesting();
    static void ResetConversionCacheForTesting();

private:
    struct Data;
    explicit QVStyledText(std::shared_ptr<Data> data);
    Data& Detach();

    std::shared_ptr<const Data> mData;
    bool mWasPlainText = false;
    bool mOnlyWantPlainText = false;
    qsizetype mSelectionPoint = kQVNotFound;
};

struct QVStyledTextHash
{
    size_t operator()(const QVStyledText& text) const { return text.Hash(); }
};
