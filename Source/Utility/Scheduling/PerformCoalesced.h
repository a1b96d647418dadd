// Trailing-edge debounce on the main thread: a block runs a given delay after the last
// request made under the same target and key; a newer request replaces the pending one. The
// target is held weakly: a target that goes away takes its pending block with it.
#pragma once

#include <functional>
#include <memory>

#include <QString>

class PerformCoalesced
{
public:
    using ErasedBlock = std::function<void(const std::shared_ptr<void>& target)>;

    // Main thread only.
    template <typename T>
    static void Perform(const std::shared_ptr<T>& target, const QString& key, double delay,
                        std::function<void(const std::shared_ptr<T>&)> block)
    {
        ErasedBlock erased;
        if (block)
            erased = [block = std::move(block)](const std::shared_ptr<void>& object) {
                block(std::static_pointer_cast<T>(object));
            };
        PerformErased(std::weak_ptr<void>(target), target.get(), key, delay, std::move(erased));
    }

    // Main thread only: drops the pending block of this target and key.
    template <typename T>
    static void Cancel(const std::shared_ptr<T>& target, const QString& key)
    {
        CancelErased(std::weak_ptr<void>(target), target.get(), key);
    }

    // Main thread, at quit: stops the scheduler for good; pending blocks never run, including
    // those already on their way to the main thread.
    static void Finish();

    // Waits until the scheduler's queue has dealt with everything due by now (tests drive the
    // clock and then settle).
    static void WaitForQueue();
    // Undoes Finish and forgets every entry (tests).
    static void ResetForTesting();

    static void PerformErased(std::weak_ptr<void> target, const void* address, const QString& key, double delay,
                              ErasedBlock block);
    static void CancelErased(std::weak_ptr<void> target, const void* address, const QString& key);
};
