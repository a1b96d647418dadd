#include "Actions/Files/ANewFolder.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include <QFile>

#include "Platform/QVFormat.h"
#include "Utility/Files/FileReference.h"
#include "Utility/Files/QVPathExtension.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"

namespace
{
// Creates `path` (and, with `parents`, each missing folder above it) with the mode the user's
// umask gives. Returns 0 or an errno.
int MakeFolder(const QString& path, bool parents)
{
    if (mkdir(QFile::encodeName(path).constData(), 0777) == 0)
        return 0;
    int error = errno;
    if (error == ENOENT && parents)
    {
        const qsizetype slash = path.lastIndexOf(u'/');
        if (slash > 0)
        {
            const QString parent = path.left(slash);
            const int parentError = MakeFolder(parent, true);
            // A parent that is there already (made meanwhile) is fine.
            if (parentError != 0 && !(parentError == EEXIST && qvr::qvr_existsDirectory(parent)))
                return parentError;
            if (mkdir(QFile::encodeName(path).constData(), 0777) == 0)
                return 0;
            error = errno;
        }
    }
    return error;
}
} // namespace

QV_DEFINE_ACTION_MAKER(ANewFolder)
{
    Q_UNUSED(kind);
    return std::make_unique<ANewFolder>();
}

const PlistFields<ANewFolder>& ANewFolder::Fields()
{
    static const PlistFields<ANewFolder> fields{
        PlistKey<&ANewFolder::mDestination>(QStringLiteral("Destination"), QString(""), PlistWrite::Always),
        PlistKey<&ANewFolder::mCreateIntermediate>(QStringLiteral("CreateIntermediate"), false),
    };
    return fields;
}

QString ANewFolder::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("qvNewFolderTitleLongFormat")), mDestination);
}

QStringList ANewFolder::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("create"), QStringLiteral("new"), QStringLiteral("folder"), QStringLiteral("directory")};
}

void ANewFolder::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mDestination);
}

float ANewFolder::DoAction()
{
    const std::optional<QString> path = FileReference::PathToActualPath(mDestination);
    if (!path || !qvr::qvr_pathIsAbsolute(*path))
    {
        ThisActionFailed(QVFormat("New Folder failed because destination is not a full path %@", path.value_or(mDestination)));
        return 0;
    }
    if (qvr::qvr_existsDirectory(*path))
        return 5;
    if (const int error = MakeFolder(*path, mCreateIntermediate); error != 0)
        ThisActionFailed(QVFormat("New folder %@ failed with error %@", *path, QString::fromLocal8Bit(strerror(error))));
    return 5;
}
