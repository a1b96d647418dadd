// A second base of macros through which the editor's scripting support reaches a macro's
// actions; the engine needs only its destructor.
#pragma once

class HAppleScriptActionList
{
public:
    virtual ~HAppleScriptActionList() {}
};
