// Prompt for File's panel: Qt's own file dialog, never the desktop's (a portal can hang where
// no desktop runs, and the user's "native dialogs" setting does not apply), opened without a
// nested event loop. Open panels take one file, several files, one folder or several folders;
// save panels a new path. Which items an open panel enables is decided here: folders and
// missing paths always, so the user can move about; files for the file types only, and then
// only those whose extension is allowed or whose type is one of the allowed type identifiers.
// Items that are not enabled stay in the list, drawn disabled.
//
// The panel joins the engine windows while it shows and reports its close, so the keyboard
// goes back where it came from. Main thread only.
#pragma once

#include <memory>
#include <optional>

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QString>

#include "Actions/Executor/HEngineWindows.h"
#include "HIFramework/EngineWindowHandling.h"

#include <QFileDialog>

class PromptForFileController : public HPromptForFileController
{
public:
    // Builds and shows the panel; null (logged) without a GUI application.
    static std::unique_ptr<PromptForFileController> newPromptForFileController(PromptForFileType type,
                                                                               const QString& title,
                                                                               const QString& location,
                                                                               const QString& parameter);
    ~PromptForFileController() override;

    bool IsComplete() override { return mComplete; }
    // Cancels the panel (it closes without a result) and marks the controller complete.
    void ActionDestroyed() override;
    std::optional<QString> ResultPath() override { return mResultPath; }

    PromptForFileType FileType() const { return mFileType; }
    QFileDialog* panel() const { return mPanel; }
    // From the parameter of the file types; nullopt when there are none.
    const std::optional<QSet<QString>>& AllowedExtensions() const { return mAllowedExtensions; }
    const std::optional<QSet<QString>>& AllowedIdentifiers() const { return mAllowedIdentifiers; }

    // Whether the open panel lets the user choose the item at `path`.
    bool ShouldEnablePath(const QString& path) const;
    // The same for an item known to exist, by its name and whether it is a folder (a package
    // is not).
    bool ShouldEnableExistingItem(const QString& fileName, bool isFolder) const;

    // The MIME type a type identifier stands for here ("image/*" for every image type);
    // nullopt for an identifier the table does not know.
    static std::optional<QString> MimeTypeForIdentifier(const QString& identifier);
    // Whether a file named `fileName` is of the identifier's type, judged by its name alone.
    // An identifier the table does not know matches nothing and is logged once.
    static bool FileNameConformsTo(const QString& fileName, const QString& identifier);

private:
    PromptForFileController(PromptForFileType type, const QString& parameter);
    bool ShouldEnableFile(const QString& fileName) const;
    void PanelFinished(int result);

    PromptForFileType mFileType;
    QPointer<QFileDialog> mPanel;
    EngineWindowEntry mEntry;
    std::optional<QSet<QString>> mAllowedExtensions;
    std::optional<QSet<QString>> mAllowedIdentifiers;
    std::optional<QString> mResultPath;
    bool mComplete = false;
    // Views ask for an item's flags on every paint; a file's answer depends on its name only.
    mutable QHash<QString, bool> mFileDecisions;
};

// The panel's list between the file system and its views: every item stays, and those the
// controller does not enable lose Qt::ItemIsEnabled.
class PromptForFileEnablingModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    PromptForFileEnablingModel(const PromptForFileController& controller, QObject* parent);
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The controller is going while the panel may still paint before it is deleted.
    void Detach() { mController = nullptr; }

private:
    const PromptForFileController* mController;
};
