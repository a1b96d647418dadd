// The pop-up by which editor panes choose one macro, macro group, smart group or subroutine.
// The button shows the chosen object's name; its menu is built afresh each time it is about to
// open, from the current model and the kinds the pane allows. The user can also pick by typing a
// name (a pick-by-name window attached to the editor window) or drop a macro or group dragged
// from the editor window's lists. Whichever way, the controller keeps the chosen UID and tells
// its delegate, which stores it in the model object it edits. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>

#include "EditorFields/InlinePopUpButton.h"
#include "EditorKit/MacrosWindowSelector.h"

class MMacro;
class MMacroGroup;
class MMacroSerializedObject;
class MacroSelectionController;
class QVMenu;
class QVMenuItem;
class QMimeData;
class QVWindow;

enum class MacroSelectionContains : int32_t
{
    kMacrosAndMacroGroups = 0,
    kJustMacros = 1,
    kJustMacroGroups = 2,
    kMacrosMacroGroupsAndSmartGroups = 3,
    kJustSubroutines = 4,
};

class MacroSelectionControllerProtocol
{
public:
    virtual ~MacroSelectionControllerProtocol() = default;
    // The user chose an object: store the UID in the model object and commit the change.
    virtual void macroSelectionControllerSetMacroUID(MacroSelectionController* controller, const QString& uid) = 0;
    // The editor window for the go-to command and the pick-by-name window, when the pop-up's own
    // window is not it; empty: not implemented.
    virtual std::optional<QVWindow*> macroSelectionControllerWindow(MacroSelectionController*) { return std::nullopt; }
};

// The pop-up button of a macro selection: an inline pop-up that takes one dropped macro or
// group UID of a kind its controller allows, outlined while such a drag is over it.
class MacroPopUpButton : public InlinePopUpButton
{
    Q_OBJECT
public:
    static const QString kMacroUIDsType;      // "com.tollmere.quavrel.macrouidsarray"
    static const QString kMacroGroupUIDsType; // "com.tollmere.quavrel.macrogroupuidsarray"

    explicit MacroPopUpButton(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    MacroSelectionController* controller() const { return mController; }
    void setController(MacroSelectionController* controller) { mController = controller; }

    // The one UID a drag carrying `data` from a source offering `actions` would set; empty when
    // it would set none.
    std::optional<QString> dragUIDForSender(const QMimeData* data, Qt::DropActions actions) const;
    bool dragHighlight() const { return mDragHighlight; }
    void setDragHighlight(bool highlight);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool mDragHighlight = false;
    QPointer<MacroSelectionController> mController;
};

class MacroSelectionController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* view READ button WRITE setButton)
public:
    Q_INVOKABLE MacroSelectionController() = default;
    ~MacroSelectionController() override;

    QVPopUpButton* button() const { return mButton; }
    void setButton(QVPopUpButton* button) { mButton = button; }
    MacroSelectionControllerProtocol* delegate() const { return mDelegate; }
    void setDelegate(MacroSelectionControllerProtocol* delegate) { mDelegate = delegate; }
    MacroSelectionContains macroSelectionContains() const { return mContains; }
    void setMacroSelectionContains(MacroSelectionContains contains) { mContains = contains; }
    bool allowsMacros() const;
    bool allowsGroups() const;

    const QString& macroUID() const { return mUID; }
    // Keeps the UID and rebuilds the closed button: the chosen object (with its go-to item) or
    // the no-selection item, then a separator.
    void setMacroUID(const QString& uid);
    // Null when the UID is empty or names nothing.
    MMacroSerializedObject* targetObject() const;

    static QString stringForObject(const MMacroSerializedObject* object);
    QVMenuItem* menuItemForObject(const MMacroSerializedObject* object, bool needGroupName = false);
    // A submenu item for one group: the group's own item when groups are allowed, then its macros
    // in alphabetical order, appended to `collection` when one is given.
    QVMenuItem* menuItemForMacroGroupWithMacros(const MMacroGroup* group, const QString& title,
                                                std::vector<MMacro*>* collection);

    Q_INVOKABLE void selectObject(QObject* sender);
    void selectUID(const QString& uid);
    Q_INVOKABLE void doSelectMacro(QObject* sender);
    Q_INVOKABLE void doSelectMacroByName(QObject* sender);
    void macroPopUpButtonReceivedDrag(const QString& uid);
    MacrosWindowSelector macrosWindowSelector() const;
    // Rebuilds the whole menu from the model, as the button is about to open it.
    void macroMenuPopupButtonWillPopUp();

    // Gives the macro condition panes their selector: one of these on their pop-up.
    static void InstallConditionPaneSelector();

private:
    QVMenu* NewSubmenu(QVMenuItem* item);
    void AddGroupItems(bool asSubmenus, std::vector<MMacro*>* collection, int* rememberedIndex);

    QPointer<QVPopUpButton> mButton;
    MacroSelectionControllerProtocol* mDelegate = nullptr;
    MacroSelectionContains mContains = MacroSelectionContains::kMacrosAndMacroGroups;
    QString mUID;
    bool mObservingMenu = false;
    std::vector<QPointer<QVMenu>> mSubmenus;
};
