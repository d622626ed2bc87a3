/*
 * Passes calls made with C linkage on to the C++ file system. Each call takes two steps: the entry
 * in TernC calls the global underscore entry, which calls the C++ function. Arguments and results
 * go through unchanged and nothing is stored here.
 */
#include "core/filesys_c.h"

#include "core/filesys.h"

// The underscore entries: C linkage on the C++ side.
extern "C"
{
    int _FILESYS_opstatus(int id)
    {
        // The leading :: names the global C++ function, so the lookup does not depend on the
        // enclosing scope.
        return ::FILESYS_opstatus(id);
    }

    int _FILESYS_completeop(int id)
    {
        return ::FILESYS_completeop(id);
    }

    int _FILESYS_open(const char *path, unsigned flags, int priority, void *userdata)
    {
        return ::FILESYS_open(path, flags, priority, userdata);
    }

    int _FILESYS_close(int handle, int priority, void *userdata)
    {
        return ::FILESYS_close(handle, priority, userdata);
    }

    int _FILESYS_read(int handle, int offset, void *buffer, int bytes, int priority, void *userdata)
    {
        return ::FILESYS_read(handle, offset, buffer, bytes, priority, userdata);
    }
}

namespace TernC
{
extern "C"
{
    int FILESYS_opstatus(int id)
    {
        // An unqualified FILESYS_opstatus would find this very function and recurse; the
        // underscore name leads out of the namespace.
        return _FILESYS_opstatus(id);
    }

    int FILESYS_completeop(int id)
    {
        return _FILESYS_completeop(id);
    }

    int FILESYS_open(const char *path, unsigned flags, int priority, void *userdata)
    {
        return _FILESYS_open(path, flags, priority, userdata);
    }

    int FILESYS_close(int handle, int priority, void *userdata)
    {
        return _FILESYS_close(handle, priority, userdata);
    }

    int FILESYS_read(int handle, int offset, void *buffer, int bytes, int priority, void *userdata)
    {
        return _FILESYS_read(handle, offset, buffer, bytes, priority, userdata);
    }
}
} // namespace TernC
