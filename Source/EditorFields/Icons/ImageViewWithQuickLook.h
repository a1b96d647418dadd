// A plain image view that previews its image in the Quick Look panel with the space bar, as the
// icon well does; every key, the space included, still reaches the view.
#pragma once

#include <optional>

#include "EditorFields/Icons/IconChooserImageView.h"
#include "HIFramework/QVImageView.h"

class ImageViewWithQuickLook;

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
public:
    explicit ImageViewWithQuickLook(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    // Also refreshes the panel the view opened.
    void setImage(const std::optional<QVImage>& image);
    void setQuickLookImage(QuickLookController* panel);

    bool acceptsFirstResponder() const override { return true; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void keyDown(const QVKeyEvent& event) override;

private:
    bool i_quickLookWasOpen = false;
    bool i_closeQuickLook = false;
};
