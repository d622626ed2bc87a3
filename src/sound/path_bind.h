#pragma once
// The music library's platform and allocator binding: time, file loads and the polled service
// task come through Path::IPathToTern (PathToTern6 over the core library), and all memory through
// the allocator interface the game hands to PATH_setallocator.
#include "base/memory_pool.h"

#include <cstdint>

namespace Path
{
enum SynchMode
{
    FILELOAD_SYNC = 0,
    FILELOAD_ASYNC = 1,
};

class IPathToTern
{
  public:
    virtual ~IPathToTern() = default;
    virtual void SetAbortMessageFunc(void (*fn)(const char *, ...)) { pathabortmsg = fn; }
    virtual void SetDebugPrintFunc(int (*fn)(const char *, ...)) { pathprintf = fn; }
    virtual void SetLogPrintFunc(int (*fn)(const char *, ...)) { pathlogf = fn; }
    virtual uint32_t GetMilliseconds() = 0;
    virtual int GetMinStreamBufferSize(int requests) = 0;
    // The loaded bytes (allocated through the library's hooks), or null.
    virtual char *LoadFile(const char *name, int &fileop, int size) = 0;
    virtual int LoadFileDone(int fileop, char *&data) = 0;
    virtual char *LoadFileSync(const char *name, int size) = 0;
    virtual int FileExists(const char *name) = 0;
    virtual int FileSize(const char *name) = 0;
    virtual void SetSynchMode(SynchMode mode) { synchmode = mode; }
    virtual SynchMode GetSynchMode() { return synchmode; }

    void (*pathabortmsg)(const char *format, ...) = nullptr;
    int (*pathprintf)(const char *format, ...) = nullptr;
    int (*pathlogf)(const char *format, ...) = nullptr;
    SynchMode synchmode = FILELOAD_SYNC; // not read by the library
};
} // namespace Path

class PathToTern : public Path::IPathToTern
{
  public:
    PathToTern();
};

// The binding over the core library: milliseconds from the timer's ticks, the task pass as a
// polled task (rate 5, first run 100 ticks on), synchronous whole-file loads.
class PathToTern6 : public PathToTern
{
  public:
    PathToTern6();
    ~PathToTern6() override;
    uint32_t GetMilliseconds() override;
    int GetMinStreamBufferSize(int requests) override;
    char *LoadFile(const char *name, int &fileop, int size) override;
    int LoadFileDone(int fileop, char *&data) override;
    char *LoadFileSync(const char *name, int size) override;
    int FileExists(const char *name) override;
    int FileSize(const char *name) override;

    static void TaskService(void *, int);
    // ticks at hz as milliseconds, in single precision as the console computes it.
    static uint32_t TicksToMilliseconds(uint32_t ticks, int hz);
};

// The game's allocator as the library's allocation hooks.
class PathToIAllocator
{
  public:
    static void *Alloc(int size);
    static void Free(void *p);

    static JV::Allocator::IAllocator *memimp;
    static JV::TagValuePair memimptags;
};

void PATH_setallocator(JV::Allocator::IAllocator *allocator, const JV::TagValuePair &tags);
// Destroys the platform binding and installs a new PathToTern6.
void PATH_vectortotern6();
