#pragma once
// TernFile::DeviceDriver: the only code that touches a storage medium. The file system calls a
// driver on its device's command thread, one call at a time per device (and, for opens through
// the search locations and reads through a parent file, from another device's thread under this
// device's driver lock), so a driver needs no locking of its own. Handles are the driver's own
// ints, -1 for none. NullFileDriver ("null:") opens nothing: it only gives relative paths a device,
// whose thread resolves them against the search locations.
#include <cstdint>

namespace TernFile
{

class DeviceDriver
{
  public:
    // The name is cut to 15 characters; it ends in ':' ("dvd:").
    explicit DeviceDriver(const char *name);
    virtual ~DeviceDriver() = default;
    // Called when the device starts, just before its command thread is created; 1 for success.
    virtual int Init();
    // Called when the device is removed.
    virtual void Restore();
    // *parent: a driver that opens a file inside another file of the file system stores that
    // file's handle here; it starts at -1 (no parent).
    virtual int Open(const char *path, int flags, int *parent) = 0;
    virtual void Close(int handle) = 0;
    // Bytes read, or a negative value for a host error. The parent's driver and driver handle come
    // back on every read and seek.
    virtual int Read(int handle, void *buffer, unsigned bytes, DeviceDriver *parentDriver, int parentHandle) = 0;
    virtual int Write(int handle, const void *buffer, unsigned bytes, DeviceDriver *parentDriver, int parentHandle);
    // whence 0 from the start, 1 from the current position, 2 from the end; the new position.
    virtual uint64_t Seek(int handle, uint64_t offset, int whence, DeviceDriver *parentDriver, int parentHandle) = 0;
    virtual uint64_t Getsize(int handle) = 0;
    // Where the file lies on its medium.
    virtual uint64_t QueryLocation(int handle);
    virtual bool Remove(const char *path);
    virtual uint64_t Getspace();
    virtual const char *GetName();
    // 0: no preferred piece size for reads.
    virtual unsigned GetOptimalReadSize();

  protected:
    char mDeviceName[16];
};

class NullFileDriver : public DeviceDriver
{
  public:
    NullFileDriver() : DeviceDriver("null:") {}
    int Open(const char *path, int flags, int *parent) override;
    void Close(int handle) override;
    int Read(int handle, void *buffer, unsigned bytes, DeviceDriver *parentDriver, int parentHandle) override;
    uint64_t Seek(int handle, uint64_t offset, int whence, DeviceDriver *parentDriver, int parentHandle) override;
    uint64_t Getsize(int handle) override;
};

} // namespace TernFile

extern TernFile::NullFileDriver nulldrv;
