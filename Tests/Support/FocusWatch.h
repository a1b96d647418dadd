#pragma once

// Hears, as a screen reader does, every element that takes the keyboard focus in a program, for
// as long as the watch lives.
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Accessibility.h"

namespace TestSupport
{
class FocusWatch
{
public:
    explicit FocusWatch(qint64 pid) : mAccess(Platform::Accessibility::Current())
    {
        mObserver = mAccess.CreateObserver(
            pid, [this](const Platform::AccessibleElement& element, const QString&) { mFocused.push_back(element); });
        if (mObserver != 0)
            mAdded = mAccess.AddNotification(mObserver, mAccess.ApplicationElement(pid),
                                             QStringLiteral("AXFocusedUIElementChanged"));
    }
    ~FocusWatch()
    {
        if (mObserver != 0)
            mAccess.DestroyObserver(mObserver);
    }
    FocusWatch(const FocusWatch&) = delete;
    FocusWatch& operator=(const FocusWatch&) = delete;

    ::testing::AssertionResult Listening() const
    {
        if (mObserver == 0)
            return ::testing::AssertionFailure() << "no observer of the program's accessibility";
        if (mAdded != 0)
            return ::testing::AssertionFailure() << "the focus notification was refused (" << mAdded << ")";
        return ::testing::AssertionSuccess();
    }
    // What took the focus, in the order heard.
    const std::vector<Platform::AccessibleElement>& Focused() const { return mFocused; }

private:
    Platform::Accessibility& mAccess;
    quint64 mObserver = 0;
    int mAdded = -1;
    std::vector<Platform::AccessibleElement> mFocused;
};
} // namespace TestSupport
