#include "EditorFields/Files/FileReferenceButton.h"

#include <QAbstractButton>
#include <QDragEnterEvent>
#include <QFontDatabase>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include "EditorFields/Files/FileReferenceProtocols.h"
#include "HIFramework/QVTextField.h"
#include "Utility/Colors/NamedColors.h"

namespace
{
const QString kHighlightTitle = QStringLiteral("\u271A");
} // namespace

FileReferenceButton::FileReferenceButton(const QRectF& frame, QWidget* parent) : QVButton(frame, parent)
{
    setObjectName(QStringLiteral("FileReferenceButton"));
    setAcceptDrops(true);
}

FileReferenceButton::~FileReferenceButton() = default;

void ConnectFileReferenceControls(QObject* controller, QVTextField* field, QVButton* button)
{
    if (field)
    {
        field->setTarget(controller);
        field->setAction("pathChanged:");
    }
    if (button)
    {
        button->setTarget(controller);
        button->setAction("doFileAction:");
        if (auto* drop = qobject_cast<FileReferenceButton*>(button))
            drop->setDelegate(controller);
    }
}

void FileReferenceButton::setDelegate(QObject* controller)
{
    i_delegate = controller;
}

FileReferenceButtonControllerProtocol* FileReferenceButton::delegate() const
{
    return dynamic_cast<FileReferenceButtonControllerProtocol*>(i_delegate.data());
}

void FileReferenceButton::awakeFromNib()
{
    i_originalTitle = title();
    i_highlighted = false;
}

std::optional<QString> FileReferenceButton::validFileForPasteboard(const QMimeData* pasteboard) const
{
    FileReferenceButtonControllerProtocol* controller = delegate();
    if (!pasteboard || !controller || !pasteboard->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = pasteboard->urls();
    // One item, and a file of this machine: a remote URL names nothing the field can hold.
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return std::nullopt;
    const QString path = urls.first().toLocalFile();
    if (path.isEmpty() || !controller->validFileForPath(path))
        return std::nullopt;
    return path;
}

void FileReferenceButton::setDragHighlight(bool highlight)
{
    if (highlight == i_highlighted)
        return;
    i_highlighted = highlight;
    // The plus is drawn over an empty title, so the plain glyph never shows beneath it.
    setTitle(highlight ? QString() : i_originalTitle);
    // A screen reader hears the plus while it shows, and afterwards whatever name the button had.
    if (highlight)
        i_accessibleNameBeforeHighlight = button()->accessibleName();
    button()->setAccessibleName(highlight ? kHighlightTitle : i_accessibleNameBeforeHighlight);
    button()->update();
    update();
}

QString FileReferenceButton::displayedTitle() const
{
    return i_highlighted ? kHighlightTitle : title();
}

void FileReferenceButton::dragEnterEvent(QDragEnterEvent* event)
{
    const bool valid = validFileForPasteboard(event->mimeData()).has_value();
    setDragHighlight(valid);
    if (valid)
        event->acceptProposedAction();
    else
        event->ignore();
}

void FileReferenceButton::dragMoveEvent(QDragMoveEvent* event)
{
    const bool valid = validFileForPasteboard(event->mimeData()).has_value();
    setDragHighlight(valid);
    if (valid)
        event->acceptProposedAction();
    else
        event->ignore();
}

void FileReferenceButton::dragLeaveEvent(QDragLeaveEvent*)
{
    setDragHighlight(false);
}

void FileReferenceButton::dropEvent(QDropEvent* event)
{
    setDragHighlight(false);
    const std::optional<QString> path = validFileForPasteboard(event->mimeData());
    FileReferenceButtonControllerProtocol* controller = delegate();
    if (!path || !controller)
    {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    controller->setSelectedRealPath(*path);
}

bool FileReferenceButton::eventFilter(QObject* watched, QEvent* event)
{
    // The plus goes over the finished button: the button paints itself first, inside its own paint.
    if (i_highlighted && watched == button() && event->type() == QEvent::Paint)
    {
        watched->event(event);
        drawHighlight(button());
        return true;
    }
    return QVButton::eventFilter(watched, event);
}

void FileReferenceButton::drawHighlight(QWidget* on) const
{
    QPainter painter(on);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor stroke = NamedColors::frbStroke().Resolve();
    const QColor fill = NamedColors::frbFill().Resolve();

    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(18);
    font.setBold(true);
    QPainterPath glyph;
    glyph.addText(0, 0, font, kHighlightTitle);
    const QRectF box = glyph.boundingRect();
    glyph.translate(QRectF(on->rect()).center() - box.center());
    // A stroke width of -8 is 8 % of the font size, outlined and filled.
    painter.setPen(QPen(stroke, 18 * 0.08));
    painter.setBrush(fill);
    painter.drawPath(glyph);

    // Inset 7 by 5, and 3 more off the bottom edge.
    const QRectF bounds(on->rect());
    const QRectF frame = bounds.adjusted(7, 5, -7, -5 - 3);
    painter.setPen(QPen(stroke, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, 3, 3);
}
