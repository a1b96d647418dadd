// A shared library opened when first needed rather than linked, for libraries that most runs
// never use: linked, each would be loaded, relocated and initialised at every start.
#pragma once

#include <dlfcn.h>

#include <QString>

namespace Platform
{

class SharedLibrary
{
public:
    // Opens the library; a library that cannot be opened resolves nothing. It is never closed:
    // closing could run its clean-up while another part of the process still uses it.
    explicit SharedLibrary(const char* name) : mName(name), mHandle(dlopen(name, RTLD_NOW | RTLD_LOCAL))
    {
        if (!mHandle)
            NoteError();
    }

    // Points function at the library's symbol of that name; false when it has none.
    template <typename Function>
    bool Resolve(const char* symbol, Function& function)
    {
        function = mHandle ? reinterpret_cast<Function>(dlsym(mHandle, symbol)) : nullptr;
        if (!function && mHandle)
            NoteError();
        return function != nullptr;
    }

    // Why the library or its last missing symbol could not be had.
    const QString& Error() const { return mError; }

private:
    void NoteError()
    {
        const char* error = dlerror();
        mError = QString::fromLocal8Bit(error ? error : mName);
    }

    const char* mName;
    void* mHandle;
    QString mError;
};

} // namespace Platform
