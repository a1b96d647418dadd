#include "HIFramework/QVSavePanel.h"

#include <QLineEdit>

QVSavePanel::QVSavePanel(QWidget* parent) : QFileDialog(parent)
{
    setObjectName(QStringLiteral("QVSavePanel"));
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::DontConfirmOverwrite, true);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
}

QVSavePanel::~QVSavePanel() = default;

void QVSavePanel::setNameFieldStringValue(const QString& name)
{
    selectFile(name);
}

QString QVSavePanel::nameFieldStringValue() const
{
    if (const auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        return name->text();
    return QString();
}

std::optional<QString> QVSavePanel::URL() const
{
    if (result() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = selectedFiles();
    if (chosen.size() != 1 || chosen.first().isEmpty())
        return std::nullopt;
    return chosen.first();
}
