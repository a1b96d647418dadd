#include "Actions/Files/AWriteFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/TriggerClipboard.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/QVFormat.h"
#include "Platform/Workspace.h"
#include "Utility/Files/FileReference.h"
#include "Utility/Files/QVPathExtension.h"
#include "Utility/Files/QVSystemFolderExtension.h"
#include "Utility/Images/QVImageExtensions.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVHTMLWriter.h"
#include "Utility/Text/QVRTFWriter.h"
#include "Utility/Text/QVStyledText.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kSourceKey = QStringLiteral("Source");
const QString kFormatKey = QStringLiteral("Format");
const QString kFormat2Key = QStringLiteral("Format2");
const QString kEncodingKey = QStringLiteral("Encoding");
const QString kTextKey = QStringLiteral("Text");
const QString kStyledTextKey = QStringLiteral("StyledText");
const QString kWriteFileVariableKey = QStringLiteral("Variable");
const QString kWriteFileNameKey = QStringLiteral("Name");
const QString kWriteFileDisplayNameKey = QStringLiteral("RedundandDisplayName");

// Written files get the usual mode of a user's document.
constexpr mode_t kFileMode = 0644;
constexpr mode_t kFolderMode = 0755;

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

bool ExistsNoFollow(const QString& path)
{
    struct stat info
    {
    };
    return lstat(Native(path).constData(), &info) == 0;
}

QString ErrorText(int error)
{
    return QString::fromLocal8Bit(strerror(error));
}

bool IsTextSource(WriteFileSourceType source)
{
    return source == kWriteFileSourceVariable || source == kWriteFileSourceText ||
           source == kWriteFileSourceStyledText;
}

bool IsImageFormat(WriteFileFormatType format)
{
    return format >= kWriteFileFormatPNG && format <= kWriteFileFormatGIF;
}

// Formats whose document is a folder: an item of any kind at the destination is replaced.
bool IsPackageFormat(WriteFileFormatType format)
{
    return format == kWriteFileFormatRTFD || format == kWriteFileFormatWebArchive ||
           format == kWriteFileFormatWordML || format == kWriteFileFormatOfficeOpenXML;
}

qvr::BitmapFileType BitmapTypeFor(WriteFileFormatType format)
{
    switch (format)
    {
    case kWriteFileFormatTIFF:
        return qvr::BitmapFileType::TIFF;
    case kWriteFileFormatJPEG:
        return qvr::BitmapFileType::JPEG;
    case kWriteFileFormatBMP:
        return qvr::BitmapFileType::BMP;
    case kWriteFileFormatGIF:
        return qvr::BitmapFileType::GIF;
    default:
        return qvr::BitmapFileType::PNG;
    }
}

int WriteNewFileAt(int folder, const QString& name, const QByteArray& data)
{
    const int fd = openat(folder, Native(name).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    if (fd < 0)
        return errno;
    const bool written = AtomicFileWriter::WriteAll(fd, {&data, 1}) && fsync(fd) == 0;
    const int saved = errno;
    if (close(fd) != 0 || !written)
        return written ? EIO : saved;
    return 0;
}

QString UnavailableFormatName(WriteFileFormatType format)
{
    switch (format)
    {
    case kWriteFileFormatSimpleText:
        return QStringLiteral("SimpleText");
    case kWriteFileFormatWebArchive:
        return QStringLiteral("Web archive");
    case kWriteFileFormatWordDoc:
        return QStringLiteral("Word 97");
    case kWriteFileFormatWordML:
        return QStringLiteral("Word 2003 XML");
    case kWriteFileFormatOfficeOpenXML:
        return QStringLiteral("Office Open XML");
    case kWriteFileFormatOpenDocument:
        return QStringLiteral("OpenDocument");
    default:
        return QString();
    }
}
} // namespace

QVStringEncoding StringEncodingForWriteFileEncoding(WriteFileEncodingType encoding)
{
    switch (encoding)
    {
    case kWriteFileEncodingMacRoman:
        return kQVMacOSRomanStringEncoding;
    case kWriteFileEncodingLatin1:
        return kQVISOLatin1StringEncoding;
    case kWriteFileEncodingUTF16:
        return kQVUnicodeStringEncoding;
    case kWriteFileEncodingUTF8:
        break;
    }
    return kQVUTF8StringEncoding;
}

namespace WriteFileFormats
{
QVResult<QByteArray> TextDocumentData(const QVStyledText& text, WriteFileFormatType format,
                                      WriteFileEncodingType encoding)
{
    switch (format)
    {
    case kWriteFileFormatPlainText:
        if (encoding == kWriteFileEncodingUTF8)
        {
            // Qt's encoder reports an unpaired surrogate, which UTF-8 cannot carry.
            QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
            QByteArray data = encoder.encode(text.String());
            if (!encoder.hasError())
                return data;
        }
        else if (auto data =
                     qvr::dataUsingEncoding(text.String(), StringEncodingForWriteFileEncoding(encoding)))
            return *data;
        return QVFailure(
            QVFormat("the text cannot be written in the encoding %s", kWriteFileEncodingTypeNames[encoding]));
    case kWriteFileFormatRTF:
        return QVRTFWriter::Write(text);
    case kWriteFileFormatHTML:
        return QByteArray("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n</head>\n<body>\n") +
               QVHTMLWriter::Write(text).toUtf8() + QByteArray("\n</body>\n</html>\n");
    default:
        break;
    }
    const QString name = UnavailableFormatName(format);
    return QVFailure(QVFormat("%@ is not available on this system",
                              name.isEmpty() ? QStringLiteral("This format") : name));
}

QVResult<PendingItem> WriteTemporaryFile(const QString& path, const QByteArray& data)
{
    return AtomicFileWriter::WriteBeside(path, {&data, 1}, kFileMode);
}

QVResult<PendingItem> WriteTemporaryRTFDPackage(const QString& path, const QVStyledText& text)
{
    QVRTFWriter::Attachments attachments;
    const QByteArray rtf = QVRTFWriter::Write(text, &attachments);
    QByteArray temporary = AtomicFileWriter::TemporaryTemplate(path);
    if (!mkdtemp(temporary.data()))
        return QVFailure(ErrorText(errno));
    PendingItem pending(temporary, true);
    const int folder = open(temporary.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return QVFailure(ErrorText(errno));
    int error = WriteNewFileAt(folder, QStringLiteral("TXT.rtf"), rtf);
    for (const auto& [name, bytes] : attachments)
    {
        if (error != 0)
            break;
        // The writer names attachments "N name" without separators; anything else stays out.
        if (name.isEmpty() || name.contains(u'/') || name == u"." || name == u".." || name == u"TXT.rtf")
            continue;
        error = WriteNewFileAt(folder, name, bytes);
    }
    if (error == 0 && fchmod(folder, kFolderMode) != 0)
        error = errno;
    if (error == 0 && fsync(folder) != 0)
        error = errno;
    close(folder);
    if (error != 0)
        return QVFailure(ErrorText(error));
    return pending;
}

} // namespace WriteFileFormats

QV_DEFINE_ACTION_MAKER(AWriteFile)
{
    Q_UNUSED(kind);
    return std::make_unique<AWriteFile>();
}

const PlistFields<AWriteFile>& AWriteFile::Fields()
{
    static const PlistFields<AWriteFile> fields{
        PlistKey<&AWriteFile::mDestination>(QStringLiteral("Destination"), QString(""), PlistWrite::Always),
        PlistKey<&AWriteFile::mAppend>(QStringLiteral("Append"), false, PlistWrite::Always),
        PlistKey<&AWriteFile::mProcessingMode>(QStringLiteral("ProcessingMode"), kTokenTextProcessingModes,
                                               PlistWrite::IfNotDefault),
    };
    return fields;
}

void AWriteFile::SaveOtherKeys(QVariantMap& dictionary) const
{
    dictionary.insert(kSourceKey, kWriteFileSourceTypes.StoredName(mSource));
    dictionary.insert(kFormatKey, kWriteFileBadFormatTypes.StoredName(mFormat));
    dictionary.insert(kFormat2Key, kWriteFileFormatTypes.StoredName(mFormat));
    dictionary.insert(kEncodingKey, kWriteFileEncodingTypes.StoredName(mEncoding));
    if (mSource == kWriteFileSourceText || mSource == kWriteFileSourceStyledText)
        mText.SaveToDictionary(dictionary, kTextKey, kStyledTextKey);
    if (mSource == kWriteFileSourceVariable)
        mVariable.SaveToDictionary(dictionary, kWriteFileVariableKey);
    if (mSource == kWriteFileSourceNamedClipboard)
        mClipboard.SaveToDictionary(dictionary, kWriteFileNameKey, kWriteFileDisplayNameKey);
}

void AWriteFile::LoadOtherKeys(const QVariantMap& dictionary)
{
    const std::optional<WriteFileSourceType> source =
        kWriteFileSourceTypes.Find(dictionary.value(kSourceKey));
    if (!source)
        throw XException(QStringLiteral("good"), __FILE__, __LINE__);
    mSource = *source;
    std::optional<WriteFileFormatType> format = kWriteFileFormatTypes.Find(dictionary.value(kFormat2Key));
    if (!format)
        format = kWriteFileBadFormatTypes.Find(dictionary.value(kFormatKey));
    if (!format)
        throw XException(QStringLiteral("good"), __FILE__, __LINE__);
    mFormat = *format;
    const std::optional<WriteFileEncodingType> encoding =
        kWriteFileEncodingTypes.Find(dictionary.value(kEncodingKey));
    if (!encoding)
        throw XException(QStringLiteral("good"), __FILE__, __LINE__);
    mEncoding = *encoding;
    if (mSource == kWriteFileSourceText || mSource == kWriteFileSourceStyledText)
        mText.InitializeFromDictionary(dictionary, kTextKey, kStyledTextKey);
    if (mSource == kWriteFileSourceVariable)
        mVariable.LoadFromDictionary(dictionary, kWriteFileVariableKey, QStringLiteral("VarName"));
    if (mSource == kWriteFileSourceNamedClipboard)
        mClipboard.InitializeFromDictionary(dictionary, kWriteFileNameKey, kWriteFileDisplayNameKey);
}

void AWriteFile::CopyOtherMembers(const AWriteFile& from)
{
    mSource = from.mSource;
    mClipboard = from.mClipboard;
    mText = from.mText;
    mVariable = from.mVariable;
    mFormat = from.mFormat;
    mEncoding = from.mEncoding;
}

QString AWriteFile::GetNewActionTitle() const
{
    return qvr::localized(mAppend ? QStringLiteral("hkWriteFileAppend") : QStringLiteral("hkWriteFileWrite"));
}

QString AWriteFile::GetActionDescriptionShortString() const
{
    const QString operation = qvr::localized(mAppend ? QStringLiteral("qvWriteOperationAppend")
                                                     : QStringLiteral("qvWriteOperationNormal"));
    switch (mSource)
    {
    case kWriteFileSourceTriggerClipboard:
        return QVFormat(qvr::localized(QStringLiteral("qvWriteFileFromTriggerClipboardTitleFormat")),
                        operation);
    case kWriteFileSourceNamedClipboard:
        return QVFormat(qvr::localized(QStringLiteral("qvWriteFileFromNamedClipboardTitleFormat")), operation,
                        mClipboard.GetClipboardName());
    case kWriteFileSourceVariable:
        return QVFormat(qvr::localized(QStringLiteral("qvWriteFileFromVariableTitleFormat")), operation,
                        mVariable.GetName());
    case kWriteFileSourceText:
        return QVFormat(qvr::localized(QStringLiteral("qvWriteFileFromPlainTextTitleFormat")), operation);
    case kWriteFileSourceStyledText:
        return QVFormat(qvr::localized(QStringLiteral("qvWriteFileFromStyledTextTitleFormat")), operation);
    case kWriteFileSourceClipboard:
        break;
    }
    return QVFormat(qvr::localized(QStringLiteral("qvWriteFileFromSystemClipboardTitleFormat")), operation);
}

QString AWriteFile::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("qvWriteFileMakeLongTitleFormat")),
                    GetActionDescriptionShortString());
}

QStringList AWriteFile::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("save")};
}

void AWriteFile::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    if (mSource == kWriteFileSourceText || mSource == kWriteFileSourceStyledText)
        mText.AddMatchStrings(searchee);
    else if (mSource == kWriteFileSourceVariable)
        searchee.Add(mVariable.GetName());
    else if (mSource == kWriteFileSourceNamedClipboard)
        searchee.Add(mClipboard.GetClipboardName());
    searchee.Add(mDestination);
}

WriteFileFormatType AWriteFile::EffectiveFormat() const
{
    if (mAppend)
        return kWriteFileFormatPlainText;
    if (IsTextSource(mSource) && IsImageFormat(mFormat))
        return kWriteFileFormatPlainText;
    return mFormat;
}

std::optional<QVStyledText> AWriteFile::SourceText(float& credit)
{
    switch (mSource)
    {
    case kWriteFileSourceClipboard:
        if (const auto set = XClipboardHistory::Get(0))
            return set->AttributedString(true);
        return std::nullopt;
    case kWriteFileSourceTriggerClipboard:
        if (const auto set = TriggerClipboard::GetClipboardDataSet(true))
            return set->AttributedString(true);
        return std::nullopt;
    case kWriteFileSourceNamedClipboard:
    {
        mClipboard.UpdateClipboardReference(false);
        const auto clip = mClipboard.GetOrCreateClipboardDataSet();
        const auto set = clip ? clip->GetClipboardDataSet() : nullptr;
        return set ? set->AttributedString(true) : std::nullopt;
    }
    case kWriteFileSourceVariable:
    {
        float value = 0;
        const QString text =
            TokenText::GetResult(QVFormat("%%Variable%%%@%%", mVariable.GetName()), {.timeSaved = &value});
        credit += value;
        return QVStyledText::FromPlain(text);
    }
    case kWriteFileSourceText:
    {
        float value = 0;
        const QString text =
            TokenText::GetResult(mText.GetString(), {.mode = mProcessingMode, .timeSaved = &value});
        credit += value;
        return QVStyledText::FromPlain(text);
    }
    case kWriteFileSourceStyledText:
    {
        QVStyledText text = mText.CopyMutableAttributedString();
        credit += TokenText::Process(text, mProcessingMode, kNo);
        return text;
    }
    }
    return std::nullopt;
}

float AWriteFile::DoAction()
{
    const std::optional<QString> resolved = FileReference::PathToActualPath(mDestination);
    const QString path = resolved ? *resolved : TokenText::GetResult(mDestination);
    if (!resolved || !qvr::qvr_pathIsAbsolute(path))
    {
        ThisActionFailed(
            QVFormat("Write File action failed because destination is not a full path %@", path));
        return 0;
    }
    const WriteFileFormatType format = EffectiveFormat();
    if (!IsPackageFormat(format) && ExistsNoFollow(path))
    {
        const int kind = qvr::fileKind(path);
        if (kind == kQVFileKindFolder || kind == kQVFileKindPackage)
        {
            ThisActionFailed(
                QVFormat("Write File action failed because destination exists and is not a file %@", path));
            return 0;
        }
    }
    if (mAppend && ExistsNoFollow(path))
    {
        struct stat info
        {
        };
        if (stat(Native(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        {
            ThisActionFailed(
                QVFormat("Write File action failed because destination exists and is not a file %@", path));
            return 0;
        }
    }

    float credit = 10;
    if (IsImageFormat(format))
    {
        std::shared_ptr<XClipboardDataSet> set;
        if (mSource == kWriteFileSourceClipboard)
            set = XClipboardHistory::Get(0);
        else if (mSource == kWriteFileSourceTriggerClipboard)
            set = TriggerClipboard::GetClipboardDataSet(true);
        else if (mSource == kWriteFileSourceNamedClipboard)
        {
            mClipboard.UpdateClipboardReference(false);
            if (const auto clip = mClipboard.GetOrCreateClipboardDataSet())
                set = clip->GetClipboardDataSet();
        }
        const std::optional<QVImage> image = set ? set->Image() : std::nullopt;
        if (!image)
        {
            ThisActionFailed(QStringLiteral("Write File action failed to read source image"));
            return credit;
        }
        const std::optional<QByteArray> data = qvr::dataRepresentationOfType(*image, BitmapTypeFor(format));
        QVResult<WriteFileFormats::PendingItem> pending =
            data ? WriteFileFormats::WriteTemporaryFile(path, *data)
                 : QVResult<WriteFileFormats::PendingItem>(QVFailure(QString()));
        if (!pending)
        {
            ThisActionFailed(QVFormat("Write File action failed to write image to %@", path));
            return credit;
        }
        if (!PlaceOver(*pending, path,
                       [&](const QString&) { return QVFormat("Write File action failed to write image to %@", path); }))
            return 0;
        return credit;
    }

    const std::optional<QVStyledText> text = SourceText(credit);
    if (!text)
    {
        ThisActionFailed(QStringLiteral("Write File action failed to read source text"));
        return credit;
    }
    if (mAppend)
    {
        // The check above is by name; the append opens whatever is there by then without
        // blocking and refuses all but a regular file, so a FIFO swapped in cannot hold the engine.
        if (!qvr::appendToFile(text->String(), path, StringEncodingForWriteFileEncoding(mEncoding)))
            ThisActionFailed(QVFormat("Write File action failed to append text to %@", path));
        return credit;
    }
    // The new item is complete beside the destination before the old one goes to the Trash: an
    // engine stopped at any point leaves the old item or the new one at the path.
    QVResult<WriteFileFormats::PendingItem> pending = QVFailure(QString());
    if (format == kWriteFileFormatRTFD)
        pending = WriteFileFormats::WriteTemporaryRTFDPackage(path, *text);
    else
    {
        const QVResult<QByteArray> data = WriteFileFormats::TextDocumentData(*text, format, mEncoding);
        if (!data)
        {
            ThisActionFailed(QVFormat(
                "Write File failed to get file wrapper from attributed string with error %@", data.error()));
            return credit;
        }
        pending = WriteFileFormats::WriteTemporaryFile(path, *data);
    }
    if (!pending)
    {
        ThisActionFailed(QVFormat("Write File failed to write file to %@ with error %@", path, pending.error()));
        return credit;
    }
    if (!PlaceOver(*pending, path, [&](const QString& error)
                   { return QVFormat("Write File failed to write file to %@ with error %@", path, error); }))
        return 0;
    return credit;
}

bool AWriteFile::PlaceOver(WriteFileFormats::PendingItem& pending, const QString& path,
                           const std::function<QString(const QString&)>& failure)
{
    struct stat info
    {
    };
    if (!pending.IsFolder() && lstat(Native(path).constData(), &info) == 0 && !S_ISDIR(info.st_mode))
    {
        if (const QVResult<QString> linked = Platform::LinkIntoTrash(path); linked)
        {
            if (const QVResult<void> replaced = pending.Replace(path); !replaced)
            {
                ThisActionFailed(failure(replaced.error()));
                return false;
            }
            return true;
        }
    }
    if (!ClearDestination(path))
        return false;
    if (const QVResult<void> placed = pending.Place(path); !placed)
    {
        ThisActionFailed(failure(placed.error()));
        return false;
    }
    return true;
}

bool AWriteFile::ClearDestination(const QString& path)
{
    if (!ExistsNoFollow(path))
        return true;
    const QVResult<QString> trashed = Platform::MoveToTrash(path);
    if (!trashed)
        QVLog("always", "Write File could not trash %@: %@", path, trashed.error());
    if (!ExistsNoFollow(path))
        return true;
    ThisActionFailed(QVFormat(
        "Write File action failed because destination remains even after attempts to trash it %@", path));
    return false;
}

AWriteFile::AWriteFile(bool appendText)
    : mSource(appendText ? kWriteFileSourceText : kWriteFileSourceClipboard)
{
    TakeFieldDefaults();
    mAppend = appendText;
}

void AWriteFile::SetSource(WriteFileSourceType source)
{
    mSource = source;
    if (source == kWriteFileSourceNamedClipboard)
        mClipboard.UpdateClipboardReference(false);
}

void AWriteFile::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mClipboard.UpdateClipboardReference(forNewAction);
    mVariable.UpdateToDefaultValues(forNewAction);
}
