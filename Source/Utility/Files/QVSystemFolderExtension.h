// The standard folders of the system and of the user, named by a small integer code, and
// appending a text to a file.
//
// Codes and the folders they name here:
//   0 temporary folder ($TMPDIR or "/tmp")
//   1 system applications (last $XDG_DATA_DIRS entry + "applications")
//   2 applications (first $XDG_DATA_DIRS entry + "applications")
//   3 the user's applications ($XDG_DATA_HOME/applications)
//   4-6 codes 1-3 + "Utilities"
//   7 the user's logs ($XDG_STATE_HOME)
//   8 the user's preferences ($XDG_CONFIG_HOME)
//   9 the user's application support ($XDG_DATA_HOME)
//  10 the user's caches ($XDG_CACHE_HOME)
//  11 the user's library ($XDG_DATA_HOME)
#pragma once

#include <QString>

#include "Utility/Text/QVStringEncoding.h"

enum : int
{
    kQVTemporaryFolder = 0,
    kQVSystemApplicationsFolder = 1,
    kQVApplicationsFolder = 2,
    kQVUserApplicationsFolder = 3,
    kQVSystemUtilitiesFolder = 4,
    kQVUtilitiesFolder = 5,
    kQVUserUtilitiesFolder = 6,
    kQVUserLogsFolder = 7,
    kQVUserPreferencesFolder = 8,
    kQVUserApplicationSupportFolder = 9,
    kQVUserCachesFolder = 10,
    kQVUserLibraryFolder = 11,
};

namespace qvr
{
// The folder's path, or a null QString for an unknown code. Nothing is created.
QString pathForSystemFolder(int code);
// The folder's path plus `subfolder`; with `create` the subfolder is made (mode 0700) when its
// parent exists. The path is returned either way; a null QString for an unknown code.
QString pathForSystemFolder(int code, const QString& subfolder, bool create);
// Appends `text` in `encoding` to the file at `path`, creating the file when nothing is
// there. A text that cannot be encoded adds nothing and still succeeds.
bool appendToFile(const QString& text, const QString& path, QVStringEncoding encoding);
} // namespace qvr
