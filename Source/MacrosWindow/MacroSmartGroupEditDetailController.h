// The smart group editor of the Macros window's detail area: a name, an icon and one row per
// search string. Like the group editor it keeps no copy of the smart group: every edit goes
// straight into the smart group (looked up again by UID) and is committed through
// MacrosWindowInterface::NoteChange, a search change with a reload of the macro lists that show
// it. The list always keeps one row, and its first row can never be removed, so a smart group
// always keeps one search string. The built-in smart group of all macros shows its searches
// read-only and offers no add button. Built from the layout "MacroSmartGroupEditDetailView".
// Main thread only.
#pragma once

#include <memory>

#include <QObject>
#include <QPointer>
#include <QStringList>

#include "EditorFields/ActionOnChangeTextField.h"
#include "EditorFields/Icons/IconChooserImageView.h"
#include "HIFramework/QVView.h"
#include "EditorFields/Rows/AddRemoveController.h"
#include "MacrosWindow/AddRemoveSmartGroupSearchEntryController.h"
#include "Macros/MCachedMacroSerializedObject.h"
#include "Macros/MMacroSmartGroup.h"

class QVScrollView;

class MacroSmartGroupEditDetailController : public QObject,
                                            public AddRemoveEntryProtocol,
                                            public AddRemoveProtocol,
                                            public IconChooserImageViewProtocol
{
    Q_OBJECT
    Q_PROPERTY(QVView* view READ view WRITE setView)
    Q_PROPERTY(IconChooserImageView* titleImage READ titleImage WRITE setTitleImage)
    Q_PROPERTY(ActionOnChangeTextField* titleTextField READ titleTextField WRITE setTitleTextField)
    Q_PROPERTY(QVView* smartSearchInsertionSpot READ smartSearchInsertionSpot WRITE setSmartSearchInsertionSpot)
public:
    // Without a container the editor loads nothing (the layout check builds it this way).
    explicit MacroSmartGroupEditDetailController(QVScrollView* container = nullptr);
    ~MacroSmartGroupEditDetailController() override;

    // The editor installed as the container's document view; null (logged) when its layout
    // cannot be built.
    static std::unique_ptr<MacroSmartGroupEditDetailController> initWithScrollViewContainer(QVScrollView* container);
    static void InstallClasses();

    virtual void setMacroSmartGroup(const MMacroSmartGroup* smartGroup);
    MMacroSmartGroup* macroSmartGroup() const;
    virtual void clearMacroSmartGroup() { i_macroSmartGroup = nullptr; }
    virtual void editName();
    QVScrollView* container() const { return mContainer; }
    bool loaded() const { return mLoaded; }

    void save(const QString& undoTitle, bool reload);
    bool isAllMacros() const;
    bool wasAllMacros() const { return i_wasAllMacros; }
    void setWasAllMacros(bool wasAllMacros);
    void setSearchItems();
    QStringList safeStrings() const;
    QString stringForItemIndex(int64_t index) const;
    void setEntryInfoForController(AddRemoveSmartGroupSearchEntryController* entry, int64_t index);
    AddRemoveController* smartGroupSearchController() const { return i_smartGroupSearchController.get(); }

    Q_INVOKABLE void doTitleChangedAction(QObject* sender = nullptr);
    Q_INVOKABLE void doIconChangedAction(QObject* sender = nullptr);
    Q_INVOKABLE void doMacroSmartGroupHelp(QObject* sender = nullptr);

    // IconChooserImageViewProtocol
    void iconChooserImageViewChooseXIcon(IconChooserImageView* well, const XIcon& icon) override;
    bool respondsToDoubleClick() const override { return true; }
    void iconChooserImageViewDidDoubleClick(IconChooserImageView* well) override;
    // AddRemoveProtocol
    int64_t addRemoveControllerCountEntries(AddRemoveController* list) override;
    std::unique_ptr<AddRemoveEntryController>
    addRemoveControllerEntryControllerForIndex(AddRemoveController* list, int64_t index,
                                               QPointer<QObject>* desiredFirstResponder) override;
    bool addRemoveControllerIsDifferentToIndex(AddRemoveController* list, AddRemoveEntryController* entry,
                                               int64_t index) override;
    void addRemoveControllerSetInfoToIndex(AddRemoveController* list, AddRemoveEntryController* entry,
                                           int64_t index) override;
    // AddRemoveEntryProtocol
    void addRemoveEntryDidAdd(AddRemoveEntryController* entry) override;
    void addRemoveEntryReplaceWith(AddRemoveEntryController* entry,
                                   const QVector<AddRemoveEntryController*>& replacements) override;

    QVView* view() const { return i_view; }
    void setView(QVView* view) { i_view = view; }
    IconChooserImageView* titleImage() const { return i_titleImage; }
    void setTitleImage(IconChooserImageView* well) { i_titleImage = well; }
    ActionOnChangeTextField* titleTextField() const { return i_titleTextField; }
    void setTitleTextField(ActionOnChangeTextField* field) { i_titleTextField = field; }
    QVView* smartSearchInsertionSpot() const { return i_smartSearchInsertionSpot; }
    void setSmartSearchInsertionSpot(QVView* view) { i_smartSearchInsertionSpot = view; }

private:
    bool LoadLayout();
    void ShowTitleImage(const MMacroSmartGroup* smartGroup);
    void EndEditing();
    void FocusRow(int64_t index);

    QVScrollView* mContainer = nullptr;
    bool mLoaded = false;
    MCachedMacroSerializedObject i_macroSmartGroup;
    std::unique_ptr<AddRemoveController> i_smartGroupSearchController;
    bool i_wasAllMacros = false;
    QPointer<QVView> i_view;
    QPointer<IconChooserImageView> i_titleImage;
    QPointer<ActionOnChangeTextField> i_titleTextField;
    QPointer<QVView> i_smartSearchInsertionSpot;
};
