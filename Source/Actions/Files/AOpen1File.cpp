#include "Actions/Files/AOpen1File.h"

#include <mutex>

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "Actions/Web/AOpenURL.h"
#include "Defines/QVPreferences.h"
#include "MFramework/QVIconRegistry.h"
#include "MFramework/XIcon.h"
#include "Platform/Clock.h"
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
const QString kPathKey = QStringLiteral("Path");
const QString kNewFileKey = QStringLiteral("NewFile");
const QString kIsDefaultApplicationKey = QStringLiteral("IsDefaultApplication");
const QString kApplicationKey = QStringLiteral("Application");

QString OrNull(const std::optional<QString>& text)
{
    return text.value_or(QStringLiteral("(null)"));
}
} // namespace

QV_DEFINE_ACTION_MAKER(AOpen1File)
{
    Q_UNUSED(kind);
    return std::make_unique<AOpen1File>();
}

const PlistFields<AOpen1File>& AOpen1File::Fields()
{
    static const PlistFields<AOpen1File> fields{};
    return fields;
}

void AOpen1File::SaveOtherKeys(QVariantMap& dictionary) const
{
    dictionary.insert(kPathKey, mPath);
    dictionary.insert(kIsDefaultApplicationKey, mDefaultApplication);
    if (!mDefaultApplication)
        dictionary.insert(kApplicationKey, mApplication.CopyToPropertyList());
}

void AOpen1File::LoadOtherKeys(const QVariantMap& dictionary)
{
    mPath = FileReference::LoadPathFromDictionary(dictionary, kNewFileKey, kPathKey);
    mDefaultApplication = PlistBool(dictionary.value(kIsDefaultApplicationKey)).value_or(true);
    mApplication.Reset();
    if (const std::optional<QVariantMap> application = PlistDictionary(dictionary.value(kApplicationKey)))
    {
        mApplication.LoadFromPropertyList(*application);
        if (!mApplication.HasValue())
            mDefaultApplication = true;
    }
}

void AOpen1File::CopyOtherMembers(const AOpen1File& from)
{
    mPath = from.mPath;
    mDefaultApplication = from.mDefaultApplication;
    mApplication = from.mApplication;
}

QString AOpen1File::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("qvOpen1FileTitleFormat")), mPath);
}

XIcon AOpen1File::GetActionDescriptionXIcon() const
{
    const std::optional<QString> path = FileReference::PathToActualPath(mPath);
    if (path && qvr::existsPath(*path))
        return XIcon(path, QVIconRegistry::kGenericDocument);
    return HBaseAction::GetActionDescriptionXIcon();
}

void AOpen1File::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mPath);
}

float AOpen1File::DoAction()
{
    mStart = Platform::Clock::Get().EventTime();
    mDelay = QVPreferences::Get(QVPreferences::kOpenFileDelayID);
    std::optional<QString> path = FileReference::PathToActualPath(mPath);
    if (path && !qvr::existsPath(*path))
        path.reset();
    // A chosen application that cannot be found leaves the item to its default application.
    const std::optional<QString> application = mDefaultApplication ? std::nullopt : mApplication.GetPath();
    if (!path)
    {
        ThisActionFailed(QVFormat(qvr::localized(QStringLiteral("OpenFileFailedNonExistentPath")), mPath,
                                  OrNull(application)));
        return 10;
    }
    mOpenedPath = *path;
    mHanded = std::make_shared<std::optional<bool>>();
    if (!OpenWithApplication(*path, application, mHanded))
    {
        mHanded.reset();
        ThisActionFailed(QVFormat(qvr::localized(application ? QStringLiteral("OpenFileFailedPathApp")
                                                             : QStringLiteral("OpenFileFailedPath")),
                                  *path, OrNull(application)));
    }
    return 10;
}

bool AOpen1File::IsActionCompleted()
{
    const double now = Platform::Clock::Get().EventTime();
    if (mHanded && !mHanded->has_value() && now <= mStart + kOpenHandlerAnswerWait)
        return false;
    if (mHanded && mHanded->has_value() && !**mHanded)
    {
        mHanded.reset();
        ThisActionFailed(QVFormat(qvr::localized(QStringLiteral("OpenFileFailedPath")), mOpenedPath,
                                  QStringLiteral("(null)")));
        return true;
    }
    return now > mStart + mDelay;
}

void AOpen1File::ActionAborted()
{
    mHanded.reset();
}
