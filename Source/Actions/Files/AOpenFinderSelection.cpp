#include "Actions/Files/AOpenFinderSelection.h"

#include <mutex>

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "Actions/Web/AOpenURL.h"
#include "Defines/QVPreferences.h"
#include "MFramework/XIcon.h"
#include "Platform/Clock.h"
#include "Platform/Desktop.h"
#include "Platform/FileOpener.h"
#include "Platform/QVFormat.h"
#include "Utility/Files/FileReference.h"
#include "Utility/Files/QVPathExtension.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kOpenFinderSelectionApplicationKey = QStringLiteral("Application");
const QString kTargetingTypeKey = QStringLiteral("TargetingType");
const QString kTargetApplicationKey = QStringLiteral("TargetApplication");
const QString kIsCurrentApplicationKey = QStringLiteral("IsCurrentApplication");
const QString kSelectionNotAvailable =
    QStringLiteral("The file manager's selection is not available on this system");
const QString kFileManagerBundleID = QStringLiteral("com.apple.finder");

// Where a provider of the file manager's selection would start its request; the answer comes
// back under the token as a list of paths. There is none here: the selection is empty.
void RequestFileManagerSelection(unsigned long long token)
{
    static std::once_flag logged;
    std::call_once(logged, [] { QVLog("always", "%@", kSelectionNotAvailable); });
    ThreadDataHolder::Finished(token, QVariantList{});
}
} // namespace

QV_DEFINE_ACTION_MAKER(AOpenFinderSelection)
{
    Q_UNUSED(kind);
    return std::make_unique<AOpenFinderSelection>();
}

AOpenFinderSelection::~AOpenFinderSelection()
{
    mSelection.AbandonToken();
}

const PlistFields<AOpenFinderSelection>& AOpenFinderSelection::Fields()
{
    static const PlistFields<AOpenFinderSelection> fields{};
    return fields;
}

void AOpenFinderSelection::SaveOtherKeys(QVariantMap& dictionary) const
{
    mTarget.SaveToDictionary(dictionary, kTargetingTypeKey, kTargetApplicationKey);
}

void AOpenFinderSelection::LoadOtherKeys(const QVariantMap& dictionary)
{
    if (const std::optional<bool> current = PlistBool(dictionary.value(kIsCurrentApplicationKey)))
    {
        mTarget = ApplicationTarget();
        if (!*current)
        {
            XApplicationIdentifier application;
            if (const std::optional<QVariantMap> stored = PlistDictionary(dictionary.value(kOpenFinderSelectionApplicationKey)))
                application.LoadFromPropertyList(*stored);
            if (application.HasValue())
            {
                mTarget.SetKind(kApplicationTargetSpecific);
                mTarget.SetTargetApplication(application);
            }
        }
        return;
    }
    mTarget.InitializeFromDictionary(dictionary, kTargetingTypeKey, kTargetApplicationKey);
}

void AOpenFinderSelection::CopyOtherMembers(const AOpenFinderSelection& from)
{
    mTarget = from.mTarget;
}

QString AOpenFinderSelection::InternalGetActionDescriptionString() const
{
    if (mTarget.GetKind() == kApplicationTargetSpecific)
        return QVFormat(qvr::localized(QStringLiteral("qvOpenFinderSelectionTitleFormat")),
                        mTarget.GetTargetApplication().GetName());
    return qvr::localized(QStringLiteral("kOpenFinderSelectionTargetCurrentApplication"));
}

XIcon AOpenFinderSelection::GetActionDescriptionXIcon() const
{
    return mTarget.GetXIcon();
}

float AOpenFinderSelection::DoAction()
{
    mSelection.AbandonToken();
    mSelection = ThreadDataHolder();
    RequestFileManagerSelection(mSelection.Start());
    return 10;
}

bool AOpenFinderSelection::IsActionCompleted()
{
    const QVariant result = mSelection.IsFinished();
    if (!result.isValid())
        return false;
    QStringList targets;
    for (const QVariant& item : result.toList())
        if (item.typeId() == QMetaType::QString && !item.toString().isEmpty())
            targets
                << QUrl::fromLocalFile(XAlias::StandardizePath(item.toString())).toString(QUrl::FullyEncoded);
    mSelection.AbandonToken();
    mSelection = ThreadDataHolder();
    if (targets.isEmpty())
        return true;
    const XApplicationIdentifier application = mTarget.GetTargetApplication();
    if (mTarget.GetKind() == kApplicationTargetFront ||
        application.GetBundleIdentifier() == kFileManagerBundleID)
    {
        for (const QString& target : targets)
            (void)Platform::OpenWithDefaultApplication(target);
        return true;
    }
    const std::optional<QString> path = application.GetPath();
    if (!path)
    {
        QVAssertMessage(false, "application URL");
        return true;
    }
    (void)Platform::XDesktop::Current().LaunchApplication(*path, targets);
    return true;
}

void AOpenFinderSelection::ActionAborted()
{
    mSelection.AbandonToken();
}
