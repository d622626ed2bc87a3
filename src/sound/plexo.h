#pragma once
// Plexo: the registry through which game code and sound modules call each other by name. A
// publisher hands it an interface block (named functions, classes and global variables laid out
// as data); callers resolve handles by InterfaceId and call through them. Withdrawing a block
// expires every handle into it, which says so (-3) at its next use and is then unresolved.
// One recursive OS mutex guards everything; the public forms take it, the Fast forms expect it
// held. Blocks, clients and instances must lie in game memory (their links are 32-bit).
#include "base/bptr32.h"
#include "base/memory_pool.h"

#include <cstdint>

namespace JV
{
namespace Allocator
{
// The core allocator interface handed to the registry (flags: 1 MEM_PERM, 0 MEM_TEMP).
class ICoreAllocator
{
  public:
    virtual void *Alloc(unsigned int size, const char *name, unsigned int flags) = 0;
    virtual void *Alloc(unsigned int size, const char *name, unsigned int flags, unsigned int alignment,
                        unsigned int alignmentOffset) = 0;
    virtual void Free(void *pointer, unsigned int size) = 0;

  protected:
    ~ICoreAllocator() = default;
};
} // namespace Allocator
} // namespace JV

namespace Plexo
{
enum Result
{
    RESULT_OK = 0,
    RESULT_ERR_MEM = -1,
    RESULT_ERR_ALLOCATE = -2,
    RESULT_ERR_HANDLEEXPIRED = -3,
    RESULT_ERR_UNUSED = -4,
    RESULT_ERR_NOTFOUND = -5,
    RESULT_ERR_UNINITIALIZED = -6,
    RESULT_ERR_ILLEGALOP = -7,
};

enum Platform
{
    PLATFORM_WIN = 0,
    PLATFORM_MAC = 1,
    PLATFORM_PS2 = 2,
    PLATFORM_XBOX = 3,
    PLATFORM_GC = 4,
    PLATFORM_XENON = 5,
    PLATFORM_PSP = 6,
};

enum ParameterType
{
    PARAMETERTYPE_INT = 0,
    PARAMETERTYPE_FLOAT = 1,
};

union Parameter
{
    int32_t iVal;
    float fVal;
};
static_assert(sizeof(Parameter) == 4, "a parameter is one word");

// Static data of the calling code; both check values lie in 0..0x7FFF.
struct InterfaceId
{
    const char *pString;
    int16_t systemCrc;
    int16_t interfaceCrc;
};

class Class;

// Client records belong to the subscriber; reserved holds the list links (next, previous).
struct FunctionClient
{
    void *reserved[2];
    void (*pClientFunc)(Parameter *data, void *clientData);
    void *pClientData;
};
struct ClassConstructorClient
{
    void *reserved[2];
    void (*pClientFunc)(Class *instance, Parameter *data, void *clientData);
    void *pClientData;
};
struct ClassDestructorClient
{
    void *reserved[2];
    void (*pClientFunc)(Class *instance, void *clientData);
    void *pClientData;
};

// ---- the interface block, as it lies in the publisher's file (host byte order) ----

struct BlockLink
{
    bPtr32<void> next;
    bPtr32<void> prev;
};

struct FunctionDesc
{
    bPtr32<void> clients;         // head of the client list; zero in the file
    bPtr32<const char> pStringId; // name offset from the block's start in the file; absolute once published
    uint16_t crc;
    uint16_t key;
    // crc in the upper half, key in the lower; -1 once withdrawn.
    int32_t KeyWord() const { return static_cast<int32_t>((uint32_t(crc) << 16) | key); }
};
static_assert(sizeof(FunctionDesc) == 12, "function descriptions are 12 bytes");

struct GlobalVariableDesc
{
    bPtr32<void> clients;
    Parameter curVal;
    bPtr32<const char> pStringId;
    uint16_t crc;
    uint16_t key;
    int32_t KeyWord() const { return static_cast<int32_t>((uint32_t(crc) << 16) | key); }
};
static_assert(sizeof(GlobalVariableDesc) == 16, "global-variable descriptions are 16 bytes");

struct SystemDesc
{
    uint8_t id[4];
    uint8_t ver;
    uint8_t verPlexoxMajor;
    uint8_t verPlexoxMinor;
    uint8_t verPlexoxPatch;
    uint8_t platform;
    uint8_t resolved;
    uint16_t numFunctions;
    uint16_t numClasses;
    uint16_t numGlobalVariables;
    uint16_t crc;
    uint16_t pad;
    bPtr32<FunctionDesc> pFunctionDesc;
    bPtr32<FunctionDesc> pClassDesc;
    bPtr32<GlobalVariableDesc> pGlobalVariableDesc;
    BlockLink linkNode;
};
static_assert(sizeof(SystemDesc) == 40, "the block header is 40 bytes");

// Why a block was refused: the first fault, with its byte offset in the block.
struct BlockError
{
    uint32_t mOffset = 0;
    char mText[160] = "";
};

// ---- handles ----

struct BlockRecord;

struct InterfaceHandleData
{
    void *mpPrivate = nullptr; // the description inside a published block
    int32_t mKey = RESULT_ERR_HANDLEEXPIRED;
    // The registry's own record of the block and its generation when resolved, so that a
    // withdrawn block is recognised without reading its (perhaps freed) memory.
    BlockRecord *mpRecord = nullptr;
    uint32_t mGeneration = 0;
    // The registry's start when resolved: a shutdown frees the records, so a handle from before it
    // expires without reading its record.
    uint32_t mRegistryStart = 0;
    uint32_t mKeyAt = 0; // offset of the key word {crc, key} in the description

    // RESULT_OK, or why the handle cannot be used (an expired handle is reset to unresolved).
    int Valid();
};

class FunctionHandle : public InterfaceHandleData
{
  public:
    int Set(const InterfaceId *id);
    int SetFast(const InterfaceId *id);
};

class ClassHandle : public InterfaceHandleData
{
  public:
    int Set(const InterfaceId *id);
    int SetFast(const InterfaceId *id);
};

class GlobalVariableHandle : public InterfaceHandleData
{
  public:
    int SetFast(const InterfaceId *id);
};

// ---- operations ----

class System
{
  public:
    static int SetAllocator(JV::Allocator::ICoreAllocator *allocator);
    static int SetAllocator(JV::Allocator::IAllocator *allocator);
    static int Init();
    // Host only: back to the state before SetAllocator (no block may be published), so that a
    // restart or a test begins anew.
    static int Shutdown();
    static void Lock();
    static void Unlock();
    static void *Alloc(int size);
    static void *AllocFast(int size);
    static void Free(void *pointer);
    static void FreeFast(void *pointer);
    // Publishes a block of size bytes, 4-byte aligned in game memory. A block whose counts,
    // offsets or names do not fit its size, or that is already published, is refused whole:
    // RESULT_ERR_ILLEGALOP with the reason in *error.
    static int Subscribe(void *block, unsigned int size, BlockError *error = nullptr);
    static int Unsubscribe(void *block);
};

class Function
{
  public:
    static int Call(FunctionHandle *handle, void *data);
    static int CallFast(FunctionHandle *handle, void *data);
    static int Subscribe(FunctionHandle *handle, FunctionClient *client);
    static int SubscribeFast(FunctionHandle *handle, FunctionClient *client);
    static int UnsubscribeFast(FunctionHandle *handle, FunctionClient *client);
};

// What a Class pointer points at is a ClassData allocated by the registry.
class Class
{
  public:
    static int CreateInstance(ClassHandle *handle, void *data, Class **out);
    static int CreateInstanceFast(ClassHandle *handle, void *data, Class **out);
    static int SubscribeConstructorFast(ClassHandle *handle, ClassConstructorClient *client);
    static int UnsubscribeConstructor(ClassHandle *handle, ClassConstructorClient *client);
    static int UnsubscribeConstructorFast(ClassHandle *handle, ClassConstructorClient *client);

    int Release();
    int ReleaseFast();
    int GetRefCount(int *out);
    int SetMemberData(void *data);
    int SetMemberDataFast(void *data);
    int SubscribeDestructor(ClassDestructorClient *client);
    int SubscribeDestructorFast(ClassDestructorClient *client);
    int UnsubscribeDestructor(ClassDestructorClient *client);
    int UnsubscribeDestructorFast(ClassDestructorClient *client);
    int SubscribeMemberData(FunctionClient *client);
    int SubscribeMemberDataFast(FunctionClient *client);
    int UnsubscribeMemberData(FunctionClient *client);
    int UnsubscribeMemberDataFast(FunctionClient *client);
};

// Native pointers in memory only (the 32-bit layout is 16 bytes).
struct ClassData : Class
{
    FunctionDesc *mpClassDesc;
    int32_t mRefCount;
    void *mUpdateClients;  // head of the member-data FunctionClients
    void *mDestroyClients; // head of the ClassDestructorClients

    void SendParameters(Parameter *data);
};

class GlobalVariable
{
  public:
    static int SetFast(GlobalVariableHandle *handle, void *value);
    static int SubscribeFast(GlobalVariableHandle *handle, FunctionClient *client);
    static int UnsubscribeFast(GlobalVariableHandle *handle, FunctionClient *client);
};

class IAllocatorToICoreAdaptor final : public JV::Allocator::IAllocator
{
  public:
    void *Alloc(unsigned int size, const JV::TagValuePair *options) override;
    void Free(void *pointer, unsigned int size) override;
    int AddRef() override;
    int Release() override;
};

class ICoreToIAllocatorAdaptor final : public JV::Allocator::ICoreAllocator
{
  public:
    void *Alloc(unsigned int size, const char *name, unsigned int flags) override;
    void *Alloc(unsigned int size, const char *name, unsigned int flags, unsigned int alignment,
                unsigned int alignmentOffset) override;
    void Free(void *pointer, unsigned int size) override;
};
} // namespace Plexo
