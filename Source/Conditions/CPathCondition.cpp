#include "Conditions/CPathCondition.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "Utility/Files/FileReference.h"
#include "XCAF/XErrorHandler.h"

namespace
{
constexpr const char* kPathKindNames[] = {"NothingExists",     "SomethingExists", "FileExists",
                                      "FileDoesNotExists", "FolderExists",    "FolderDoesNotExists"};
constexpr PlistEnum<CPathCondition::Kind> kPathConditionKinds{kPathKindNames, CPathCondition::kSomethingExists};
} // namespace

const PlistFields<CPathCondition>& CPathCondition::Fields()
{
    static const PlistFields<CPathCondition> fields{
        PlistKey<&CPathCondition::mKind>(QStringLiteral("PathConditionType"), kPathConditionKinds, PlistWrite::Always),
        PlistKey<&CPathCondition::mPath>(QStringLiteral("Path"), QString(), PlistWrite::Always),
    };
    return fields;
}

void CPathCondition::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    Fields().Save(*this, dictionary);
}

void CPathCondition::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    Fields().Load(*this, dictionary);
}

int CPathCondition::CompareWithSame(const CBaseCondition& base) const
{
    const auto& other = static_cast<const CPathCondition&>(base);
    if (const int order = ConditionSupport::CompareValue(mKind, other.mKind))
        return order;
    return ConditionSupport::CompareText(mPath, other.mPath);
}

bool CPathCondition::ConditionTrue()
{
    // Tokens expanded, "~", "." and ".." resolved; a path that stays relative names nothing.
    const std::optional<QString> path = FileReference::PathToActualPath(mPath);
    bool exists = false;
    bool folder = false;
    if (path)
    {
        struct stat info
        {
        };
        if (stat(path->toLocal8Bit().constData(), &info) == 0)
        {
            exists = true;
            folder = S_ISDIR(info.st_mode);
        }
        else if (errno != ENOENT && errno != ENOTDIR && errno != ENAMETOOLONG)
        {
            QVLog("always", "Path condition cannot examine “%@” (%@): the condition is false", *path,
                  QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
    }
    switch (mKind)
    {
    case kNothingExists:
        return !exists;
    case kSomethingExists:
        return exists;
    case kFileExists:
        return exists && !folder;
    case kFileDoesNotExists:
        return !exists || folder;
    case kFolderExists:
        return exists && folder;
    case kFolderDoesNotExists:
        return !exists || !folder;
    }
    return false;
}

QString CPathCondition::GetDescription() const
{
    const char* name = kPathConditionKinds.Name(mKind);
    const QByteArray key = QByteArray("cPath_LongDescription_") + (name ? name : "SomethingExists");
    return ConditionSupport::LocalizedFormat(key.constData(), mPath);
}
