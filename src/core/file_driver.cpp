/*
 * Gives drivers neutral defaults, so that one overrides just what its medium supports: Init
 * succeeds, while the optional operations report zero or false. The null driver refuses every
 * open, so its remaining methods ignore the handle and return 0.
 */
#include "core/file_driver.h"

#include <cstring>

TernFile::NullFileDriver nulldrv;

namespace TernFile
{

DeviceDriver::DeviceDriver(const char *name) : mDeviceName{}
{
    // Copies at most 15 characters into the zeroed array, so the last byte stays a terminator.
    strncpy(mDeviceName, name, sizeof(mDeviceName) - 1);
}

int DeviceDriver::Init()
{
    return 1;
}

void DeviceDriver::Restore() {}

int DeviceDriver::Write(int, const void *, unsigned, DeviceDriver *, int)
{
    return 0;
}

uint64_t DeviceDriver::QueryLocation(int)
{
    return 0;
}

bool DeviceDriver::Remove(const char *)
{
    return false;
}

uint64_t DeviceDriver::Getspace()
{
    return 0;
}

const char *DeviceDriver::GetName()
{
    return mDeviceName;
}

unsigned DeviceDriver::GetOptimalReadSize()
{
    return 0;
}

int NullFileDriver::Open(const char *, int, int *)
{
    return -1;
}

void NullFileDriver::Close(int) {}

int NullFileDriver::Read(int, void *, unsigned, DeviceDriver *, int)
{
    return 0;
}

uint64_t NullFileDriver::Seek(int, uint64_t, int, DeviceDriver *, int)
{
    return 0;
}

uint64_t NullFileDriver::Getsize(int)
{
    return 0;
}

} // namespace TernFile
