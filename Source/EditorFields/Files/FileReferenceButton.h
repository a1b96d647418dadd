// The small button beside a path field: a click chooses a file through its controller, and a
// local file dragged onto it is offered to the controller, which the owner's filter decides
// on. While a file it would take hovers over it, the button shows a green "✚" in a rounded
// frame. Only local file URLs are taken; the path is handed on as text and never opened.
#pragma once

#include <optional>

#include <QPointer>
#include <QString>

#include "HIFramework/QVButton.h"

class FileReferenceButtonControllerProtocol;
class QMimeData;
class QVTextField;

class FileReferenceButton : public QVButton
{
    Q_OBJECT
public:
    explicit FileReferenceButton(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    ~FileReferenceButton() override;

    // The controller: a QObject that adopts FileReferenceButtonControllerProtocol.
    void setDelegate(QObject* controller);
    FileReferenceButtonControllerProtocol* delegate() const;

    // Keeps the title the layout gave as the one to restore; clears the highlight.
    Q_INVOKABLE void awakeFromNib();
    // The path of the one local file the drag carries when the controller takes it.
    std::optional<QString> validFileForPasteboard(const QMimeData* pasteboard) const;
    bool highlighted() const { return i_highlighted; }
    void setDragHighlight(bool highlight);
    // The title shown: "✚" while highlighted.
    QString displayedTitle() const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void drawHighlight(QWidget* on) const;

    bool i_highlighted = false;
    QString i_originalTitle;
    QString i_accessibleNameBeforeHighlight;
    QPointer<QObject> i_delegate;
};

// Ties a path field and its button to `controller`, a file reference controller: the field's
// action is pathChanged:, the button's doFileAction:, and a FileReferenceButton takes drops for it.
void ConnectFileReferenceControls(QObject* controller, QVTextField* field, QVButton* button);
