#pragma once
// Entries with C linkage for the libraries that call the file system from C (the sound library,
// the movie player). Each forwards through the entry of the same name with a leading underscore
// to the operation of core/filesys.h. In C++ the C entries sit in namespace TernC, beside the
// C++ functions of the same names. The streaming entries are in core/stream_c.h.
#ifdef __cplusplus
namespace TernC
{
extern "C"
{
#endif

    typedef void (*FILESYS_C_CALLBACK)(int id, int result, void *userdata);

    int FILESYS_opstatus(int id);
    int FILESYS_completeop(int id);
    int FILESYS_open(const char *path, unsigned flags, int priority, void *userdata);
    int FILESYS_close(int handle, int priority, void *userdata);
    int FILESYS_read(int handle, int offset, void *buffer, int bytes, int priority, void *userdata);

#ifdef __cplusplus
}
} // namespace TernC
#endif
