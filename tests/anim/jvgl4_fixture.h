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
        JVGL4Internal::SetMallocOverride(&Malloc);
        JVGL4Internal::SetFreeOverride(&Free);
    }
    ~HookedAllocations()
    {
        EXPECT_TRUE(Live().empty()) << Live().size() << " animation allocations leaked";
        JVGL4Internal::SetMallocOverride(nullptr);
        JVGL4Internal::SetFreeOverride(nullptr);
        Live().clear();
    }
    static size_t Count() { return Live().size(); }

  private:
    static std::map<void *, unsigned int> &Live()
    {
        static std::map<void *, unsigned int> live;
        return live;
    }
    static void *Malloc(unsigned int size, const char *)
    {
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
