#include "HIFramework/QVOpenPanel.h"

#include <QApplication>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPointer>
#include <QSortFilterProxyModel>

namespace
{
// Disables the items the panel's filter refuses; they stay listed, as a panel shows them.
class OpenPanelEnablingModel : public QSortFilterProxyModel
{
public:
    OpenPanelEnablingModel(QVOpenPanel& panel) : QSortFilterProxyModel(&panel), mPanel(&panel) {}

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags flags = QSortFilterProxyModel::flags(index);
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files || !index.isValid() || !mPanel || !mPanel->shouldEnableURL())
            return flags;
        if (!mPanel->shouldEnableURL()(files->filePath(mapToSource(index))))
            flags &= ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        return flags;
    }

private:
    QPointer<QVOpenPanel> mPanel;
};
} // namespace

QVOpenPanel::QVOpenPanel(QWidget* parent) : QFileDialog(parent)
{
    setObjectName(QStringLiteral("QVOpenPanel"));
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
}

QVOpenPanel::~QVOpenPanel() = default;

void QVOpenPanel::setDirectoryPath(const QString& folder)
{
    setDirectory(folder);
}

void QVOpenPanel::setNameFieldStringValue(const QString& name)
{
    selectFile(name);
}

QString QVOpenPanel::nameFieldStringValue() const
{
    if (const auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        return name->text();
    return QString();
}

void QVOpenPanel::setShouldEnableURL(URLFilter filter)
{
    mFilter = std::move(filter);
    if (!dynamic_cast<OpenPanelEnablingModel*>(proxyModel()))
        setProxyModel(new OpenPanelEnablingModel(*this));
}

std::optional<QString> QVOpenPanel::URL() const
{
    if (result() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = selectedFiles();
    if (chosen.size() != 1 || chosen.first().isEmpty())
        return std::nullopt;
    return chosen.first();
}

void QVOpenPanel::accept()
{
    // Qt's dialog answers a missing name with a message box in a loop of its own, and a folder by
    // entering it; here a missing or refused name only beeps, and a folder is chosen when
    // folders may be.
    const QStringList chosen = selectedFiles();
    if (chosen.size() == 1)
    {
        const QFileInfo info(chosen.first());
        if (!info.exists() || (mFilter && !info.isDir() && !mFilter(chosen.first())))
        {
            QApplication::beep();
            return;
        }
        if (info.isDir() && mCanChooseDirectories)
        {
            QDialog::accept();
            return;
        }
    }
    QFileDialog::accept();
}
