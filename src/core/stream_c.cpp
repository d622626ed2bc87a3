/*
 * Gives the streaming functions of data/tern_stream.h names that C code can link to. A call to
 * TernC::STREAM_x goes to the global _STREAM_x, which passes it to the C++ function ::STREAM_x,
 * and the result returns by the same path. Both layers hand their arguments on in order and
 * unchanged, keep no state and check nothing, so preconditions, ownership and return values are
 * those of the C++ function.
 */
#include "core/stream_c.h"

#include "data/tern_stream.h"

// The underscore entries: C linkage on the C++ side.
extern "C"
{
    int _STREAM_overhead(int requests, int filters, int taps)
    {
        // The :: pins the call to the global C++ function, not the C entry of that name in TernC.
        return ::STREAM_overhead(requests, filters, taps);
    }

    TAPSTRUCTtag *_STREAM_create(int requests, int filters, int taps, void *memory, int size)
    {
        return ::STREAM_create(requests, filters, taps, memory, size);
    }

    void _STREAM_destroy(TAPSTRUCTtag *handle)
    {
        ::STREAM_destroy(handle);
    }

    void _STREAM_setgreedylevel(TAPSTRUCTtag *handle, int level)
    {
        ::STREAM_setgreedylevel(handle, level);
    }

    int _STREAM_queuefile(TAPSTRUCTtag *handle, const char *name, int offset, int endchunkid)
    {
        return ::STREAM_queuefile(handle, name, offset, endchunkid);
    }

    int _STREAM_queuemem(TAPSTRUCTtag *handle, void *data, int size, int endchunkid)
    {
        return ::STREAM_queuemem(handle, data, size, endchunkid);
    }

    int _STREAM_kill(TAPSTRUCTtag *handle)
    {
        return ::STREAM_kill(handle);
    }

    STREAMCHUNKHDR *_STREAM_get(TAPSTRUCTtag *handle)
    {
        // The chunk pointer is returned as received and not recorded here, so handing it back
        // through _STREAM_release is left to the caller.
        return ::STREAM_get(handle);
    }

    void _STREAM_release(TAPSTRUCTtag *handle, STREAMCHUNKHDR *chunk)
    {
        ::STREAM_release(handle, chunk);
    }

    int _STREAM_gettable(TAPSTRUCTtag *handle)
    {
        return ::STREAM_gettable(handle);
    }

    int _STREAM_state(TAPSTRUCTtag *handle)
    {
        return ::STREAM_state(handle);
    }

    int _STREAM_buffersize(TAPSTRUCTtag *handle)
    {
        return ::STREAM_buffersize(handle);
    }
}

namespace TernC
{
// C linkage leaves the namespace out of the symbol, so these export plain STREAM_ names, while the
// global C++ functions keep their mangled ones and the two sets can be linked together.
extern "C"
{
    int STREAM_overhead(int requests, int filters, int taps)
    {
        // Inside TernC the unqualified name STREAM_overhead would find this function itself and
        // recurse; the underscored name is found at global scope.
        return _STREAM_overhead(requests, filters, taps);
    }

    TAPSTRUCTtag *STREAM_create(int requests, int filters, int taps, void *memory, int size)
    {
        return _STREAM_create(requests, filters, taps, memory, size);
    }

    void STREAM_destroy(TAPSTRUCTtag *handle)
    {
        _STREAM_destroy(handle);
    }

    void STREAM_setgreedylevel(TAPSTRUCTtag *handle, int level)
    {
        _STREAM_setgreedylevel(handle, level);
    }

    int STREAM_queuefile(TAPSTRUCTtag *handle, const char *name, int offset, int endchunkid)
    {
        return _STREAM_queuefile(handle, name, offset, endchunkid);
    }

    int STREAM_queuemem(TAPSTRUCTtag *handle, void *data, int size, int endchunkid)
    {
        return _STREAM_queuemem(handle, data, size, endchunkid);
    }

    int STREAM_kill(TAPSTRUCTtag *handle)
    {
        return _STREAM_kill(handle);
    }

    STREAMCHUNKHDR *STREAM_get(TAPSTRUCTtag *handle)
    {
        return _STREAM_get(handle);
    }

    void STREAM_release(TAPSTRUCTtag *handle, STREAMCHUNKHDR *chunk)
    {
        _STREAM_release(handle, chunk);
    }

    int STREAM_gettable(TAPSTRUCTtag *handle)
    {
        return _STREAM_gettable(handle);
    }

    int STREAM_state(TAPSTRUCTtag *handle)
    {
        return _STREAM_state(handle);
    }

    int STREAM_buffersize(TAPSTRUCTtag *handle)
    {
        return _STREAM_buffersize(handle);
    }
}
} // namespace TernC
