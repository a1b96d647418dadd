#include "ActionEditors/AOpenPrefPaneEditor.h"

#include <QDir>

QStringList AOpenPrefPaneEditor::prefPanePaths()
{
    QStringList paths;
    const QStringList folders{QDir::homePath() + QStringLiteral("/Library/PreferencePanes"),
                              QStringLiteral("/Library/PreferencePanes"),
                              QStringLiteral("/System/Library/PreferencePanes")};
    for (const QString& folder : folders)
    {
        // A pane is a bundle folder, but a plain file of that name is listed too, as the file
        // manager would show it.
        const QFileInfoList items = QDir(folder).entryInfoList({QStringLiteral("*.prefPane")},
                                                               QDir::AllEntries | QDir::NoDotAndDotDot,
                                                               QDir::Name);
        for (const QFileInfo& item : items)
            paths.append(item.absoluteFilePath());
    }
    return paths;
}
