// The icon well of the detail editors: a small square that shows an icon, takes the focus on a
// click, hands every new icon to its owner (the control's target) and never changes the model
// itself. While focused it takes icons from the icon chooser and from the clipboard: an icon of
// ours by its saved form, any image Qt's readers decode, or one character (a single grapheme,
// emoji sequences included) that becomes a character icon. Space previews the icon in the Quick
// Look panel; Delete sends the empty icon. Clipboard reads are bounded; pasted data is only
// decoded, never run.
#pragma once

#include <optional>

#include "HIFramework/QVControl.h"
#include "MFramework/XIcon.h"
#include "Platform/Pasteboard.h"

class IconChooserImageView;
class QuickLookController;
class QVMenuItem;

// Where the preview shows a click marker.
struct IconClickWhere
{
    int clickWhere = 0;
    float xoff = 0;
    float yoff = 0;
};

// The owner of a well, reached as the control's target.
class IconChooserImageViewProtocol
{
public:
    virtual ~IconChooserImageViewProtocol() = default;
    // The user chose, pasted or deleted an icon (an empty icon means "no icon").
    virtual void iconChooserImageViewChooseXIcon(IconChooserImageView* well, const XIcon& icon) = 0;
    // Whether the owner handles double clicks; a well whose owner does not treats them as clicks.
    virtual bool respondsToDoubleClick() const { return false; }
    virtual void iconChooserImageViewDidDoubleClick(IconChooserImageView*) {}
    // The click marker for the preview; none when the owner gives none.
    virtual std::optional<IconClickWhere> iconChooserImageViewGetClickWhere(IconChooserImageView*)
    {
        return std::nullopt;
    }
};

class IconChooserImageView : public QVControl
{
    Q_OBJECT
public:
    // The clipboard types of a copied icon besides its TIFF image.
    static const QString kXIconType;
    static const QString kHasXIconImageType;

    explicit IconChooserImageView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    ~IconChooserImageView() override;

    // The character icon that new character icons start from: a white character on a rounded
    // blue square in the system font (the icon chooser's character pane starts from it too).
    static XIcon DefaultCharacterIcon();

    void setIcon(const XIcon& icon, bool canDelete);
    XIcon icon() const { return i_icon; }
    std::optional<QVImage> myImage() const { return i_icon.GetImageForDisplay(); }
    // Hands the icon to the owner while the well is focused; otherwise nothing.
    void chooseXIcon(const XIcon& icon);
    bool connected() const;

    bool acceptsFirstResponder() const override { return true; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void mouseDown(const QVMouseEvent& event) override;
    void keyDown(const QVKeyEvent& event) override;

    Q_INVOKABLE void copy(QObject* sender);
    Q_INVOKABLE void paste(QObject* sender);
    Q_INVOKABLE void delete_(QObject* sender);
    Q_INVOKABLE bool validateMenuItem(QVMenuItem* item);
    bool canCopySelection() const;
    bool canPasteSelection() const;
    bool canDeleteSelection() const;

    // The steps of copy and paste.
    std::optional<Platform::PasteboardContents> pasteboardItem() const;
    bool pasteXIconPboardType();
    bool pasteImage();
    std::optional<QString> pasteboardTextCharacter() const;
    bool pasteXIconFromText();
    void setQuickLookImage(QuickLookController* panel);

    bool quickLookWasOpen() const { return i_quickLookWasOpen; }
    bool closesQuickLook() const { return i_closeQuickLook; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IconChooserImageViewProtocol* owner() const;

    XIcon i_icon;
    bool i_canDelete = false;
    bool i_quickLookWasOpen = false;
    bool i_closeQuickLook = false;
    bool i_connected = false;
};
