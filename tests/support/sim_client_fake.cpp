#include "support/sim_client_fake.h"

#include "base/string_hash.h"
#include "sim/sim_service.h"

#include <algorithm>

namespace testsupport
{
SimClientFake::SimClientFake() : Sim::Object(0) {}

SimClientFake::~SimClientFake()
{
    while (!mServices.empty())
        Close(mServices.back());
}

HSIMSERVICE__ *SimClientFake::Open(Sim::Packet &open)
{
    HSIMSERVICE__ *service = OpenService(UCrc32(), &open);
    if (service != nullptr)
        mServices.push_back(service);
    return service;
}

void SimClientFake::Close(HSIMSERVICE__ *service)
{
    auto it = std::find(mServices.begin(), mServices.end(), service);
    if (it == mServices.end())
        return;
    mServices.erase(it);
    CloseService(service);
}

unsigned int SimClientFake::Requests(const void *type) const
{
    auto it = mRequests.find(type);
    return it != mRequests.end() ? it->second : 0u;
}

bool SimClientFake::OnService(HSIMSERVICE__ *service, Sim::Packet *packet)
{
    if (packet == nullptr || std::find(mServices.begin(), mServices.end(), service) == mServices.end())
        return false;
    ++mRequests[packet->Type()];
    auto it = mAnswers.find(packet->Type());
    if (!mAnswering || it == mAnswers.end())
        return false;
    it->second(*packet);
    return true;
}
} // namespace testsupport
