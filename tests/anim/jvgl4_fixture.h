#pragma once
// Installs the animation library's allocation hooks (game memory, every free checked against
// the size it was allocated with) for one test, and checks on tear-down that nothing leaked.
#include "anim/jvgl4_alloc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace animtest
{
class HookedAllocations
{
  public:
    HookedAllocations()
    {
        Live().clear();
        Budget() = -1;
        Install();
    }
    static void Install()
    {
        JVGL4Internal::SetMallocOverride(&Malloc);
        JVGL4Internal::SetFreeOverride(&Free);
    }
    ~HookedAllocations()
    {
        EXPECT_TRUE(Live().empty()) << Live().size() << " animation allocations leaked";
        JVGL4Internal::SetMallocOverride(nullptr);
        JVGL4Internal::SetFreeOverride(nullptr);
        Live().clear();
        Budget() = -1;
    }
    static size_t Count() { return Live().size(); }
    // The next `n` allocations succeed, then every one fails (-1: none fails).
    static void FailAfter(int n) { Budget() = n; }

  private:
    static std::map<void *, unsigned int> &Live()
    {
        static std::map<void *, unsigned int> live;
        return live;
    }
    static int &Budget()
    {
        static int budget = -1;
        return budget;
    }
    static void *Malloc(unsigned int size, const char *)
    {
        if (Budget() == 0)
            return nullptr;
        if (Budget() > 0)
            --Budget();
        void *p = ::operator new(size);
        Live()[p] = size;
        return p;
    }
    static void Free(void *p, unsigned int size)
    {
        auto found = Live().find(p);
        ASSERT_NE(found, Live().end()) << "freed a block the library never allocated";
        EXPECT_EQ(found->second, size) << "freed with another size than allocated";
        Live().erase(found);
        ::operator delete(p);
    }
};
} // namespace animtest
