#pragma once
// The streaming entries with C linkage, beside those of core/filesys_c.h: each forwards through
// the entry of the same name with a leading underscore to the operation of data/tern_stream.h.
// In C++ they sit in namespace TernC, beside the C++ functions of the same names. A stream handle
// is the tap's address, opaque to C.
struct TAPSTRUCTtag;
struct STREAMCHUNKHDR;

#ifdef __cplusplus
namespace TernC
{
extern "C"
{
#endif

    int STREAM_overhead(int requests, int filters, int taps);
    struct TAPSTRUCTtag *STREAM_create(int requests, int filters, int taps, void *memory, int size);
    void STREAM_destroy(struct TAPSTRUCTtag *handle);
    void STREAM_setgreedylevel(struct TAPSTRUCTtag *handle, int level);
    int STREAM_queuefile(struct TAPSTRUCTtag *handle, const char *name, int offset, int endchunkid);
    int STREAM_queuemem(struct TAPSTRUCTtag *handle, void *data, int size, int endchunkid);
    int STREAM_kill(struct TAPSTRUCTtag *handle);
    struct STREAMCHUNKHDR *STREAM_get(struct TAPSTRUCTtag *handle);
    void STREAM_release(struct TAPSTRUCTtag *handle, struct STREAMCHUNKHDR *chunk);
    int STREAM_gettable(struct TAPSTRUCTtag *handle);
    int STREAM_state(struct TAPSTRUCTtag *handle);
    int STREAM_buffersize(struct TAPSTRUCTtag *handle);

#ifdef __cplusplus
}
} // namespace TernC
#endif
