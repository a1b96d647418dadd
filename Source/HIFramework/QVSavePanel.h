// The panels that name a file to write (and, as QVOpenPanel, files to read): Qt's own file
// dialog, never the desktop's, so every desktop and the tests see the same panel. They are shown
// as sheets (qvr::qvr_safeBeginSheetModalForWindow of the editor's extensions) and answer
// kModalResponseOK or kModalResponseCancel; a panel that could not be shown answers
// kModalResponseStop. Main thread.
#pragma once

#include <functional>

#include <QFileDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class QVPanelURLFilterModel;

class QVSavePanel : public QFileDialog
{
    Q_OBJECT
public:
    static constexpr int kModalResponseOK = 1;
    static constexpr int kModalResponseCancel = 0;

    explicit QVSavePanel(QWidget* parent = nullptr);
    ~QVSavePanel() override;

    // The folder the panel shows first.
    void setDirectoryURL(const QString& folder);
    // The file name filled in.
    void setNameFieldStringValue(const QString& name);
    // Whether the file at a path may be chosen (folders can always be opened); none: every file.
    // Disabled files stay listed, greyed, and a typed name of one is refused.
    using ShouldEnableURL = std::function<bool(const QString& path)>;
    void setShouldEnableURL(ShouldEnableURL filter);
    bool shouldEnableURL(const QString& path) const;

    // What the user chose, as file URLs, in the order chosen.
    QList<QUrl> URLs() const;
    QUrl URL() const;
    // The name in the panel's name field.
    QString nameFieldStringValue() const;
    // Hides the panel without answering again.
    void orderOut();

    void accept() override;

protected:
    explicit QVSavePanel(QWidget* parent, QFileDialog::AcceptMode mode);

private:
    ShouldEnableURL mShouldEnable;
    QVPanelURLFilterModel* mFilterModel = nullptr;
};
