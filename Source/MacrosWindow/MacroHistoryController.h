// Stand-in: the window's back/forward history keeps no history yet; it remembers only the last
// macro UID the window told it was shown (none when the shown thing is no single macro).
#pragma once

#include <optional>

#include <QString>

class MacroHistoryController
{
public:
    void selectionChanged(const std::optional<QString>& uid)
    {
        mCurrent = uid;
        ++mCalls;
    }
    const std::optional<QString>& current() const { return mCurrent; }
    int calls() const { return mCalls; }

private:
    std::optional<QString> mCurrent;
    int mCalls = 0;
};
