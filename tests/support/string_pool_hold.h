#pragma once
// The shared string pool for a test that finds it closed: opened on Open, closed again on Close
// when nothing is left in it. A test that found it open leaves it as it was.
#include "base/shared_string.h"

namespace testsupport
{
class SharedStringPoolHold
{
  public:
    void Open()
    {
        if (gSharedStringPool.StringTable)
            return;
        bInitSharedStringPool(0x8000);
        mOwn = true;
    }
    void Close()
    {
        if (mOwn && gSharedStringPool.NumStringsAllocated == 0)
            gSharedStringPool.Close();
        mOwn = false;
    }

  private:
    bool mOwn = false;
};
} // namespace testsupport
