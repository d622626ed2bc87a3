#include "attrib/database.h"

namespace Attrib
{
// TODO: the generated attribute classes complete this with the handlers of the record types
// that hold collection references, laid out as the implicit search tree TypeDesc::Lookup walks.
const unsigned int kTypeHandlerCount = 0;
const unsigned int *const kTypeHandlerIds = nullptr;
ITypeHandler *const *const kTypeHandlers = nullptr;
} // namespace Attrib
