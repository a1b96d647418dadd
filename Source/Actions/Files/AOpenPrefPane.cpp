#include "Actions/Files/AOpenPrefPane.h"

#include <algorithm>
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
const QString kOpenPrefPaneNewFileKey = QStringLiteral("NewFile");

QString OrNullInOpenPrefPane(const std::optional<QString>& text)
{
    return text.value_or(QStringLiteral("(null)"));
}
} // namespace

QV_DEFINE_ACTION_MAKER(AOpenPrefPane)
{
    Q_UNUSED(kind);
    return std::make_unique<AOpenPrefPane>();
}

const PlistFields<AOpenPrefPane>& AOpenPrefPane::Fields()
{
    static const PlistFields<AOpenPrefPane> fields{};
    return fields;
}

void AOpenPrefPane::SaveOtherKeys(QVariantMap& dictionary) const
{
    const std::optional<QString>& path = mPane.GetStoredPath();
    dictionary.insert(kOpenPrefPaneNewFileKey, path ? XAlias::AbbreviateWithTilde(*path) : QString(""));
}

void AOpenPrefPane::LoadOtherKeys(const QVariantMap& dictionary)
{
    mPane.LoadFromDictionary(dictionary, kOpenPrefPaneNewFileKey);
}

void AOpenPrefPane::CopyOtherMembers(const AOpenPrefPane& from)
{
    mPane = from.mPane;
}

QString AOpenPrefPane::InternalGetActionDescriptionString() const
{
    const std::optional<QString> path = GetFilePath();
    const QString name = path ? QFileInfo(*path).completeBaseName() : QStringLiteral("Unknown");
    return QVFormat(qvr::localized(QStringLiteral("qvOpenPrefPaneTitleFormat")), name);
}

XIcon AOpenPrefPane::GetActionDescriptionXIcon() const
{
    if (const std::optional<QString> path = GetFilePath())
        return XIcon(path, QVIconRegistry::kPreferencePane);
    return HBaseAction::GetActionDescriptionXIcon();
}

float AOpenPrefPane::DoAction()
{
    // There are no preference panes, nor an application that shows them.
    static std::once_flag logged;
    std::call_once(logged, [] { QVLog("always", "Preference panes are not available on this system"); });
    ThisActionFailed(QVFormat("Open Preference Pane failed for %@ (syspref is %@)", OrNullInOpenPrefPane(GetFilePath()),
                              QStringLiteral("(null)")));
    return 10;
}

bool AOpenPrefPane::IsActionCompleted()
{
    return true;
}

namespace
{
AOpenPrefPane::PanePathsSource& PanePathsSourceOfOpenPrefPane()
{
    static AOpenPrefPane::PanePathsSource source;
    return source;
}
} // namespace

void AOpenPrefPane::SetPanePathsSource(PanePathsSource source)
{
    PanePathsSourceOfOpenPrefPane() = std::move(source);
}

void AOpenPrefPane::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    if (!forNewAction && mPane.GetPath())
        return;
    const PanePathsSource& source = PanePathsSourceOfOpenPrefPane();
    if (!source)
        return;
    QStringList paths = source();
    if (paths.isEmpty())
        return;
    std::stable_sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) {
        return QFileInfo(a).fileName().compare(QFileInfo(b).fileName(), Qt::CaseSensitive) < 0;
    });
    const auto appearance = std::find_if(paths.cbegin(), paths.cend(), [](const QString& path) {
        return path.contains(QStringLiteral("Appearance"));
    });
    const QString& chosen = appearance != paths.cend() ? *appearance : paths.first();
    if (QFileInfo::exists(chosen))
        mPane = XAlias(chosen);
}
