// Stand-in: the open panel's multiple-choice owners, allowed file types and accessory views;
// only what choosing one file or folder needs.
// An open panel: Qt's own file dialog (never the desktop's, so every desktop and the tests behave
// alike) that chooses one existing file, or a folder when folders may be chosen, with an
// owner's filter deciding which files can be chosen. Shown as a sheet through
// qvr::qvr_safeBeginSheetModalForWindow. Main thread.
#pragma once

#include <functional>
#include <optional>

#include <QFileDialog>
#include <QString>

class QVOpenPanel : public QFileDialog
{
    Q_OBJECT
public:
    // Answers whether the item at a path can be chosen; items it refuses show disabled.
    using URLFilter = std::function<bool(const QString& path)>;

    explicit QVOpenPanel(QWidget* parent = nullptr);
    ~QVOpenPanel() override;

    bool canChooseDirectories() const { return mCanChooseDirectories; }
    void setCanChooseDirectories(bool can) { mCanChooseDirectories = can; }
    // The folder shown and the name typed in the name field when the panel opens.
    void setDirectoryPath(const QString& folder);
    void setNameFieldStringValue(const QString& name);
    QString nameFieldStringValue() const;
    void setShouldEnableURL(URLFilter filter);
    const URLFilter& shouldEnableURL() const { return mFilter; }
    // The chosen item's path once the user confirmed.
    std::optional<QString> URL() const;

    void accept() override;

private:
    bool mCanChooseDirectories = false;
    URLFilter mFilter;
};
