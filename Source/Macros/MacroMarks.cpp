#include "Macros/MacroMarks.h"

#include <memory>

#include <QFile>
#include <QSet>

#include "Macros/MMacroSerializedObject.h"
#include "Platform/Platform.h"
#include "Utility/Scheduling/PerformCoalesced.h"
#include "Defines/QVPreferences.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{

QSet<QString> gMarked;
QString gTestPath;
bool gStarted = false;
// The coalescing target: lives while marks may be saved.
std::shared_ptr<int> gSaveToken;

const QString kSaveKey = QStringLiteral("MacroMarksSave");

void Save()
{
    const QString path = MacroMarks::FilePath();
    if (gMarked.isEmpty())
    {
        QFile::remove(path);
        return;
    }
    QStringList uids(gMarked.begin(), gMarked.end());
    uids.sort();
    const QVResult<void> written = PlistWriteFile(uids, path, PlistFormat::Binary, 0600);
    if (!written)
        QVLog("always", "Could not save the macro marks to %@: %@", path, written.error());
}

void ScheduleSave()
{
    if (!gSaveToken)
        return;
    PerformCoalesced::Perform<int>(gSaveToken, kSaveKey, MacroMarks::kSaveDelay,
                                   [](const std::shared_ptr<int>&) { Save(); });
}

} // namespace

QString MacroMarks::FilePath()
{
    if (!gTestPath.isEmpty())
        return gTestPath;
    return QVPreferences::FilePath(QStringLiteral("Quavrel Macro Marks.plist"));
}

void MacroMarks::SetFilePathForTesting(const QString& path)
{
    gTestPath = path;
}

void MacroMarks::Start()
{
    QVAssert(IsMainThread());
    gMarked.clear();
    if (const QVResult<QVariant> contents = PlistReadFile(FilePath()))
    {
        if (std::optional<QVariantList> array = PlistArray(*contents))
            for (const QVariant& element : *array)
                if (auto uid = PlistString(element); uid && !uid->isEmpty())
                    gMarked.insert(*uid);
    }
    gSaveToken = std::make_shared<int>(0);
    gStarted = true;
}

void MacroMarks::Stop()
{
    QVAssert(IsMainThread());
    if (gSaveToken)
        PerformCoalesced::Cancel(gSaveToken, kSaveKey);
    gSaveToken.reset();
    if (gStarted)
        Save();
    gStarted = false;
}

bool MacroMarks::GetMarked(const QString& uid)
{
    QVAssert(IsMainThread());
    QVAssert(!uid.isEmpty());
    return gMarked.contains(uid);
}

void MacroMarks::SetMarked(const QString& uid, bool marked)
{
    QVAssert(IsMainThread());
    QVAssert(!uid.isEmpty());
    if (uid.isEmpty() || gMarked.contains(uid) == marked)
        return;
    if (marked)
        gMarked.insert(uid);
    else
        gMarked.remove(uid);
    QVariantMap userInfo;
    userInfo.insert(QStringLiteral("UID"), uid);
    userInfo.insert(QStringLiteral("Marked"), marked);
    XNotificationCenter::PostNotification(QStringLiteral("QV_MacroMarkChanged"), userInfo, true);
    ScheduleSave();
}

void MacroMarks::RemoveUnused()
{
    QVAssert(IsMainThread());
    bool changed = false;
    for (auto it = gMarked.begin(); it != gMarked.end();)
    {
        if (MMacroSerializedObject::FindObjectByUID(*it))
        {
            ++it;
        }
        else
        {
            it = gMarked.erase(it);
            changed = true;
        }
    }
    if (changed)
        ScheduleSave();
}
