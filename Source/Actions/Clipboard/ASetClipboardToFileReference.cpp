#include "Actions/Clipboard/ASetClipboardToFileReference.h"

#include <QFileInfo>

#include "MFramework/XClipboardDataSet.h"
#include "Utility/Files/FileReference.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kTargetPrefix = QStringLiteral("Target");
const QString kPathKey = QStringLiteral("Path");
constexpr float kCredit = 5;
} // namespace

QV_DEFINE_ACTION_MAKER(ASetClipboardToFileReference)
{
    Q_UNUSED(kind);
    return std::make_unique<ASetClipboardToFileReference>();
}

ASetClipboardToFileReference::ASetClipboardToFileReference() = default;

const PlistFields<ASetClipboardToFileReference>& ASetClipboardToFileReference::Fields()
{
    static const PlistFields<ASetClipboardToFileReference> fields{};
    return fields;
}

void ASetClipboardToFileReference::CopyOtherMembers(const ASetClipboardToFileReference& from)
{
    mTarget = from.mTarget;
    mPath = from.mPath;
}

void ASetClipboardToFileReference::SaveOtherKeys(QVariantMap& dictionary) const
{
    FileReference::SavePathToDictionary(dictionary, mPath, kPathKey);
    mTarget.SaveToDictionary(dictionary, kTargetPrefix);
}

void ASetClipboardToFileReference::LoadOtherKeys(const QVariantMap& dictionary)
{
    mPath = FileReference::LoadPathFromDictionary(dictionary, std::nullopt, kPathKey);
    mTarget.InitializeFromDictionary(dictionary, kTargetPrefix);
}

QString ASetClipboardToFileReference::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("qvClipboardToFileReferenceTitleFormat")).toUtf8().constData(),
                    mTarget.GetDisplayName(), mPath);
}

void ASetClipboardToFileReference::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mPath);
    mTarget.AddMatchStrings(searchee);
}

float ASetClipboardToFileReference::DoAction()
{
    std::optional<QString> path = FileReference::PathToActualPath(mPath);
    if (path && !QFileInfo::exists(*path))
        path.reset();
    if (!path)
    {
        ThisActionFailed(QVFormat(
            qvr::localized(QStringLiteral("ClipboardToFileReferenceNonExistentPath")).toUtf8().constData(), mPath));
        return kCredit;
    }
    const auto dataSet = XClipboardDataSet::MakeShared(XClipboardDataSetSourceKind::kFileReference, *path);
    if (!dataSet)
    {
        QVAssertText(false, "clip");
        return 0;
    }
    if (const QVResult<void> written = mTarget.WriteClipboardDataSet(dataSet); !written)
        ThisActionFailed(QVFormat(
            qvr::localized(QStringLiteral("ClipboardToFileReferenceWriteFailed")).toUtf8().constData(),
            written.error()));
    return kCredit;
}
