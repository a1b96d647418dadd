#include "XCAF/XApplicationIdentifier.h"

#include "XCAF/QVRRunningApplication.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPlistFields.h"
#include "XCAF/XPropertyList.h"
#include "XCAF/XRunningApplicationsList.h"

namespace
{

constexpr const char* kMatchTypeNames[] = {"Default", "Path", "BundleID"};
constexpr PlistEnum<ApplicationIdentifierMatchType> kMatchTypes{kMatchTypeNames,
                                                                kApplicationIdentifierMatchDefault};

int CompareOptional(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return int(!a.isEmpty()) - int(!b.isEmpty());
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

XApplicationIdentifier::XApplicationIdentifier(const QVRRunningApplication& application)
    : mBundleIdentifier(application.bundleIdentifier()), mPath(application.path()), mName(application.name())
{
}

XApplicationIdentifier::XApplicationIdentifier(const QVariant& propertyList)
{
    if (!PlistIsDictionary(propertyList))
        QVThrow(QStringLiteral("dictionary && dictionary->IsCorrectTypeID()"));
    LoadFromPropertyList(propertyList);
}

void XApplicationIdentifier::Reset()
{
    *this = XApplicationIdentifier();
}

void XApplicationIdentifier::LoadFromPropertyList(const QVariant& propertyList)
{
    std::optional<QVariantMap> dictionary = PlistDictionary(propertyList);
    if (!dictionary)
        QVThrow(QStringLiteral("dictionary && dictionary->IsCorrectTypeID()"));
    Reset();
    mName = PlistString(dictionary->value(QStringLiteral("Name"))).value_or(QString());
    mBundleIdentifier = PlistString(dictionary->value(QStringLiteral("BundleIdentifier"))).value_or(QString());
    mPath = PlistString(dictionary->value(QStringLiteral("NewFile"))).value_or(QString());
    mMatch = kMatchTypes.Read(dictionary->value(QStringLiteral("Match")));
    mLoaded = *dictionary;
}

QVariantMap XApplicationIdentifier::CopyToPropertyList() const
{
    if (mLoaded)
        return *mLoaded;
    QVariantMap dictionary;
    if (!mName.isEmpty())
        dictionary.insert(QStringLiteral("Name"), mName);
    if (!mBundleIdentifier.isEmpty())
        dictionary.insert(QStringLiteral("BundleIdentifier"), mBundleIdentifier);
    if (!mPath.isEmpty())
        dictionary.insert(QStringLiteral("NewFile"), mPath);
    if (mMatch != kApplicationIdentifierMatchDefault)
        if (const char* name = kMatchTypes.Name(mMatch))
            dictionary.insert(QStringLiteral("Match"), QString::fromLatin1(name));
    return dictionary;
}

int XApplicationIdentifier::CompareBundleID(const XApplicationIdentifier& other) const
{
    return CompareOptional(mBundleIdentifier, other.mBundleIdentifier);
}

int XApplicationIdentifier::ComparePath(const XApplicationIdentifier& other) const
{
    return CompareOptional(mPath, other.mPath);
}

bool XApplicationIdentifier::MatchesExistingApplication(const XApplicationIdentifier& application) const
{
    QVAssert(application.HasValue());
    QVAssert(application.mMatch == kApplicationIdentifierMatchDefault);
    if (!HasValue() || !application.HasValue())
        return HasValue() == application.HasValue();
    if (CompareBundleID(application) != 0)
        return false;
    if (mMatch >= kApplicationIdentifierMatchBundleID)
        return true;
    return ComparePath(application) == 0;
}

std::optional<QVRRunningApplication> XApplicationIdentifier::GetRunningApplication() const
{
    const std::vector<QVRRunningApplication> running = XRunningApplicationsList::GetApplicationsSortedByUse();
    auto byPath = [&]() -> std::optional<QVRRunningApplication> {
        if (mPath.isEmpty())
            return std::nullopt;
        for (const QVRRunningApplication& application : running)
            if (application.path() == mPath)
                return application;
        return std::nullopt;
    };
    auto byBundleID = [&]() -> std::optional<QVRRunningApplication> {
        if (mBundleIdentifier.isEmpty())
            return std::nullopt;
        for (const QVRRunningApplication& application : running)
            if (application.bundleIdentifier().compare(mBundleIdentifier, Qt::CaseInsensitive) == 0)
                return application;
        return std::nullopt;
    };
    switch (mMatch)
    {
    case kApplicationIdentifierMatchBundleID:
        return byBundleID();
    case kApplicationIdentifierMatchPath:
        return byPath();
    default:
        if (auto found = byPath())
            return found;
        return byBundleID();
    }
}

bool XApplicationIdentifier::operator==(const XApplicationIdentifier& other) const
{
    return CompareBundleID(other) == 0 && ComparePath(other) == 0 && mMatch == other.mMatch;
}
