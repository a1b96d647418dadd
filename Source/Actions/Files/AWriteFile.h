// Write File: a clipboard, a variable or the action's own text written to a file in one of
// fifteen formats, or text appended to a file. The old item goes to the Trash first; the new
// one is written beside it under a temporary name and renamed into place, so nothing is ever
// written through a link that stands at the destination.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QByteArray>
#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "Actions/Sources/ClipboardReference.h"
#include "Actions/Sources/VariableContainer.h"
#include "Platform/QVResult.h"
#include "Utility/Files/AtomicFileWriter.h"
#include "Utility/Text/QVStringEncoding.h"
#include "Utility/Text/StyledTextSource.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XPlistFields.h"

class QVStyledText;

enum WriteFileSourceType : int32_t
{
    kWriteFileSourceClipboard = 0,
    kWriteFileSourceTriggerClipboard = 1,
    kWriteFileSourceNamedClipboard = 2,
    kWriteFileSourceVariable = 3,
    kWriteFileSourceText = 4,
    kWriteFileSourceStyledText = 5,
};
inline constexpr const char* kWriteFileSourceTypeNames[] = {
    "Clipboard", "TriggerClipboard", "NamedClipboard", "Variable", "Text", "StyledText"};
inline constexpr PlistEnum<WriteFileSourceType> kWriteFileSourceTypes{kWriteFileSourceTypeNames,
                                                                      kWriteFileSourceClipboard};

enum WriteFileFormatType : int32_t
{
    kWriteFileFormatPlainText = 0,
    kWriteFileFormatRTF = 1,
    kWriteFileFormatRTFD = 2,
    kWriteFileFormatSimpleText = 3,
    kWriteFileFormatHTML = 4,
    kWriteFileFormatWebArchive = 5,
    kWriteFileFormatWordDoc = 6,
    kWriteFileFormatWordML = 7,
    kWriteFileFormatOfficeOpenXML = 8,
    kWriteFileFormatOpenDocument = 9,
    kWriteFileFormatPNG = 10,
    kWriteFileFormatTIFF = 11,
    kWriteFileFormatJPEG = 12,
    kWriteFileFormatBMP = 13,
    kWriteFileFormatGIF = 14,
};
inline constexpr const char* kWriteFileFormatTypeNames[] = {
    "PlainText",     "RTF",          "RTFD", "SimpleText", "HTML", "WebArchive", "WordDoc", "WordML",
    "OfficeOpenXML", "OpenDocument", "PNG",  "TIFF",       "JPEG", "BMP",        "GIF"};
// The older naming, still read from "Format": indexes 5 to 8 carry other names.
inline constexpr const char* kWriteFileBadFormatTypeNames[] = {
    "PlainText",  "RTF",          "RTFD", "SimpleText", "HTML", "WordDoc", "WordML", "OfficeOpenXML",
    "WebArchive", "OpenDocument", "PNG",  "TIFF",       "JPEG", "BMP",     "GIF"};
inline constexpr PlistEnum<WriteFileFormatType> kWriteFileFormatTypes{kWriteFileFormatTypeNames,
                                                                      kWriteFileFormatPlainText};
inline constexpr PlistEnum<WriteFileFormatType> kWriteFileBadFormatTypes{kWriteFileBadFormatTypeNames,
                                                                         kWriteFileFormatPlainText};

enum WriteFileEncodingType : int32_t
{
    kWriteFileEncodingMacRoman = 0,
    kWriteFileEncodingLatin1 = 1,
    kWriteFileEncodingUTF8 = 2,
    kWriteFileEncodingUTF16 = 3,
};
inline constexpr const char* kWriteFileEncodingTypeNames[] = {"MacRoman", "Latin1", "UTF8", "UTF16"};
inline constexpr PlistEnum<WriteFileEncodingType> kWriteFileEncodingTypes{kWriteFileEncodingTypeNames,
                                                                          kWriteFileEncodingUTF8};

QVStringEncoding StringEncodingForWriteFileEncoding(WriteFileEncodingType encoding);

namespace WriteFileFormats
{
// The bytes of a single-file text format (PlainText, RTF, HTML); for the formats without a
// writer here, "<format> is not available on this system".
QVResult<QByteArray> TextDocumentData(const QVStyledText& text, WriteFileFormatType format,
                                      WriteFileEncodingType encoding);
// A finished file or package written beside its destination under a hidden temporary name,
// waiting to be renamed into place; removed when it goes away unplaced.
using PendingItem = PendingFile;

// Writes `data` (synced to disk) to a new file beside `path`.
QVResult<PendingItem> WriteTemporaryFile(const QString& path, const QByteArray& data);
// Writes the RTFD package (a folder holding TXT.rtf and the attachments) beside `path`.
QVResult<PendingItem> WriteTemporaryRTFDPackage(const QString& path, const QVStyledText& text);
} // namespace WriteFileFormats

class AWriteFile : public HActionOf<AWriteFile, HActionType::WriteFile>
{
public:
    AWriteFile() { TakeFieldDefaults(); }
    // The catalogue's two variants: write a typed text, appending, or write the clipboard.
    explicit AWriteFile(bool appendText);

    float DoAction() override;
    QString GetNewActionTitle() const override;
    QString InternalGetActionDescriptionString() const override;
    QStringList GetAddActionByNameExtraSearchString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    QString GetActionDescriptionShortString() const;

    virtual void SetVariable(const QString& name) { mVariable = name; }
    virtual QString GetVariable() const { return mVariable.GetName(); }

    // Choosing a named clipboard looks its clipboard up again, as a new action's would be.
    void SetSource(WriteFileSourceType source);
    WriteFileSourceType GetSource() const { return mSource; }
    // Whether the action writes its own typed text rather than a clipboard or a variable.
    bool ProcessesText() const { return mSource == kWriteFileSourceText || mSource == kWriteFileSourceStyledText; }
    const StyledTextSource& GetText() const { return mText; }
    void SetText(const StyledTextSource& text) { mText = text; }
    const QString& GetDestination() const { return mDestination; }
    WriteFileEncodingType GetEncoding() const { return mEncoding; }
    bool GetAppend() const { return mAppend; }
    const ClipboardReference& GetClipboardReference() const { return mClipboard; }
    // The named clipboard's UID, empty without one; the pane's choice of another.
    QString GetClipboardUID() const { return mClipboard.GetClipboardUID(); }
    void SetClipboardUID(const QString& uid) { mClipboard.SetClipboardUID(uid); }
    TokenTextProcessingModeType GetProcessingMode() const { return mProcessingMode; }
    void SetProcessingMode(TokenTextProcessingModeType mode) { mProcessingMode = mode; }
    void UpdateToDefaultValues(bool forNewAction) override;
    void SetDestination(const QString& destination) { mDestination = destination; }
    void SetFormat(WriteFileFormatType format) { mFormat = format; }
    WriteFileFormatType GetFormat() const { return mFormat; }
    void SetEncoding(WriteFileEncodingType encoding) { mEncoding = encoding; }
    void SetAppend(bool append) { mAppend = append; }
    // The format actually written: plain text when appending, and for text sources that name an
    // image format.
    WriteFileFormatType EffectiveFormat() const;

private:
    friend HActionOf;
    static const PlistFields<AWriteFile>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const AWriteFile& from);
    // The source as styled text, adding token values to `credit`; none when there is no text.
    std::optional<QVStyledText> SourceText(float& credit);
    // Moves whatever is at `path` to the Trash; false (having failed the action) when something
    // is still there.
    bool ClearDestination(const QString& path);
    // Puts the finished item at `path`, the item there before going to the Trash. A file there
    // gets its second name in the Trash first and is then replaced in one rename, so the path
    // never stands empty, whenever the engine stops; a folder, or a file the Trash cannot link
    // (another file system), is moved to the Trash before the item is placed. A failure to place
    // it fails the action with `failure` of the error's text; false when the action failed.
    bool PlaceOver(WriteFileFormats::PendingItem& pending, const QString& path,
                   const std::function<QString(const QString&)>& failure);

    WriteFileSourceType mSource = kWriteFileSourceClipboard;
    ClipboardReference mClipboard;
    StyledTextSource mText;
    VariableContainer mVariable{QStringLiteral("VarName")};
    QString mDestination;
    WriteFileFormatType mFormat = kWriteFileFormatPlainText;
    WriteFileEncodingType mEncoding = kWriteFileEncodingUTF8;
    bool mAppend{};
    TokenTextProcessingModeType mProcessingMode{};
};
