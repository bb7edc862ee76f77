#pragma once

#include <dlfcn.h>
#include <link.h>

// Under the leak checker no shared module loaded by now (the system's GL driver that the editor's
// displays load, a plug-in under test) is unloaded before the check at exit: what a module's
// statics still hold then counts as held, and a real leak is reported with its functions named,
// where a module unloaded before the check leaves only anonymous addresses. Does nothing in other
// builds.
inline void keepLoadedModules()
{
#if defined(__SANITIZE_ADDRESS__)
    ::dl_iterate_phdr (
        [] (dl_phdr_info* info, size_t, void*) -> int {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != 0)
                ::dlopen (info->dlpi_name, RTLD_NOW | RTLD_NOLOAD);
            return 0;
        },
        nullptr);
#endif
}
