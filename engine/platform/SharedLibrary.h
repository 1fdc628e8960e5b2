#pragma once
// Shared libraries loaded when first needed (libcurl, SQLite, fontconfig), so that a run that
// never uses one neither loads it nor binds its functions at start-up. The code is built
// against the library's header; its functions are looked up by name into a table of pointers.

#include <dlfcn.h>

#include <string>

namespace Engine::SharedLibrary {

// Opens `soname` (dlopen with `flags`; the library stays loaded for the rest of the run); null
// with `why` set to the loader's reason, or to the soname when it gives none.
inline void* Open(const char* soname, int flags, std::string& why) {
    void* library = dlopen(soname, flags);
    if (!library) {
        const char* error = dlerror();
        why = error ? error : soname;
    }
    return library;
}

// Sets `function` to the function `name` of `library`; false when the library has none.
template <class F>
bool Resolve(void* library, F& function, const char* name) noexcept {
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

}  // namespace Engine::SharedLibrary
