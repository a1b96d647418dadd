// The sub-editor of where an image action takes its image: a pasted or dropped picture, an icon,
// the system or the trigger clipboard, a named clipboard, an image file or an area of the screen.
// An owning pane puts it in a container view of its own; every edit hands the delegate a fresh
// source that holds the chosen kind and only that kind's value, while the controls keep the
// values of the other kinds for as long as the sub-editor lives, so switching back restores them.
// Main thread only.
#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QPointer>

#include "ActionEditors/Shared/ScreenAreaController.h"
#include "Actions/Sources/ActionImageSource.h"
#include "EditorFields/Files/FileReferenceButtonController.h"
#include "EditorFields/Icons/IconChooserImageView.h"
#include "EditorFields/Icons/ImageViewWithQuickLook.h"
#include "EditorFields/Popups/NamedClipboardPopupMenuController.h"

class ActionImageSourceController;
class QVButton;
class QVPopUpButton;
class QVTextField;
class QVView;

class ActionImageSourceProtocol
{
public:
    virtual ~ActionImageSourceProtocol() = default;
    virtual void actionImageSourceControllerSetSource(ActionImageSourceController* controller,
                                                      const ActionImageSource& source) = 0;
    // Where the preview marks the click point on the shown image; none when the owner has none.
    virtual std::optional<IconClickWhere>
    actionImageSourceControllerGetClickWhere(ActionImageSourceController*)
    {
        return std::nullopt;
    }
};

class ActionImageSourceController : public QObject,
                                    public NamedClipboardPopupMenuProtocol,
                                    public FileReferenceButtonDelegate,
                                    public ScreenAreaControllerProtocol,
                                    public IconChooserImageViewProtocol,
                                    public ImageViewWithQuickLookProtocol
{
    Q_OBJECT
    Q_PROPERTY(QVView* view MEMBER mView)
    Q_PROPERTY(QVPopUpButton* sourceMenu MEMBER i_sourceMenu)
    Q_PROPERTY(QVPopUpButton* namedClipboardPopUp MEMBER i_namedClipboardPopUp)
    Q_PROPERTY(QVTextField* filePath MEMBER i_filePath)
    Q_PROPERTY(QVButton* fileButton MEMBER i_fileButton)
    Q_PROPERTY(ImageViewWithQuickLook* imageWell MEMBER i_imageWell)
    Q_PROPERTY(QVView* screenAreaPlaceholder MEMBER i_screenAreaPlaceholder)
    Q_PROPERTY(IconChooserImageView* iconView MEMBER i_iconView)
public:
    static void InstallClasses();
    // Builds a sub-editor of `source` inside `container`; null when its layout cannot be built.
    // It keeps the named clipboard pop-up's title current unless `observe` is off (a pane that
    // only draws an image of its action) or until stopObserving.
    static std::unique_ptr<ActionImageSourceController> Setup(ActionImageSourceProtocol* delegate,
                                                              QVView* container,
                                                              const ActionImageSource& source,
                                                              bool observe = true);
    void stopObserving();
    ActionImageSourceController();
    ~ActionImageSourceController() override;

    // Shows a source in every control (the owner's model changed from outside).
    void setSource(const ActionImageSource& source);
    // Refreshes only the image well and the icon view, where they show.
    void updateImage(const ActionImageSource& source);
    void updateVisiblesForSourceType(ActionImageSourceType type, bool forceFirstResponder);
    QObject* desiredFirstResponder() const;

    QVView* view() const { return mView; }
    QVPopUpButton* sourceMenu() const { return i_sourceMenu; }
    QVPopUpButton* namedClipboardPopUp() const { return i_namedClipboardPopUp; }
    NamedClipboardPopupMenuController* namedClipboardPopupMenuController() const { return i_namedClipboard; }
    FileReferenceButtonController* fileReferenceButtonController() const { return i_fileReference; }
    ImageViewWithQuickLook* imageWell() const { return i_imageWell; }
    IconChooserImageView* iconView() const { return i_iconView; }
    QVView* screenAreaPlaceholder() const { return i_screenAreaPlaceholder; }
    ScreenAreaController* screenAreaController() const { return i_screenAreaController.get(); }

    Q_INVOKABLE void doSourceChanged(QObject* sender);
    Q_INVOKABLE void doImageChanged(QObject* sender);

    bool namedClipboardPopupMenuDisplay(NamedClipboardPopupMenuController* popup, int32_t display) override;
    void namedClipboardPopupMenuSelectNamedClipboard(NamedClipboardPopupMenuController* popup,
                                                     const QString& uid) override;
    void fileReferenceButtonSetPath(FileReferenceButtonController* controller, const QString& path) override;
    bool fileReferenceButtonCanChooseDirectory(FileReferenceButtonController* controller) override;
    bool fileReferenceButtonShouldShowFilename(FileReferenceButtonController* controller,
                                               const QString& path) override;
    void screenAreaControllerSetScreenArea(ScreenAreaController* controller,
                                           const HScreenArea& area) override;
    void iconChooserImageViewChooseXIcon(IconChooserImageView* well, const XIcon& icon) override;
    bool respondsToDoubleClick() const override { return true; }
    void iconChooserImageViewDidDoubleClick(IconChooserImageView* well) override;
    std::optional<IconClickWhere> iconChooserImageViewGetClickWhere(IconChooserImageView*) override
    {
        return getClickWhere();
    }
    std::optional<IconClickWhere> imageViewWithQuickLookGetClickWhere(ImageViewWithQuickLook*) override
    {
        return getClickWhere();
    }
    // The delegate's click point, or corner 0 with no offsets.
    IconClickWhere getClickWhere();

private:
    bool SetupWithDelegate(ActionImageSourceProtocol* delegate, QVView* container,
                           const ActionImageSource& source, bool observe);
    // A fresh source of `type` holding what that kind's control shows.
    ActionImageSource SourceFromControls(ActionImageSourceType type) const;
    void madeChange(const ActionImageSource& source);

    QPointer<QVView> mView;
    QPointer<QVView> i_containerView;
    QPointer<QVPopUpButton> i_sourceMenu;
    QPointer<QVPopUpButton> i_namedClipboardPopUp;
    QPointer<QVTextField> i_filePath;
    QPointer<QVButton> i_fileButton;
    QPointer<ImageViewWithQuickLook> i_imageWell;
    // Kept while out of the view, so the screen area's fields keep their values.
    QPointer<QVView> i_screenAreaPlaceholder;
    QPointer<IconChooserImageView> i_iconView;
    ActionImageSourceProtocol* i_delegate = nullptr;
    QPointer<NamedClipboardPopupMenuController> i_namedClipboard;
    QPointer<FileReferenceButtonController> i_fileReference;
    std::unique_ptr<ScreenAreaController> i_screenAreaController;
};
