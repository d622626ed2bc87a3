#pragma once
// The speech library: builds spoken sentences out of recorded phrases. The speech manager hands it
// speech banks (a VOXBANKHDR and its sample table) and event databases (VoxData), both big-endian,
// kept in the caller's game memory and written in place (cycle bits, recent-play queues, match
// parameters, resolved Plexo records). Events are queued per channel (0..7), a sentence and one
// sample per phrase are chosen, and every chosen sample goes to the manager as a request.
// Free functions over global state; everything runs on the game thread. The library allocates only
// through the callbacks of SPCH_SetMemCallbacks. Banks and databases are checked whole when they
// are added; a bad one is refused with the reason and byte offset in SPCHError.
#include <cstdint>

struct EventSpec
{
    uint16_t eventID;
    uint8_t eventDatID;
    uint8_t projectID;
};

enum CompressionType
{
    kSPCH_Compression_None = 0,
    kSPCH_Compression_Parlix = 1,
    kSPCH_Compression_XA = 2,
};

enum SPCHType_EventRuleResult
{
    kSPCH_EventRule_Delete = 0,
    kSPCH_EventRule_OK = 1,
};

enum ParmType
{
    kParmType_Variable = 0,
    kParmType_Constant = 1,
    kParmType_User = 2,
    kParmType_BankID = 3,
    kParmType_Context = 4,
    kParmType_Match = 5,
};

struct SPCHType_SampleRequestData
{
    int32_t bankNum;      // the bank handle
    int32_t sampleOffset; // bytes into the bank's sample data
    int32_t numBytes;
    EventSpec eventSpec;
    int32_t channel;
    int32_t subID;
    int32_t datID;
    int32_t interruptFlag;
};

struct SPCHType_ExtVecs
{
    void (*spchAbortMessage)(const char *fmt, ...);
    void (*spchPrint)(const char *fmt, ...);
    uint32_t (*spchGetTick)();
};

// Why a bank or database was refused: the first fault and its byte offset.
struct SPCHError
{
    uint32_t mOffset = 0;
    char mText[120] = "";
};

using SPCHRequestFn = int (*)(SPCHType_SampleRequestData *);
using SPCHTestRuleFn = int (*)(EventSpec *, int ruleID, int value, int datID);
using SPCHSetRuleFn = void (*)(EventSpec *, int ruleID, int value, int datID);
using SPCHEventRuleFn = SPCHType_EventRuleResult (*)(EventSpec *);
using SPCHReparmFn = int (*)(int attempt, unsigned *parameters);

constexpr uint32_t kSPCH_InitializedMagic = 0x01789A34;
constexpr int kSPCH_NumChannels = 8;

extern uint32_t gSPCH_Initialized;
extern int (*gSPCH_AddEvent)(int eventSpec, int count, ...);

void SPCH_SetMemCallbacks(void *(*alloc)(unsigned), void (*free)(void *));
int SPCH_Init(SPCHRequestFn request, unsigned gameNum, int dataRate);
void SPCH_InitRuleCallbacks(SPCHTestRuleFn testRule, SPCHSetRuleFn setRule);
void SPCH_InitReparmCallback(SPCHReparmFn reparm);
void SPCH_InitEventRuleCallback(SPCHEventRuleFn eventRule);
SPCHType_ExtVecs *SPCH_GetExtVecs();
int SPCH_GetSampleDataRate(int sampleRate, int bits, CompressionType kind);
int SPCH_GetBankPtrMemSize(int numBanks);
void SPCH_InitBankMem(int numBanks, char *mem);
// bank: size bytes in game memory; a handle, or -1.
int SPCH_AddBank(char *bank, unsigned size, SPCHError *error = nullptr);
// database: size bytes in game memory; 1 when bound (its events are then published).
int SPCH_AddEventDB(char *database, unsigned channel, unsigned size, SPCHError *error = nullptr);
void SPCH_ClearMatchParmSettings(unsigned long channel);
void SPCH_GetEventDatInfo(char *database, int *projectID, int *datID);
uint32_t SPCH_MakeEventSpec(int projectID, int datID, int eventID);

int SPCH_AddEventV(int eventSpec, int count, ...);
int SPCH_Choose(unsigned channel);
int SPCH_Play(unsigned channel);
void SPCH_PlayLastEvent(unsigned channel);
void SPCH_SetPreLoadTicks(int ticks);
