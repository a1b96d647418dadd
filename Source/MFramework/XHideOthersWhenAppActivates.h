// Switching to an application and hiding the others, when the application first has to come to
// the front: a watcher waits for it to become the front application, brings its windows
// forward a tenth of a second later and hides every other application a tenth after that. It
// acts on the first front change only, and a new request replaces the previous watcher.
// Main thread.
#pragma once

class XApplicationIdentifier;

class XHideOthersWhenAppActivates
{
public:
    static void HideOthersWhenAppActivates(const XApplicationIdentifier& application);
};
