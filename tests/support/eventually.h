#pragma once
// Polls a condition on real time while host threads (timer, disc, test threads) run on their own.
#include <chrono>
#include <thread>

namespace testsupport
{
template <class Ready>
bool Eventually(Ready ready, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!ready())
    {
        if (std::chrono::steady_clock::now() > until)
            return ready();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
} // namespace testsupport
