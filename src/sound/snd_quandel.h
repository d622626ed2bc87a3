#pragma once
// The codec library's allocation and copy hooks: its decoders allocate through QUANDELNew and
// QUANDELDelete, which the software mixer points at the sound library's heap, and copy through
// gpMemCpy (the C library's memcpy until set).
#include <cstddef>

namespace Snd
{
typedef void *(*QUANDELNEWFN)(int size);
typedef void (*QUANDELDELETEFN)(void *p);
typedef void (*QUANDELMEMCPYFN)(void *dst, const void *src, int n);

void QUANDELSetNew(QUANDELNEWFN fn);
void QUANDELSetDelete(QUANDELDELETEFN fn);
// Null when the hooks are not set or the allocation fails.
void *QUANDELNew(size_t size);
void QUANDELDelete(void *p);

namespace Quandel
{
namespace System
{
void SetMemCpy(QUANDELMEMCPYFN fn);
} // namespace System
void MemCpy(void *dst, const void *src, int n);
} // namespace Quandel
} // namespace Snd
