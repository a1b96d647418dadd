#include "Actions/Files/AReadFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Defines/QVPreferences.h"
#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "MFramework/TriggerClipboard.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/QVFormat.h"
#include "Utility/Files/FileReference.h"
#include "Utility/Files/QVPathExtension.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVRTFDContainer.h"
#include "Utility/Text/QVRTFReader.h"
#include "Utility/Text/QVStyledText.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Text/TextFileDecoding.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XRegularFile.h"

namespace
{
const QString kVariableKey = QStringLiteral("Variable");
const QString kNameKey = QStringLiteral("Name");
const QString kDisplayNameKey = QStringLiteral("RedundandDisplayName");

const QString kReadFileActionTooLarge = QStringLiteral("larger than the");

// The contents of the regular file at `path`, read on the main thread: what stands at the path
// is opened without blocking and checked through the descriptor (a FIFO swapped in after a stat
// would otherwise freeze the engine), and a file over the engine's bound is refused by its size
// before anything is read.
QVResult<QByteArray> ReadFileActionContents(const QString& path)
{
    QVResult<XRegularFile> file = XRegularFile::Open(path, O_RDONLY, XRegularFile::Links::Follow);
    if (!file)
        return QVFailure(file.error().endsWith(u"is not a regular file")
                             ? QStringLiteral("the item is not a regular file")
                             : file.error());
    const qint64 bound = std::max<qint64>(0, QVPreferences::Get(QVPreferences::kReadFileMaximumSizeID));
    if (file->Size() > bound)
        return QVFailure(QVFormat("the file is %@ (%lld bytes), %@ %@ that Read File reads", XFileSizeText(file->Size()),
                                  (long long)file->Size(), kReadFileActionTooLarge, XFileSizeText(bound)));
    QVResult<QByteArray> bytes = file->ReadAll(bound);
    if (!bytes)
        return QVFailure(bytes.error());
    return bytes;
}

// The styled text of an RTFD package as Write File makes it: TXT.rtf and its attachments, each a
// plain file in the folder (links and sub-folders are passed over).
std::optional<QVStyledText> ReadRTFDPackage(const QString& folder)
{
    const QVResult<QByteArray> text = ReadFileActionContents(folder + QStringLiteral("/TXT.rtf"));
    if (!text)
        return std::nullopt;
    QVRTFReader::Attachments attachments;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& entry : entries)
    {
        if (entry.fileName() == u"TXT.rtf" || int(attachments.size()) >= QVRTFDContainer::kMaximumEntries)
            continue;
        QVResult<QByteArray> attachment = XReadRegularFile(
            entry.filePath(), QVPreferences::Get(QVPreferences::kReadFileMaximumSizeID), XRegularFile::Links::Refuse);
        if (attachment)
            attachments.emplace(entry.fileName(), std::move(*attachment));
    }
    QVResult<QVStyledText> styled = QVRTFReader::Read(*text, &attachments);
    if (!styled)
        return std::nullopt;
    return *styled;
}
} // namespace

QV_DEFINE_ACTION_MAKER(AReadFile)
{
    Q_UNUSED(kind);
    return std::make_unique<AReadFile>();
}

const PlistFields<AReadFile>& AReadFile::Fields()
{
    static const PlistFields<AReadFile> fields{
        PlistKey<&AReadFile::mDestination>(QStringLiteral("Destination"), kReadFileDestinationTypes,
                                           PlistWrite::Always),
        PlistKey<&AReadFile::mSource>(QStringLiteral("Source"), QString(""), PlistWrite::Always),
    };
    return fields;
}

void AReadFile::SaveOtherKeys(QVariantMap& dictionary) const
{
    if (mDestination == kReadFileDestinationVariable)
        mVariable.SaveToDictionary(dictionary, kVariableKey);
    if (mDestination == kReadFileDestinationNamedClipboard)
        mClipboard.SaveToDictionary(dictionary, kNameKey, kDisplayNameKey);
}

void AReadFile::LoadOtherKeys(const QVariantMap& dictionary)
{
    if (mDestination == kReadFileDestinationVariable)
        mVariable.LoadFromDictionary(dictionary, kVariableKey, QStringLiteral("VarName"));
    if (mDestination == kReadFileDestinationNamedClipboard)
        mClipboard.InitializeFromDictionary(dictionary, kNameKey, kDisplayNameKey);
}

void AReadFile::CopyOtherMembers(const AReadFile& from)
{
    mVariable = from.mVariable;
    mClipboard = from.mClipboard;
}

QString AReadFile::InternalGetActionDescriptionString() const
{
    switch (mDestination)
    {
    case kReadFileDestinationTriggerClipboard:
        return qvr::localized(QStringLiteral("qvReadFileToTriggerClipboardTitleFormat"));
    case kReadFileDestinationNamedClipboard:
        return QVFormat(qvr::localized(QStringLiteral("qvReadFileToNamedClipboardTitleFormat")),
                        mClipboard.GetClipboardName());
    case kReadFileDestinationVariable:
        return QVFormat(qvr::localized(QStringLiteral("qvReadFileToVariableTitleFormat")),
                        mVariable.GetName());
    case kReadFileDestinationClipboard:
        break;
    }
    return qvr::localized(QStringLiteral("qvReadFileToSystemClipboardTitleFormat"));
}

QStringList AReadFile::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("load")};
}

void AReadFile::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mSource);
    if (mDestination == kReadFileDestinationVariable)
        searchee.Add(mVariable.GetName());
    else if (mDestination == kReadFileDestinationNamedClipboard)
        searchee.Add(mClipboard.GetClipboardName());
}

float AReadFile::DoAction()
{
    const std::optional<QString> resolved = FileReference::PathToActualPath(mSource);
    const QString path = resolved ? *resolved : TokenText::GetResult(mSource);
    if (!resolved || !qvr::qvr_pathIsAbsolute(path))
    {
        ThisActionFailed(QVFormat("Read File action failed because source is not a full path %@", path));
        return 0;
    }

    if (mDestination == kReadFileDestinationVariable)
    {
        QVResult<QString> text = QVFailure(QStringLiteral("no such file"));
        if (QFileInfo::exists(path))
        {
            QVResult<QByteArray> bytes = ReadFileActionContents(path);
            text = bytes ? DecodeTextFileData(*bytes) : QVResult<QString>(QVFailure(bytes.error()));
        }
        if (!text)
            ThisActionFailed(
                QVFormat("Read File action failed to read text file with error %@", text.error()));
        else
            QVVariables::Set(VariableInstanceInformation::FromCurrent(), mVariable.GetName(), *text,
                             QVVariables::kFromEngineAction);
        return 10;
    }

    std::shared_ptr<XClipboardDataSet> set;
    if (QFileInfo(path).isDir())
    {
        if (path.endsWith(QLatin1String(".rtfd"), Qt::CaseInsensitive))
            if (const std::optional<QVStyledText> styled = ReadRTFDPackage(path))
                set = XClipboardDataSet::MakeShared(*styled);
    }
    else
    {
        const QVResult<QByteArray> bytes = ReadFileActionContents(path);
        if (!bytes && bytes.error().contains(kReadFileActionTooLarge))
        {
            ThisActionFailed(QVFormat("Read File action failed to read file %@ (%@)", path, bytes.error()));
            return 10;
        }
        if (bytes)
            set = XClipboardDataSet::MakeSharedFromFileData(path, *bytes);
    }
    if (!set || set->IsNoFlavors())
    {
        ThisActionFailed(QVFormat("Read File action failed to read file %@", path));
        return 10;
    }
    switch (mDestination)
    {
    case kReadFileDestinationClipboard:
    case kReadFileDestinationVariable:
        XClipboardHistory::PlaceInClipboard(set, false);
        break;
    case kReadFileDestinationTriggerClipboard:
        if (const QVResult<void> placed = TriggerClipboard::SetFromClipboardDataSet(set); !placed)
            ThisActionFailed(
                QVFormat("Read File action failed to set Trigger Clipboard with error %@", placed.error()));
        break;
    case kReadFileDestinationNamedClipboard:
    {
        mClipboard.UpdateClipboardReference(false);
        if (const std::shared_ptr<CSClipboardDataSet> clip = mClipboard.GetOrCreateClipboardDataSet())
        {
            clip->SetClipboardDataSet(set);
            CSClipboardDomain::SaveClipData(QStringLiteral("EngineAction"));
        }
        else
            ThisActionFailed(QVFormat("Read File action failed to set Named Clipboard with %@",
                                      mClipboard.GetClipboardName()));
        break;
    }
    }
    return 10;
}

void AReadFile::SetDestination(ReadFileDestinationType destination)
{
    mDestination = destination;
    if (destination == kReadFileDestinationNamedClipboard)
        mClipboard.UpdateClipboardReference(false);
}

void AReadFile::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mClipboard.UpdateClipboardReference(forNewAction);
    mVariable.UpdateToDefaultValues(forNewAction);
}
