// The slot in which an action keeps the window it shows while it runs. A copy is always empty,
// so a clone of a running action never claims its window; destroying the slot tells the window
// that its action is gone, so it closes without acting.
#pragma once

#include <memory>

// A window that an action holds while it waits for the user.
class HEngineWindowController
{
public:
    virtual ~HEngineWindowController() = default;
    // True once the window has closed.
    virtual bool IsComplete() = 0;
    // The action is gone: abandon the choice and close.
    virtual void ActionDestroyed() = 0;
};

class ActionObjectContainer
{
public:
    ActionObjectContainer() = default;
    ActionObjectContainer(const ActionObjectContainer& other);
    ActionObjectContainer& operator=(const ActionObjectContainer&) = delete;
    ~ActionObjectContainer();

    // The slot should be empty.
    void Set(std::unique_ptr<HEngineWindowController> window);
    // Lets a closed window go: true when the slot is (now) empty.
    bool ReleaseIfComplete();
    // Tells the window its action is gone, and lets it go.
    void Destroy();
    bool IsEmpty() const { return !mObject; }

private:
    std::unique_ptr<HEngineWindowController> mObject;
};
