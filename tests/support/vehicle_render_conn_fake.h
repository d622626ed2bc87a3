#pragma once
// A vehicle render connection for tests: it counts fetches, draws and events, and lets a test put
// it on a world id or into the loading state without the car loader. Made with new (the
// small-object allocator) or std::make_unique.
#include "cars/vehicle_render_conn.h"

#include <functional>
#include <vector>

namespace testsupport
{
class VehicleRenderConnFake : public VehicleRenderConn
{
  public:
    explicit VehicleRenderConnFake(CarType type, Sim::IServiceable *client = nullptr)
        : VehicleRenderConn(Sim::ConnectionData{client, nullptr, UCrc32()}, type)
    {
    }

    void OnRender(eView *, int reflection) override
    {
        ++renders;
        lastReflection = reflection;
    }
    void OnFetch(float dt) override
    {
        ++fetches;
        fetched += dt;
        if (onFetch)
            onFetch();
    }
    void OnEvent(EventID id) override { events.push_back(id); }

    // Locks the body of the id (when a world server exists).
    void SetWorldID(unsigned int worldID) { mWorldRef.Set(worldID); }
    void SetLoading() { mState = S_Loading; }
    using VehicleRenderConn::OnStatusCheck;

    int renders = 0;
    int lastReflection = -1;
    int fetches = 0;
    float fetched = 0.0f; // s
    std::vector<EventID> events;
    std::function<void()> onFetch; // run at each fetch; may close connections
};
} // namespace testsupport
