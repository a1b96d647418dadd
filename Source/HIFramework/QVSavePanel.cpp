#include "HIFramework/QVSavePanel.h"

#include <QApplication>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QSortFilterProxyModel>

// Greys the files the panel's owner refuses, so they stay visible as the folder's contents but
// cannot be chosen; folders stay open to walk through.
class QVPanelURLFilterModel final : public QSortFilterProxyModel
{
public:
    explicit QVPanelURLFilterModel(QVSavePanel* panel) : QSortFilterProxyModel(panel), mPanel(panel) {}

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags flags = QSortFilterProxyModel::flags(index);
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files || !index.isValid())
            return flags;
        const QModelIndex source = mapToSource(index);
        if (files->isDir(source) || mPanel->shouldEnableURL(files->filePath(source)))
            return flags;
        return flags & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }

private:
    const QVSavePanel* mPanel;
};

QVSavePanel::QVSavePanel(QWidget* parent) : QVSavePanel(parent, QFileDialog::AcceptSave) {}

QVSavePanel::QVSavePanel(QWidget* parent, QFileDialog::AcceptMode mode) : QFileDialog(parent)
{
    setOption(QFileDialog::DontUseNativeDialog, true);
    // Asking whether to replace would be a dialog inside this one; the owner decides.
    setOption(QFileDialog::DontConfirmOverwrite, true);
    setAcceptMode(mode);
    setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
}

// The filter model is the panel's child: Qt's dialog still reads it while it is destroyed.
QVSavePanel::~QVSavePanel() = default;

void QVSavePanel::setDirectoryURL(const QString& folder)
{
    setDirectory(folder);
}

void QVSavePanel::setNameFieldStringValue(const QString& name)
{
    selectFile(name);
}

QString QVSavePanel::nameFieldStringValue() const
{
    // The toolkit's own dialog names its field; the chosen file stands in where it has none.
    if (const auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        return field->text();
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : QFileInfo(files.first()).fileName();
}

void QVSavePanel::setShouldEnableURL(ShouldEnableURL filter)
{
    mShouldEnable = std::move(filter);
    if (mShouldEnable && !mFilterModel)
    {
        mFilterModel = new QVPanelURLFilterModel(this);
        setProxyModel(mFilterModel);
    }
    else if (mFilterModel)
        mFilterModel->invalidate();
}

bool QVSavePanel::shouldEnableURL(const QString& path) const
{
    return !mShouldEnable || mShouldEnable(path);
}

QList<QUrl> QVSavePanel::URLs() const
{
    return selectedUrls();
}

QUrl QVSavePanel::URL() const
{
    const QList<QUrl> urls = selectedUrls();
    return urls.isEmpty() ? QUrl() : urls.front();
}

void QVSavePanel::orderOut()
{
    hide();
}

void QVSavePanel::accept()
{
    // A typed name reaches here without the list's greying: the owner's refusal holds for it too.
    if (acceptMode() == QFileDialog::AcceptOpen && mShouldEnable)
        for (const QString& path : selectedFiles())
            if (!QFileInfo(path).isDir() && !mShouldEnable(path))
            {
                QApplication::beep();
                return;
            }
    QFileDialog::accept();
}
