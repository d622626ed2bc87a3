#pragma once
// A simulation client for connection tests: it opens services with the packets a test gives and
// answers each service request with the answer scripted for the packet's type. A request whose
// type has no script, a request while answering is off, or one on a handle it did not open goes
// unanswered (false), as when a simulation object stops serving. Every request is counted by type.
// Services still open are closed when the fake goes.
//
//   testsupport::SimClientFake car;
//   car.Script(RenderConn::Pkt_Car_Service::SType(), [](Sim::Packet &p) { ... });
//   HSIMSERVICE__ *service = car.Open(open);
#include "sim/sim_object.h"

#include <functional>
#include <map>
#include <vector>

namespace testsupport
{
class SimClientFake : public Sim::Object
{
  public:
    using Answer = std::function<void(Sim::Packet &)>;

    SimClientFake();
    ~SimClientFake() override;
    SimClientFake(const SimClientFake &) = delete;
    SimClientFake &operator=(const SimClientFake &) = delete;

    // Null when no connection class answered the packet.
    HSIMSERVICE__ *Open(Sim::Packet &open);
    void Close(HSIMSERVICE__ *service);
    void Script(const void *type, Answer answer) { mAnswers[type] = std::move(answer); }
    void SetAnswering(bool answering) { mAnswering = answering; }
    // Requests of that packet type so far, answered or not.
    unsigned int Requests(const void *type) const;

    bool OnService(HSIMSERVICE__ *service, Sim::Packet *packet) override;

  private:
    std::map<const void *, Answer> mAnswers;
    std::map<const void *, unsigned int> mRequests;
    std::vector<HSIMSERVICE__ *> mServices;
    bool mAnswering = true;
};
} // namespace testsupport
