#include "attrib/vault.h"

namespace Attrib
{
void Vault::Release()
{
    if (mRefCount == 0)
        return;
    if (--mRefCount == 0)
        delete this;
}
} // namespace Attrib
