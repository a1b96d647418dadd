// Stand-in: the save panel's allowed file types and accessory views; only a name in a folder.
// A save panel: Qt's own file dialog asking for the name of a file to write. It never asks
// whether to replace a file: the caller stores only the path. Shown as a sheet through
// qvr::qvr_safeBeginSheetModalForWindow. Main thread.
#pragma once

#include <optional>

#include <QFileDialog>
#include <QString>

class QVSavePanel : public QFileDialog
{
    Q_OBJECT
public:
    explicit QVSavePanel(QWidget* parent = nullptr);
    ~QVSavePanel() override;

    void setNameFieldStringValue(const QString& name);
    QString nameFieldStringValue() const;
    // The chosen path once the user confirmed.
    std::optional<QString> URL() const;
};
