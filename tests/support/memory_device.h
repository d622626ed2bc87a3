#pragma once
// A file device over files held in memory ("mem:" by default), for tests of the layers above the
// core file system. Records opens, reads (the file, and the size and position of each call) and
// seeks; while gated every Read waits until the test lets it
// through, so a test decides when the command thread moves on; reads of a file named in failReads
// fail (-1) and those named in shortReads deliver half.
#include "core/file_driver.h"
#include "core/filesys.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace testsupport
{
class MemoryDevice : public TernFile::DeviceDriver
{
  public:
    struct ReadCall
    {
        unsigned bytes;
        uint64_t at;
    };

    explicit MemoryDevice(const char *name = "mem:") : DeviceDriver(name) {}

    int Open(const char *path, int flags, int *) override
    {
        std::lock_guard<std::mutex> lock(m);
        std::string rel = Relative(path);
        if (rel == kBarrierName)
            return -1; // DrainCommands' marker: not a file, and not one of the test's opens
        opened.push_back(rel);
        paths.push_back(path);
        if (!files.count(rel))
        {
            if (!(flags & FOPEN_CREATE))
                return -1;
            files[rel];
        }
        if ((flags & FOPEN_OVERWRITE))
            files[rel].clear();
        handles.push_back(Handle{rel, 0, true});
        ++openCount;
        return static_cast<int>(handles.size() - 1);
    }
    void Close(int h) override
    {
        std::lock_guard<std::mutex> lock(m);
        handles[static_cast<size_t>(h)].open = false;
        --openCount;
    }
    int Read(int h, void *buffer, unsigned bytes, DeviceDriver *, int) override
    {
        std::unique_lock<std::mutex> lock(m);
        Handle &handle = handles[static_cast<size_t>(h)];
        reads.push_back(handle.name);
        readCalls.push_back(ReadCall{bytes, handle.pos});
        int me = ++entered;
        cv.notify_all();
        cv.wait(lock, [&] { return !gated || released >= me; });
        if (failReads.count(handle.name))
            return -1;
        std::vector<unsigned char> &f = files[handle.name];
        size_t pos = static_cast<size_t>(handle.pos);
        size_t n = pos < f.size() ? std::min<size_t>(bytes, f.size() - pos) : 0;
        if (shortReads.count(handle.name))
            n /= 2;
        if (n)
            memcpy(buffer, f.data() + pos, n);
        handle.pos += n;
        return static_cast<int>(n);
    }
    int Write(int h, const void *buffer, unsigned bytes, DeviceDriver *, int) override
    {
        std::lock_guard<std::mutex> lock(m);
        Handle &handle = handles[static_cast<size_t>(h)];
        writes.emplace_back(handle.pos, bytes);
        std::vector<unsigned char> &f = files[handle.name];
        if (f.size() < handle.pos + bytes)
            f.resize(handle.pos + bytes);
        memcpy(f.data() + handle.pos, buffer, bytes);
        handle.pos += bytes;
        return static_cast<int>(bytes);
    }
    uint64_t Seek(int h, uint64_t offset, int whence, DeviceDriver *, int) override
    {
        std::lock_guard<std::mutex> lock(m);
        Handle &handle = handles[static_cast<size_t>(h)];
        seeks.push_back(offset);
        uint64_t size = files[handle.name].size();
        handle.pos = whence == 0 ? offset : (whence == 1 ? handle.pos + offset : size - offset);
        return handle.pos;
    }
    uint64_t Getsize(int h) override
    {
        std::lock_guard<std::mutex> lock(m);
        return files[handles[static_cast<size_t>(h)].name].size();
    }

    void Put(const std::string &name, const std::vector<unsigned char> &bytes)
    {
        std::lock_guard<std::mutex> lock(m);
        files[name] = bytes;
    }
    std::vector<unsigned char> Get(const std::string &name)
    {
        std::lock_guard<std::mutex> lock(m);
        return files[name];
    }
    std::vector<ReadCall> ReadCalls()
    {
        std::lock_guard<std::mutex> lock(m);
        return readCalls;
    }
    // Waits until n reads have entered the device.
    bool WaitEntered(int n)
    {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, std::chrono::seconds(10), [&] { return entered >= n; });
    }
    void Release(int n = 1)
    {
        std::lock_guard<std::mutex> lock(m);
        released += n;
        cv.notify_all();
    }
    void Gate()
    {
        std::lock_guard<std::mutex> lock(m);
        gated = true;
    }
    void Ungate()
    {
        std::lock_guard<std::mutex> lock(m);
        gated = false;
        cv.notify_all();
    }
    // Waits until the device's command thread has run every operation queued before this call (and
    // their callbacks): a starved command thread must not fall behind a test's frames. Not while
    // gated: the test then lets each read through itself. False if the thread is still busy after
    // 30 s.
    bool DrainCommands()
    {
        {
            std::lock_guard<std::mutex> lock(m);
            if (gated)
                return true;
        }
        const int id = FILESYS_exists((std::string(GetName()) + kBarrierName).c_str(), FPRI_LOWEST, nullptr);
        if (id == 0)
            return false;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (FILESYS_opstatus(id) == 0 && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
        if (FILESYS_opstatus(id) == 0)
            return false;
        FILESYS_completeop(id);
        return true;
    }
    int OpenCount()
    {
        std::lock_guard<std::mutex> lock(m);
        return openCount;
    }
    int OpensOf(const std::string &name)
    {
        std::lock_guard<std::mutex> lock(m);
        int n = 0;
        for (const std::string &o : opened)
            n += o == name;
        return n;
    }

    // Copies the records of opens, reads, seeks and the handles to fresh storage: for a test whose
    // records were allocated in a pool that is about to close.
    void MoveRecordsToFreshStorage()
    {
        std::lock_guard<std::mutex> lock(m);
        Refresh(opened);
        Refresh(paths);
        Refresh(reads);
        Refresh(readCalls);
        Refresh(seeks);
        Refresh(handles);
    }

    struct Handle
    {
        std::string name;
        uint64_t pos;
        bool open;
    };
    std::mutex m;
    std::condition_variable cv;
    std::map<std::string, std::vector<unsigned char>> files;
    std::vector<Handle> handles;
    std::vector<std::string> opened; // relative to the device, '/'-separated
    std::vector<std::string> paths;  // each open's path as the file system gave it
    std::vector<std::string> reads;
    std::vector<ReadCall> readCalls;
    std::vector<uint64_t> seeks;
    std::vector<std::pair<uint64_t, unsigned>> writes;
    std::set<std::string> failReads;
    std::set<std::string> shortReads;
    int openCount = 0;
    bool gated = false;
    int entered = 0;
    int released = 0;

  private:
    static constexpr const char *kBarrierName = "drain-commands.marker";
    template <typename T>
    static void Refresh(std::vector<T> &v)
    {
        std::vector<T>(v.begin(), v.end()).swap(v);
    }
    std::string Relative(const char *path)
    {
        size_t n = strlen(GetName());
        const char *rel = strncmp(path, GetName(), n) == 0 ? path + n : path;
        while (rel[0] == '/' || rel[0] == '\\')
            ++rel;
        std::string out = rel;
        for (char &c : out)
            if (c == '\\')
                c = '/';
        return out;
    }
};
} // namespace testsupport
