// The tracking identifier of the nested execution that a control-flow action has started.
// Copies are always empty, so a clone of a running action never claims its execution; and
// destroying the container cancels that execution, so deleting a running action stops its list.
#pragma once

#include <QUuid>

class ActionTrackingIDContainer
{
public:
    ActionTrackingIDContainer() = default;
    ActionTrackingIDContainer(const ActionTrackingIDContainer& other);
    ActionTrackingIDContainer& operator=(const ActionTrackingIDContainer&) = delete;
    ~ActionTrackingIDContainer();

    // A fresh identifier; the container should be empty.
    void Start();
    // Cancels the execution (if any) and forgets the identifier.
    void CancelAndClear();
    // Forgets the identifier without touching its execution.
    void Release() { mTrackingID = QUuid(); }

    const QUuid& Get() const { return mTrackingID; }
    bool IsEmpty() const { return mTrackingID.isNull(); }
    // True while an execution with the identifier runs.
    bool IsExecuting() const;

private:
    QUuid mTrackingID;
};
