#include "Prompts/PromptForFileController.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMimeDatabase>
#include <QRegularExpression>

#include "Defines/QVFileTypes.h"
#include "Platform/Workspace.h"
#include "XCAF/XErrorHandler.h"

namespace
{
bool IsSavePanelType(PromptForFileType type)
{
    return type == PromptForFileType::NewFile || type == PromptForFileType::NewFolder ||
           type == PromptForFileType::NewFolderCreate;
}

bool IsFolderPanelType(PromptForFileType type)
{
    return type == PromptForFileType::Folder || type == PromptForFileType::Folders;
}

// Qt's own dialog answers a typed name that does not exist with a message box of its own, run in
// a nested event loop inside the engine's; here such a name only beeps and the panel stays.
class PromptForFilePanelDialog : public QFileDialog
{
public:
    void accept() override
    {
        if (acceptMode() == QFileDialog::AcceptOpen)
        {
            const QStringList chosen = selectedFiles();
            const bool folders = fileMode() == QFileDialog::Directory;
            for (const QString& path : chosen)
            {
                const QFileInfo info(path);
                if (!info.exists() || (folders && !info.isDir()))
                {
                    QApplication::beep();
                    return;
                }
            }
        }
        QFileDialog::accept();
    }
};

} // namespace

std::optional<QString> PromptForFileController::MimeTypeForIdentifier(const QString& identifier)
{
    return QVFileTypes::MimeTypeForIdentifier(identifier);
}

bool PromptForFileController::FileNameConformsTo(const QString& fileName, const QString& identifier)
{
    const std::optional<QString> wanted = MimeTypeForIdentifier(identifier);
    if (!wanted)
    {
        static QSet<QString> logged;
        if (!logged.contains(identifier))
        {
            logged.insert(identifier);
            QVLog("always", "Prompt for File: the type identifier %@ is not known on this system; it allows no files",
                  identifier);
        }
        return false;
    }
    static const QMimeDatabase database;
    return QVFileTypes::MimeTypeConformsTo(database.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension), *wanted);
}

PromptForFileController::PromptForFileController(PromptForFileType type, const QString& parameter) : mFileType(type)
{
    if (type != PromptForFileType::File && type != PromptForFileType::Files)
        return;
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression dotExtension(QStringLiteral("^[.][^.]+$"));
    QSet<QString> extensions;
    QSet<QString> identifiers;
    for (const QString& part : parameter.split(separators, Qt::SkipEmptyParts))
    {
        if (!part.contains(QLatin1Char('.')))
            extensions.insert(part.toLower());
        else if (dotExtension.match(part).hasMatch())
            extensions.insert(part.mid(1).toLower());
        else
            identifiers.insert(part);
    }
    if (!extensions.isEmpty())
        mAllowedExtensions = extensions;
    if (!identifiers.isEmpty())
        mAllowedIdentifiers = identifiers;
}

std::unique_ptr<PromptForFileController>
PromptForFileController::newPromptForFileController(PromptForFileType type, const QString& title,
                                                    const QString& location, const QString& parameter)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    {
        QVLog("always", "Prompt for File: no file panel without a GUI application");
        return nullptr;
    }
    std::unique_ptr<PromptForFileController> controller(new PromptForFileController(type, parameter));
    auto* panel = new PromptForFilePanelDialog();
    controller->mPanel = panel;
    panel->setObjectName(QStringLiteral("PromptForFilePanel"));
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    if (IsSavePanelType(type))
    {
        panel->setAcceptMode(QFileDialog::AcceptSave);
        panel->setFileMode(QFileDialog::AnyFile);
        // Asking whether to replace would be a dialog of its own inside this one's loop; the
        // macro decides what to do with an existing path.
        panel->setOption(QFileDialog::DontConfirmOverwrite, true);
        if (!parameter.isEmpty())
            panel->selectFile(parameter);
    }
    else
    {
        panel->setAcceptMode(QFileDialog::AcceptOpen);
        switch (type)
        {
        case PromptForFileType::Files:
            panel->setFileMode(QFileDialog::ExistingFiles);
            break;
        case PromptForFileType::Folder:
        case PromptForFileType::Folders:
            panel->setFileMode(QFileDialog::Directory);
            break;
        default:
            panel->setFileMode(QFileDialog::ExistingFile);
            break;
        }
        panel->setProxyModel(new PromptForFileEnablingModel(*controller, panel));
        if (type == PromptForFileType::Folders)
            for (QAbstractItemView* view : panel->findChildren<QAbstractItemView*>())
                if (view->objectName() == QLatin1String("listView") || view->objectName() == QLatin1String("treeView"))
                    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    if (!title.isEmpty())
        panel->setWindowTitle(title);
    if (!location.isEmpty() && QFileInfo(location).isDir())
        panel->setDirectory(location);

    PromptForFileController* self = controller.get();
    QObject::connect(panel, &QDialog::finished, panel, [self](int result) { self->PanelFinished(result); });
    panel->open();
    self->mEntry = EngineWindowEntry::Foreign(uint32_t(panel->winId()), panel, panel->windowTitle());
    EngineWindowHandling::ActivateAndMakeKey(self->mEntry);
    panel->raise();
    panel->activateWindow();
    return controller;
}

PromptForFileController::~PromptForFileController()
{
    if (!mComplete)
        ActionDestroyed();
    if (mPanel)
    {
        QObject::disconnect(mPanel, nullptr, nullptr, nullptr);
        if (auto* proxy = qobject_cast<PromptForFileEnablingModel*>(mPanel->proxyModel()))
            proxy->Detach();
        mPanel->hide();
        mPanel->deleteLater();
    }
}

void PromptForFileController::ActionDestroyed()
{
    if (!mComplete && mPanel)
        mPanel->reject();
    mComplete = true;
}

void PromptForFileController::PanelFinished(int result)
{
    if (mComplete || !mPanel)
        return;
    const QStringList chosen = mPanel->selectedFiles();
    mPanel->hide();
    if (result == QDialog::Accepted && !chosen.isEmpty())
    {
        if (chosen.size() == 1)
            mResultPath = chosen.first();
        else
        {
            QString paths;
            for (const QString& path : chosen)
                paths += path + QLatin1Char('\n');
            mResultPath = paths;
        }
    }
    mComplete = true;
    EngineWindowHandling::RemoveAndResetFrontWindow(mEntry);
}

bool PromptForFileController::ShouldEnablePath(const QString& path) const
{
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    return ShouldEnableExistingItem(info.fileName(), info.isDir() && !Platform::IsPackageFolder(path));
}

bool PromptForFileController::ShouldEnableExistingItem(const QString& fileName, bool isFolder) const
{
    if (isFolder)
        return true;
    if (IsFolderPanelType(mFileType))
        return false;
    return ShouldEnableFile(fileName);
}

bool PromptForFileController::ShouldEnableFile(const QString& fileName) const
{
    if (!mAllowedExtensions && !mAllowedIdentifiers)
        return true;
    const auto known = mFileDecisions.constFind(fileName);
    if (known != mFileDecisions.constEnd())
        return *known;
    bool enabled = false;
    if (mAllowedExtensions)
    {
        const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
        enabled = dot > 0 && mAllowedExtensions->contains(fileName.mid(dot + 1).toLower());
    }
    if (!enabled && mAllowedIdentifiers)
        for (const QString& identifier : *mAllowedIdentifiers)
            if ((enabled = FileNameConformsTo(fileName, identifier)))
                break;
    mFileDecisions.insert(fileName, enabled);
    return enabled;
}

PromptForFileEnablingModel::PromptForFileEnablingModel(const PromptForFileController& controller, QObject* parent)
    : QSortFilterProxyModel(parent), mController(&controller)
{
}

Qt::ItemFlags PromptForFileEnablingModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QSortFilterProxyModel::flags(index);
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (!files || !index.isValid() || !mController)
        return flags;
    const QModelIndex source = mapToSource(index);
    // The model's own answers spare a look at the disk for each item on each paint.
    const bool folder = files->isDir(source) && !Platform::IsPackageFolder(files->filePath(source));
    if (!mController->ShouldEnableExistingItem(files->fileName(source), folder))
        flags &= ~Qt::ItemIsEnabled;
    return flags;
}
