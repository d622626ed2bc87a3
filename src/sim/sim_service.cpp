#include "sim/sim_service.h"

namespace Sim
{
// TODO: the services work creates the connection through the connection factory; none exists yet.
HSIMSERVICE__ *OpenService(UCrc32, IServiceable *, Packet *)
{
    return nullptr;
}

// TODO: the services work asks the connection; no handle can be open yet.
ConnStatus CheckService(HSIMSERVICE__ *)
{
    return CONNSTATUS_INVALID;
}

// TODO: the services work closes the connection; no handle can be open yet.
void CloseService(HSIMSERVICE__ *) {}
} // namespace Sim
