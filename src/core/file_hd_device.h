#pragma once
// GcHdFileDeviceDriver ("hd:"): files of a development computer. On the host its files live in a
// host folder, the working directory unless SetRootDirectory names another. A path is taken
// relative to that folder after "hd:" and one separator; an absolute rest, a ".." part, or a
// link that leads out of the folder opens nothing. The driver handle is the host's descriptor.
// Open modes by the low three bits of the flags: 1 read, 0 read and write an existing file, 2
// create without truncating, 6 create (truncating); any other fails.
#include "core/file_driver.h"

#include <string>

class GcHdFileDeviceDriver : public TernFile::DeviceDriver
{
  public:
    explicit GcHdFileDeviceDriver(const char *name) : DeviceDriver(name) {}
    // Host only: the folder that stands for the development computer's files; empty for the
    // working directory. Takes effect at the next open.
    void SetRootDirectory(const std::string &dir) { mRoot = dir; }
    int Init() override;
    int Open(const char *path, int flags, int *parent) override;
    void Close(int handle) override;
    int Read(int handle, void *buffer, unsigned bytes, DeviceDriver *parentDriver, int parentHandle) override;
    int Write(int handle, const void *buffer, unsigned bytes, DeviceDriver *parentDriver, int parentHandle) override;
    uint64_t Seek(int handle, uint64_t offset, int whence, DeviceDriver *parentDriver, int parentHandle) override;
    uint64_t Getsize(int handle) override;

  private:
    std::string mRoot;
};

extern GcHdFileDeviceDriver GcHd_fdd;
