#pragma once
// The memory-card library's types that the console back end fills: the save description that
// goes with a save request, and the boot check's card status.
// TODO: the memory-card work completes this (the library's card statuses, the boot check's
// results and the request itself); until then only the fields the back end fills exist.

namespace TernmcIface
{
// The card statuses; the boot-check message picks on values 1 and 4 to 6.
enum CardStatus : int
{
};

struct BootupCheckResults;

// The console's part of a save description: the two comment lines shown beside the save, and its
// icon and banner images.
struct GcSaveInfo
{
    const char *mComment1 = nullptr;
    int mComment1Size = 0;
    const char *mComment2 = nullptr;
    int mComment2Size = 0;
    const void *mIconDataInfo = nullptr;
    const void *mBannerDataInfo = nullptr;
};

struct SaveInfo
{
    GcSaveInfo mGcSaveInfo;
    int mHeaderSize = 0;
    int mBodySize = 0;
    unsigned mTypeName = 0;
    const char *mContentName = nullptr;
};

struct SaveRequest
{
    SaveInfo *mSaveInfo = nullptr;
};
} // namespace TernmcIface
