// A plain image view that previews its image in the Quick Look panel with the space bar, as the
// icon well does; every key, the space included, still reaches the view. An editable view takes a
// PNG or TIFF picture pasted from the clipboard or dropped on it (at most 64 MiB, decoded only by
// our image reader), shows it and sends its action; anything else is refused.
#pragma once

#include <optional>

#include <QStringList>

#include "EditorFields/Icons/IconChooserImageView.h"
#include "HIFramework/QVImageView.h"

class ImageViewWithQuickLook;
class QVMenuItem;

// The owner of the view, reached as the control's target.
class ImageViewWithQuickLookProtocol
{
public:
    virtual ~ImageViewWithQuickLookProtocol() = default;
    virtual std::optional<IconClickWhere> imageViewWithQuickLookGetClickWhere(ImageViewWithQuickLook*)
    {
        return std::nullopt;
    }
};

class ImageViewWithQuickLook : public QVImageView
{
    Q_OBJECT
    Q_PROPERTY(bool editable READ isEditable WRITE setEditable)
public:
    explicit ImageViewWithQuickLook(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    // The picture types taken, in order of preference, and the most read of one.
    static const QStringList& AcceptedImageTypes();
    static constexpr qint64 kMaximumImageBytes = qint64(64) << 20;
    // The picture in `bytes` of `type`: nullopt when the type is not taken, the data is too large
    // or it does not decode.
    static std::optional<QVImage> DecodeAcceptedImage(const QString& type, const QByteArray& bytes);

    bool isEditable() const { return i_editable; }
    void setEditable(bool editable);
    // Takes the clipboard's picture; false (and nothing changes) when it holds none that decodes.
    bool pasteImage();
    Q_INVOKABLE void paste(QObject* sender);
    Q_INVOKABLE bool validateMenuItem(QVMenuItem* item);

    // Also refreshes the panel the view opened.
    void setImage(const std::optional<QVImage>& image);
    void setQuickLookImage(QuickLookController* panel);

    bool acceptsFirstResponder() const override { return true; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void keyDown(const QVKeyEvent& event) override;
    // An editable well takes the focus on a click, so that a paste follows.
    void mouseDown(const QVMouseEvent& event) override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Shows a taken picture and tells the target.
    void TakeImage(const QVImage& image);

    bool i_editable = false;
    bool i_quickLookWasOpen = false;
    bool i_closeQuickLook = false;
};
