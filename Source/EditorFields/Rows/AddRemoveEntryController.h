// One row of a list that grows and shrinks row by row (AddRemoveController): a view from a
// layout file with an add button, a remove button and, for the empty row, an add button of its
// own. The row knows nothing of the item it shows; its owner (the pane that edits the model)
// answers its requests through AddRemoveEntryProtocol. Subclasses name their layout and add
// their content. Main thread only.
#pragma once

#include <memory>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include "HIFramework/QVButton.h"
#include "HIFramework/QVView.h"

class AddRemoveEntryController;
class QVPopUpButton;

// The owner's side of each row. Only the first operation is required; the others have the
// answers an owner that does not care would give.
class AddRemoveEntryProtocol
{
public:
    virtual ~AddRemoveEntryProtocol() = default;
    // An empty array deletes the row's item (the remove button); an array holding the row alone
    // stores the row's edited value as its item; other arrays mean what the owner says. The owner
    // changes the model and then updates the list.
    virtual void addRemoveEntryReplaceWith(AddRemoveEntryController* entry,
                                           const QVector<AddRemoveEntryController*>& replacements) = 0;
    // Whether the row's add buttons open a menu instead of adding at once.
    virtual bool addRemoveEntryAddButtonPopupsUp(AddRemoveEntryController*) { return false; }
    // The pop-up button whose menu the add buttons open; required when they pop up.
    virtual QVPopUpButton* addRemoveEntryAddPopupButtonCell(AddRemoveEntryController*) { return nullptr; }
    // Just before the menu opens: the owner fills it.
    virtual void addRemoveEntryAddButtonWillPopup(AddRemoveEntryController*, QVButton*) {}
    // The menu has closed (after the chosen item's own action), only while the row still exists.
    virtual void addRemoveEntryAddButtonFinishedPopup(AddRemoveEntryController*, QVButton*) {}
    // An add button of a row whose add opens no menu was pressed.
    virtual void addRemoveEntryDidAdd(AddRemoveEntryController*) {}
    // The layout of rows that do not name their own; empty for none.
    virtual QString addRemoveEntryNibName(AddRemoveEntryController*) { return QString(); }
    // The list dropped the row.
    virtual void addRemoveEntryWasRemoved(AddRemoveEntryController*) {}
};

class AddRemoveEntryController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVView* view READ view WRITE setView)
    Q_PROPERTY(QVButton* addButton READ addButton WRITE setAddButton)
    Q_PROPERTY(QVButton* removeButton READ removeButton WRITE setRemoveButton)
    Q_PROPERTY(QVButton* addAloneButton READ addAloneButton WRITE setAddAloneButton)
public:
    // The owner outlives its rows: it keeps the list, which owns them.
    explicit AddRemoveEntryController(AddRemoveEntryProtocol* controller = nullptr);
    ~AddRemoveEntryController() override;

    // A row of class T for `controller`, or null when its layout cannot be built.
    template <typename T = AddRemoveEntryController>
    static std::unique_ptr<T> create(AddRemoveEntryProtocol* controller)
    {
        auto row = std::make_unique<T>(controller);
        if (!row->initWithController())
            return nullptr;
        return row;
    }

    // The layout file of the row: the owner's answer in the base class.
    virtual QString nibName();

    bool canAdd() const { return i_canAdd; }
    void setCanAdd(bool canAdd);
    bool canRemove() const { return i_canRemove; }
    void setCanRemove(bool canRemove);
    bool hasInfo() const { return i_hasInfo; }
    // Rows with content of their own let it go when they turn add-only.
    virtual void setHasInfo(bool hasInfo);
    // Shows the add button that fits the row's shape, or neither when the row cannot add.
    void selectCorrectAddButton();

    Q_INVOKABLE void doAdd(QObject* sender);
    Q_INVOKABLE void doRemove(QObject* sender);
    // The list dropped the row: the owner hears of it and the view leaves its container, into
    // `holder` (a hidden widget of the same window, deleted after the row) when there is one.
    virtual void addRemoveEntryWasRemoved(QWidget* holder = nullptr);

    AddRemoveEntryProtocol* controller() const { return i_controller; }
    void setController(AddRemoveEntryProtocol* controller) { i_controller = controller; }
    QVView* view() const { return i_view; }
    void setView(QVView* view) { i_view = view; }
    // Asking for a row's buttons builds a row whose widgets wait (buildView).
    QVButton* addButton() const
    {
        const_cast<AddRemoveEntryController*>(this)->buildView();
        return i_addButton;
    }
    void setAddButton(QVButton* button) { i_addButton = button; }
    QVButton* removeButton() const
    {
        const_cast<AddRemoveEntryController*>(this)->buildView();
        return i_removeButton;
    }
    void setRemoveButton(QVButton* button) { i_removeButton = button; }
    QVButton* addAloneButton() const
    {
        const_cast<AddRemoveEntryController*>(this)->buildView();
        return i_addAloneButton;
    }
    void setAddAloneButton(QVButton* button);

    // A row whose widgets wait has a view of its full size holding nothing yet: they are built
    // the first time the view is drawn (it lies in, or scrolls into, the visible part of its
    // list), takes the keyboard focus, is asked for its parts, or when a screen reader starts.
    // The view stays the same widget throughout.
    bool viewIsBuilt() const { return !mViewWaits; }
    // When the keys of a row built late take their places in its window's key loop.
    enum class KeyLoop
    {
        Now,
        // Once the current event is handled (one pass for however many rows were built).
        Later,
        // The caller puts them in place, once for several rows.
        ByCaller,
    };
    // Builds the widgets of a row that waits; false when its layout cannot be built.
    bool buildView(KeyLoop keyLoop = KeyLoop::Now);

    // Registers the row layouts' owner classes (once).
    static void InstallClasses();

protected:
    // Loads the layout and sets the row up; false when the layout cannot be built.
    virtual bool initWithController();
    // Rows whose add-only button would be the add button's twin leave it out of their layout:
    // it is copied from the add button the first time the row turns add-only (most rows never
    // do).
    virtual bool addAloneCopiesAddButton() const { return false; }
    // Rows of a kind that may be listed by the hundred build their widgets only when first
    // needed (see viewIsBuilt), while no screen reader is active.
    virtual bool buildsViewWhenNeeded() const { return false; }
    // The row's widgets have just been built late: it shows what it was given meanwhile.
    virtual void viewWasBuilt() {}

private:
    bool LoadLayout(const QString& name);
    bool AddButtonsPopUp();
    void CopyAddAloneButton();
    void SendActionOnMouseDown(QVButton* button);

    AddRemoveEntryProtocol* i_controller = nullptr;
    QPointer<QVView> i_view;
    QPointer<QVButton> i_addButton;
    QPointer<QVButton> i_removeButton;
    QPointer<QVButton> i_addAloneButton;
    bool i_canAdd = false;
    bool i_canRemove = false;
    bool i_hasInfo = false;
    bool mInitialised = false;
    bool mViewWaits = false;
};
