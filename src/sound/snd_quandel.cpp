/*
 * Forwards allocation, freeing and copying to replaceable function pointers.
 */
#include "sound/snd_quandel.h"

#include <climits>
#include <cstring>

namespace
{
Snd::QUANDELNEWFN gNew = nullptr;
Snd::QUANDELDELETEFN gDelete = nullptr;

void CMemCpy(void *dst, const void *src, int n)
{
    memcpy(dst, src, static_cast<size_t>(n));
}
Snd::QUANDELMEMCPYFN gpMemCpy = CMemCpy;
} // namespace

namespace Snd
{
void QUANDELSetNew(QUANDELNEWFN fn)
{
    gNew = fn;
}
void QUANDELSetDelete(QUANDELDELETEFN fn)
{
    gDelete = fn;
}
void *QUANDELNew(size_t size)
{
    // The hook takes an int, so a size above INT_MAX is refused rather than cut down.
    return (gNew != nullptr && size <= INT_MAX) ? gNew(static_cast<int>(size)) : nullptr;
}
void QUANDELDelete(void *p)
{
    if (gDelete != nullptr && p != nullptr)
        gDelete(p);
}

namespace Quandel
{
namespace System
{
void SetMemCpy(QUANDELMEMCPYFN fn)
{
    // Null puts the default back, so MemCpy can call the pointer without testing it.
    gpMemCpy = fn != nullptr ? fn : CMemCpy;
}
} // namespace System
void MemCpy(void *dst, const void *src, int n)
{
    gpMemCpy(dst, src, n);
}
} // namespace Quandel
} // namespace Snd
