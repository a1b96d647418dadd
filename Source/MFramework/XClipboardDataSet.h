// Stand-in: clipboard contents of the clipboard actions. Holds plain text, styled text, an image
// or a file reference; flavours, conversions and saving come with those actions.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>

#include "Utility/Text/QVStyledText.h"
#include "Utility/Images/QVImage.h"

class XIcon;

class XClipboardDataSet
{
public:
    static std::shared_ptr<XClipboardDataSet> MakeShared(const QVImage& image);
    // The icon's display image at 16, 32 and 64 pixels, as compressed TIFF; no text.
    static std::shared_ptr<XClipboardDataSet> MakeShared(const XIcon& icon);
    // A plain-text entry for text that was plain, else a styled one.
    static std::shared_ptr<XClipboardDataSet> MakeShared(const QVStyledText& text);
    // The file's contents (an image file gives its image, a text file its text), or a
    // reference to the file; none when the file cannot be read.
    static std::shared_ptr<XClipboardDataSet> MakeSharedFromFile(const QString& path, bool asReference);

    std::optional<QString> PlainText() const;
    // The plain text, or the localised "NoClipboardText" when there is none.
    QString RequireGetText() const;
    // Calls `block` with the type name and data of each flavour the set holds: a file URL, an
    // image (PNG or TIFF, as it was made), styled text as RTF, and plain text, in that order.
    void ApplyBlock(const std::function<void(const QString& type, const QByteArray& data)>& block) const;
    // Plain text for text-only entries, else the styled text; none without text.
    std::optional<QVStyledText> AttributedString(bool plain) const;
    // The image, or the image of a referenced image file.
    std::optional<QVImage> Image() const;
    bool HasImage() const { return Image().has_value(); }
    // Holds no text, image or file: what an emptied named clipboard holds.
    bool IsEmpty() const { return !mPlain && !mStyled && !mImage && !mFileReference; }
    // "QVClipboardHistory:" and the digest of the set's flavours: how a macro run from a
    // clipboard-history entry names it.
    QString GetClipboardTriggerValue() const;

private:
    std::optional<QString> mPlain;
    std::optional<QVStyledText> mStyled;
    std::optional<QVImage> mImage;
    std::optional<QString> mFileReference;
};

// The styled text as a clipboard data set; an absent text gives an empty set.
std::shared_ptr<XClipboardDataSet> qvr_getAsClipboardDataSet(const std::optional<QVStyledText>& text);
