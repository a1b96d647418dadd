// The interface of the objects that hold one action list (a macro, a group, a loop): the
// editor's scripting support reaches their list and its disclosure through it.
#pragma once

#include <memory>

class HActionList;

class HAppleScriptActionList
{
public:
    virtual ~HAppleScriptActionList() {}
    // The list itself, to be changed by the caller.
    virtual std::shared_ptr<HActionList> GetActionList() = 0;
    // A script changed the list; nothing is kept about the list that would need refilling.
    virtual void AppleScriptChangedActionList() {}
    virtual bool GetActionListDisclosed() const = 0;
    virtual void SetActionListDisclosed(bool disclosed) = 0;
};
