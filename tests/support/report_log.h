#pragma once
// Collects the debug channel's reports (bReleasePrintf) while it lives, then puts the channel back.
#include "base/bprintf.h"

#include <string>

namespace testsupport
{
class ReportLog
{
  public:
    ReportLog() : mOldEnable(EnableReleasePrintf)
    {
        sText.clear();
        EnableReleasePrintf = 1;
        bSetUserPutStringFunction(&Hook);
    }
    ~ReportLog()
    {
        bSetUserPutStringFunction(nullptr);
        EnableReleasePrintf = mOldEnable;
    }
    ReportLog(const ReportLog &) = delete;
    ReportLog &operator=(const ReportLog &) = delete;
    const std::string &Text() const { return sText; }

  private:
    static bool Hook(int, const char *text)
    {
        sText += text;
        return true;
    }
    static inline std::string sText;
    int mOldEnable;
};
} // namespace testsupport
