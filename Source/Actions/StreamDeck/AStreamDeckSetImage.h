// Stream Deck Set Image: sets the picture a Stream Deck button shows (at most 144 pixels a side,
// sent as a TIFF data URL), or gives it back its default one.
#pragma once

#include <cstdint>
#include <optional>

#include <QString>
#include <QVariantMap>

#include "Actions/Framework/HActionOf.h"
#include "MFramework/ClipboardTarget.h"
#include "MFramework/XIcon.h"
#include "XCAF/XPlistFields.h"

class QVImage;

enum class StreamDeckSetImageFromType : int32_t
{
    Default = 0,
    ThisMacro,
    Macro,
    Clipboard,
    Icon,
    File,
};
inline constexpr const char* kStreamDeckSetImageFromTypeNames[] = {"Default",   "ThisMacro", "Macro",
                                                                   "Clipboard", "Icon",      "File"};
inline constexpr PlistEnum<StreamDeckSetImageFromType> kStreamDeckSetImageFromTypes{
    kStreamDeckSetImageFromTypeNames, StreamDeckSetImageFromType::ThisMacro};

class AStreamDeckSetImage : public HActionOf<AStreamDeckSetImage, HActionType::StreamDeckSetImage>
{
public:
    AStreamDeckSetImage() { TakeFieldDefaults(); }

    void UpdateToDefaultValues(bool forNewAction) override;
    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    float DoAction() override;

    // The picture as the button gets it: never enlarged, at most 144 pixels a side.
    static std::optional<QVImage> ButtonPicture(const QVImage& image);
    // "data:image/tiff;base64,…" of the picture's compressed TIFF data.
    static QString ImageText(const QVImage& image);

    const QString& GetButtonID() const { return mButtonID; }
    // Kept trimmed.
    void SetButtonID(const QString& buttonID);
    StreamDeckSetImageFromType GetFrom() const { return mFrom; }
    void SetFrom(StreamDeckSetImageFromType from) { mFrom = from; }
    const QString& GetMacroUID() const { return mMacroUID; }
    void SetMacroUID(const QString& uid) { mMacroUID = uid; }
    const ClipboardTarget& GetClipboard() const { return mClipboard; }
    void SetClipboard(const ClipboardTarget& clipboard) { mClipboard = clipboard; }
    const XIcon& GetIcon() const { return mIcon; }
    void SetIcon(const XIcon& icon) { mIcon = icon; }
    const QString& GetPath() const { return mPath; }
    void SetPath(const QString& path) { mPath = path; }

private:
    friend HActionOf;
    static const PlistFields<AStreamDeckSetImage>& Fields();
    void CopyOtherMembers(const AStreamDeckSetImage& from);
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    // The picture to send, or the failure.
    QVResult<std::optional<QVImage>> SourcePicture() const;

    QString mButtonID;
    StreamDeckSetImageFromType mFrom = StreamDeckSetImageFromType::ThisMacro;
    QString mMacroUID = QStringLiteral("");
    ClipboardTarget mClipboard;
    XIcon mIcon;
    QString mPath = QStringLiteral("");
};
