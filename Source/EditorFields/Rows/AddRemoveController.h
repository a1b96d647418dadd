// A list that grows and shrinks row by row: one row controller per item, stacked top to bottom
// in a flipped container. An update reuses the rows whose content is still right, makes rows for
// new items, fades rows in and out and slides the container to the rows' height, all in one
// batch of view animations. The list knows nothing of the items: its owner answers through
// AddRemoveProtocol, changes the model and asks the list to bring its rows up to date. Main
// thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QPointer>

#include "HIFramework/QVView.h"
#include "EditorFields/Rows/AddRemoveEntryController.h"

class AddRemoveController;

// The owner's side of the list; every operation is required.
class AddRemoveProtocol
{
public:
    static constexpr int64_t kNotFound = -1;

    virtual ~AddRemoveProtocol() = default;
    // The number of the owner's items.
    virtual int64_t addRemoveControllerCountEntries(AddRemoveController* list) = 0;
    // A new row for item `index`, or for the empty add-only row when `index` is kNotFound (with
    // canRemove and hasInfo false). Never null. The owner may name the view that takes the focus
    // once the row has faded in.
    virtual std::unique_ptr<AddRemoveEntryController>
    addRemoveControllerEntryControllerForIndex(AddRemoveController* list, int64_t index,
                                               QPointer<QObject>* desiredFirstResponder) = 0;
    // True when `entry` cannot show item `index` and must be replaced by a new row.
    virtual bool addRemoveControllerIsDifferentToIndex(AddRemoveController* list, AddRemoveEntryController* entry,
                                                       int64_t index) = 0;
    // After a false answer above: refresh `entry` in place from item `index`.
    virtual void addRemoveControllerSetInfoToIndex(AddRemoveController* list, AddRemoveEntryController* entry,
                                                   int64_t index) = 0;
};

class AddRemoveController
{
public:
    // How an update sets the rows' add state.
    enum AddMode : int
    {
        // Rows keep the add state their owner gave them.
        KeepAdd = 0,
        LastRowAdds = 1,
        NoRowAdds = 2,
        EveryRowAdds = 3,
    };

    // The owner keeps the list and outlives it.
    AddRemoveController(QVView* view, AddRemoveProtocol* controller);
    ~AddRemoveController();
    AddRemoveController(const AddRemoveController&) = delete;
    AddRemoveController& operator=(const AddRemoveController&) = delete;

    // Brings the rows up to date with the owner's items; with `needAdd` at least one row shows,
    // the add-only row when there are no items. Returns when the batch has finished.
    void setEntryListNeedAdd(bool needAdd, int addMode, bool animate);

    // The block must not change the list.
    void forEachEntryController(const std::function<void(AddRemoveEntryController*)>& block) const;
    // The index must lie within the list.
    AddRemoveEntryController* entryControllerAtIndex(int64_t index) const;
    // kNotFound for a row of another list.
    int64_t indexOfEntry(const AddRemoveEntryController* entry) const;
    // The add-only row included.
    int64_t countOfEntries() const { return int64_t(i_entryControllers.size()); }
    std::vector<AddRemoveEntryController*> entryControllers() const;

    AddRemoveProtocol* controller() const { return i_controller; }
    void setController(AddRemoveProtocol* controller) { i_controller = controller; }
    QVView* view() const { return i_view; }
    void setView(QVView* view) { i_view = view; }
    int64_t originalSize() const { return i_originalSize; }

private:
    void BuildRowsInSight();

    AddRemoveProtocol* i_controller;
    QPointer<QVView> i_view;
    std::vector<std::unique_ptr<AddRemoveEntryController>> i_entryControllers;
    int64_t i_originalSize;
};
