#include "MFramework/ApplicationTarget.h"

#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"
#include "XCAF/XRunningApplicationsList.h"

namespace
{

const QString kFront = QStringLiteral("Front");
const QString kSpecific = QStringLiteral("Specific");

} // namespace

const XApplicationIdentifier& ApplicationTarget::GetTargetApplication() const
{
    // Never destroyed: targets may outlive other statics at exit.
    static const auto* const none = new XApplicationIdentifier();
    return mApplication ? *mApplication : *none;
}

void ApplicationTarget::SetTargetApplication(const XApplicationIdentifier& application)
{
    mApplication = std::make_shared<const XApplicationIdentifier>(application);
}

void ApplicationTarget::SaveToDictionary(QVariantMap& dictionary, const QString& kindKey,
                                         const QString& applicationKey) const
{
    if (mKind != kApplicationTargetFront && mKind != kApplicationTargetSpecific)
        return;
    dictionary.insert(kindKey, mKind == kApplicationTargetFront ? kFront : kSpecific);
    dictionary.insert(applicationKey, GetTargetApplication().CopyToPropertyList());
}

void ApplicationTarget::InitializeFromDictionary(const QVariantMap& dictionary, const QString& kindKey,
                                                 const QString& applicationKey)
{
    mApplication.reset();
    mKind = kApplicationTargetFront;
    const std::optional<QString> kind = PlistString(dictionary.value(kindKey));
    if (kind && *kind == kSpecific)
    {
        mKind = kApplicationTargetSpecific;
        mApplication = std::make_shared<const XApplicationIdentifier>(dictionary.value(applicationKey));
    }
}

int ApplicationTarget::StrictCompareWithSame(const ApplicationTarget& other) const
{
    if (mKind != other.mKind)
        return mKind < other.mKind ? -1 : 1;
    if (mKind == kApplicationTargetSpecific)
        return GetTargetApplication().StrictCompareWithSame(other.GetTargetApplication());
    return 0;
}

bool ApplicationTarget::SameSpecificApplication(const ApplicationTarget& other) const
{
    if (mKind != other.mKind)
        return false;
    return mKind != kApplicationTargetSpecific || GetTargetApplication().SameSpecificApplication(other.GetTargetApplication());
}

std::optional<QVRRunningApplication> ApplicationTarget::GetCurrentlyTargetedRunningApplication() const
{
    switch (mKind)
    {
    case kApplicationTargetSpecific:
        return GetTargetApplication().GetRunningApplication(0);
    case kApplicationTargetFront:
        return XRunningApplicationsList::GetApplication(1);
    }
    return std::nullopt;
}

bool ApplicationTarget::IsCurrentlyFrontApp() const
{
    if (mKind == kApplicationTargetFront)
        return true;
    const std::optional<QVRRunningApplication> running = GetCurrentlyTargetedRunningApplication();
    return running && running->isActive();
}

XApplicationIdentifier ApplicationTarget::GetCurrentlyTargetedApplication() const
{
    if (mKind == kApplicationTargetSpecific && GetTargetApplication().HasValue())
        return GetTargetApplication();
    return XApplicationIdentifier::FrontApplication();
}

XIcon ApplicationTarget::GetXIcon() const
{
    if (mKind == kApplicationTargetSpecific && GetTargetApplication().HasValue())
        return GetTargetApplication().GetXIcon();
    return XIcon(QVIconRegistry::kGenericApplication);
}

QString ApplicationTarget::GetDisplayName() const
{
    switch (mKind)
    {
    case kApplicationTargetFront:
        return qvr::localized(QStringLiteral("kApplicationTargetFrontApplication"));
    case kApplicationTargetSpecific:
    {
        QString name = GetTargetApplication().GetName();
        if (name.isEmpty())
            return QStringLiteral("Unknown");
        if (name.endsWith(QLatin1String(".app")))
            name.chop(4);
        return name;
    }
    }
    return QString();
}
