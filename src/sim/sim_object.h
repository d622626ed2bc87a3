#pragma once
// Sim::Object: the base of everything that lives in the simulation (activities, entities, models,
// physics objects). A component object that always carries Sim::IServiceable and Sim::ITaskable,
// with wrappers that add and remove tasks and open and close services in its own name and count
// them. Destruction neither removes its tasks nor closes its services: the owner does both first.
// Main thread only.
#include "base/string_hash.h"
#include "base/utl_com.h"
#include "base/utl_listable.h"
#include "sim/iserviceable.h"
#include "sim/itaskable.h"
#include "sim/sim.h"
#include "sim/sim_service.h"

struct HSIMSERVICE__;
struct HSIMTASK__;

namespace Sim
{
class Packet;

class Object : public UTL::COM::Object,
               public IServiceable,
               public ITaskable,
               public UTL::Collections::Countable<Sim::Object>
{
  public:
    // Room for extraInterfaces besides the two every object carries.
    explicit Object(unsigned int extraInterfaces);
    ~Object() override;

    HSIMTASK__ *AddTask(const UCrc32 &name, float rate, float phase, TaskMode mode);
    void RemoveTask(HSIMTASK__ *task);
    void ModifyTask(HSIMTASK__ *task, float rate);
    HSIMSERVICE__ *OpenService(UCrc32 server, Packet *packet);
    void CloseService(HSIMSERVICE__ *service);
    ConnStatus CheckService(HSIMSERVICE__ *service);

    bool OnService(HSIMSERVICE__ *service, Packet *packet) override;
    bool OnTask(HSIMTASK__ *task, float dT) override;

    unsigned int GetTaskCount() const { return mTaskCount; }
    unsigned int GetServiceCount() const { return mServiceCount; }

  private:
    unsigned int mTaskCount;
    unsigned int mServiceCount;
};
} // namespace Sim
