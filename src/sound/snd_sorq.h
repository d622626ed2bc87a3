#pragma once
// Sorq: the event-module run time. A module bank (snd_sorq_bank.cpp) subscribes each of its modules
// as the constructor of a registry class; every class instance the game creates gets a module
// instance (a private copy of the module's template data, subscribed to the instance's member data,
// to global variables and to functions), and the module update tick evaluates each instance's node
// program on it until the program's destroy node ends it. Everything runs under the library lock:
// creation on the game's thread inside the registry call, the tick on the sound thread.
//
// Module code. Banks authored for the console carry native processor code that calls the node
// functions; this host cannot run it, and code from disc would run unchecked. Each module instead
// carries a node program at pcode, the same calls in the authoring tool's order, evaluated by an
// interpreter (SNDSORQI_runprogram) that calls the same 40 node functions of sndsorqfuncs:
//   program  {numcalls u16, pad u16}, then numcalls calls, each directly after the last;
//   call     {fnhigh u16, numwires u8, pad u8, fnlow u16, pad u16, record u32}, then numwires wires;
//   wire     {dst u32, src u32}: before the call, the i32 at instance-data offset dst (inside the
//            call's own record) is set from src: with bit 31 clear the output of the earlier call
//            src, with bit 31 set the i32 at instance-data offset (src & 0x7FFFFFFF).
// fnhigh/fnlow are the two 16-bit immediates of a code fixup: before loading they hold the byte
// offset into sndsorqfuncs as ((fnhigh & 0x3FFF) << 16) | fnlow; patching writes the resolved node
// kind, fnhigh = 0x8000 and fnlow = kind, in place of a function address. Loading refuses a bank
// unless every call is named by exactly one code fixup with a kind below 40, every record with its
// kind's size lies inside the instance block, and every wire reads an earlier call or a field
// inside the block. Node records are read and written in place through bounded big-endian
// accessors, so no record, even one whose counts the program rewrites, reaches past its block.
//
// 64-bit layout. The registry's handles and clients hold native pointers and do not fit the 8- and
// 16-byte slots of the 32-bit records; they live in native companions (SNDSORQBANK, SNDSORQMODULE,
// MODULEINSTANCE) and a handle slot in the bank holds the big-endian number (1-based) of its
// resolved handle in the bank's handle table. Template pointers (tables, sample groups) stay file
// offsets resolved through the bank's base, as the bank's words hold 32 bits.
#include "sound/plexo.h"
#include "sound/snd_sys.h"

#include <cstdint>

const int SNDSORQ_NUMNODEKINDS = 40;
const int SNDSORQ_MODULESIZE = 60;
const int SNDSORQ_PROGRAMHEADERSIZE = 4;
const int SNDSORQ_CALLSIZE = 12;
const int SNDSORQ_WIRESIZE = 8;
const uint32_t SNDSORQ_WIREFIELD = 0x80000000u;
const uint16_t SNDSORQ_PATCHED = 0x8000;
const int SNDSORQ_MAXCALLS = 4096; // calls per node program

// Sizes of the subscription records at the start of the instance data.
const int SNDSORQ_CLASSDESTRUCTORSIZE = 20;
const int SNDSORQ_GLOBALVARIABLESIZE = 28;
const int SNDSORQ_CLASSDATASIZE = 20; // + 4 per output
const int SNDSORQ_FUNCTIONSIZE = 28;  // + 4 per parameter
const int SNDSORQ_DESTROYSIZE = 16;   // DESTROYSETTINGS (12) and triggered
const int SNDSORQ_PLAYERSIZE = 28;    // + 12 per input, + 8 with outputs
const int SNDSORQ_TABLEHEADERSIZE = 16;

// Offsets in a Module record (big-endian, in the bank).
enum
{
    SNDSORQMOD_ID = 0,
    SNDSORQMOD_CLASSHANDLE = 4,
    SNDSORQMOD_CURINSTANCES = 28,
    SNDSORQMOD_MAXINSTANCES = 30,
    SNDSORQMOD_NUMGLOBALS = 32,
    SNDSORQMOD_NUMFUNCTIONS = 34,
    SNDSORQMOD_NUMPLAYERS = 36,
    SNDSORQMOD_CLASSDESTRUCTORPRESENT = 37,
    SNDSORQMOD_CLASSDATAPRESENT = 38,
    SNDSORQMOD_NUMCLASSCONTROLLERS = 39,
    SNDSORQMOD_PCODE = 40,
    SNDSORQMOD_PDATA = 44,
    SNDSORQMOD_DATASIZE = 48,
    SNDSORQMOD_DESTROYDATAOFFSET = 52,
};

// Offsets in a player record (PLAYERSTATE).
enum
{
    SNDSORQPL_MODULEBANK = 0, // the bank's handle here (the console keeps its address)
    SNDSORQPL_SAMPLEGROUP = 4,
    SNDSORQPL_HANDLE = 8,
    SNDSORQPL_PREVPLAYCONTROL = 12,
    SNDSORQPL_NUMINPUTS = 14,
    SNDSORQPL_UPDATEOUTPUTS = 15,
    SNDSORQPL_SAMPLETYPE = 16,
    SNDSORQPL_SAMPLESELECT = 20,
    SNDSORQPL_PLAYCONTROL = 24,
    SNDSORQPL_INPUTS = 28,
};

struct SNDSORQBANK;
struct MODULEINSTANCE;

// Native companion of one Module record of a resolved bank.
struct SNDSORQMODULE
{
    uint8_t *prec; // the record in the bank's resident part
    SNDSORQBANK *pbank;
    Plexo::ClassConstructorClient constructorClient;
    Plexo::ClassHandle *classHandle; // null when the record names none
    CListDStack moduleInstance;      // live instances, newest first
    uint32_t pcode, pdata, datasize, destroydataoffset; // checked offsets
    uint16_t maxinstances, curinstances;
    uint16_t numGlobals, numFunctions;
    uint8_t numPlayers, classDestructorPresent, classDataPresent, numClassControllers;
};

// A resolved handle of a bank's interface fixups.
struct SNDSORQHANDLE
{
    uint8_t type; // InterfaceType
    Plexo::ClassHandle classHandle;
    Plexo::FunctionHandle functionHandle;
    Plexo::GlobalVariableHandle globalHandle;
};

enum InterfaceType
{
    INTERFACETYPE_GLOBALVARIABLE = 0,
    INTERFACETYPE_CLASS = 1,
    INTERFACETYPE_FUNCTION = 2,
};

// Native companion of a resolved bank, from the library heap.
struct SNDSORQBANK
{
    CListDNode ln; // first: link in sndsorq.modulebank
    int32_t handle;
    uint8_t *base; // the resident copy (header first)
    uint32_t residentsize, totalsize;
    int32_t sfxbhandle, midibhandle;
    char *streamfilepath;
    int32_t streamfileoffset;
    int32_t nummodules, numhandles;
    SNDSORQMODULE *modules;
    SNDSORQHANDLE *handles;
};

// One client slot of an instance's subscription records; the client's data is the slot, which
// keeps the record and the count the client copies as they were at creation.
struct SNDSORQCLIENT
{
    union
    {
        Plexo::FunctionClient function;
        Plexo::ClassDestructorClient destructor;
    };
    uint8_t *rec;
    uint32_t count;
    SNDSORQHANDLE *handle; // what a global or function client is subscribed to
    bool subscribed;
};

// Head of a module instance; the client slots, the class-controller instances and then the
// instance data (a copy of the template) follow it in the same heap block.
struct MODULEINSTANCE
{
    CListDNode ln;           // link in the module's instance list
    TIMERCLIENT timerclient; // link in sndsorq.timerclient; data = this header
    SNDSORQMODULE *pModule;
    Plexo::Class *pClass; // the registry instance this module instance serves
    SNDSORQCLIENT *clients;
    Plexo::Class **controllers; // one per class-controller record
    uint8_t *data;
    uint32_t datasize;
};

// What a node function works on: the instance data and the bank base that template offsets
// name. Every access is bounded by these sizes.
struct SNDSORQCTX
{
    uint8_t *data;
    uint32_t size;
    const uint8_t *base; // resident part of the bank
    uint32_t basesize;
    float period; // module update period, ms
    MODULEINSTANCE *inst; // null for records outside an instance
    SNDSORQBANK *bank;
    bool destroyed; // set by the destroy node: the block is gone
};

typedef int32_t (*SNDSORQNODEFN)(SNDSORQCTX *ctx, uint32_t rec);
extern const SNDSORQNODEFN sndsorqfuncs[SNDSORQ_NUMNODEKINDS];

struct SNDSORQ
{
    CListDStack timerclient; // instances' timer links, newest first
    CListDStack modulebank;  // resolved banks, newest first
    uint8_t streamchannels;
    volatile int8_t timerUpdatesSkipped;
    volatile bool instreamsynctask;
    bool asyncloading;
    TIMERCLIENT variabletimerclient;
    bool timerlinked;
    int32_t modulebankhandle; // the last handle given
    void (*logaddmodulebank)(const void *bank, const char *streamfile, int streamoffset);
    void (*logremovemodulebank)(int handle);
};
extern SNDSORQ sndsorq;

// ---- bounded big-endian access to instance data ----
// Unsigned reads of 1, 2 or 4 bytes; 0 outside the block, and writes outside it are dropped.
uint32_t SNDSORQI_get(const SNDSORQCTX *ctx, uint32_t at, int bytes);
void SNDSORQI_set(SNDSORQCTX *ctx, uint32_t at, uint32_t value, int bytes);
float SNDSORQI_getf(const SNDSORQCTX *ctx, uint32_t at);
void SNDSORQI_setf(SNDSORQCTX *ctx, uint32_t at, float value);
// Rounds to nearest, halves away from zero, saturating to i32.
int32_t SNDSORQI_round(float v);

// ---- record sizes, from the record's own fields; 0 for a kind whose size the template cannot give ----
uint32_t SNDSORQI_recordsize(int kind, const uint8_t *rec, uint32_t avail);

// The resolved handle whose number the slot at instance-data offset at holds, or null.
SNDSORQHANDLE *SNDSORQI_handle(const SNDSORQCTX *ctx, uint32_t at);
// A template offset held at instance-data offset at, checked to leave bytes bytes in the bank; null otherwise.
const uint8_t *SNDSORQI_static(const SNDSORQCTX *ctx, uint32_t at, uint32_t bytes);

// ---- instances and the tick ----
void SNDSORQI_CreateModuleInstance(Plexo::Class *instance, Plexo::Parameter *data, void *module);
void SNDSORQI_timerupdate(void *);
// Runs one instance's node program.
void SNDSORQI_runprogram(void *instance);
// Destroys the instance that owns ctx when the destroy record's trigger is set.
int32_t SNDSORQI_updatedestroy(SNDSORQCTX *ctx, uint32_t rec);
void SNDSORQI_destroyinstance(MODULEINSTANCE *inst);
int32_t SNDSORQI_stopmodulebanks();
void SNDSORQI_restore();
void SNDSORQI_linktick(bool on);

// ---- the bank-sample player's option setters and live controls, by input type ----
struct SNDPLAYOPTS;
extern void (*const SNDSORQoptfn[12])(SNDPLAYOPTS *po, int32_t value);
extern void (*const playerinterfacefn[12])(int voice, int32_t value);

// ---- module banks ----
struct ModuleBank
{
    uint8_t bytes[92]; // big-endian header, read through the bank accessors
};

// Why a bank was refused: the first fault and its byte offset in the bank.
struct SNDSORQERROR
{
    uint32_t offset = 0;
    char text[160] = "";
};

int SNDSORQ_addmodulebank(ModuleBank *bank, const char *streamfile, int streamoffset,
                          void *(*alloc)(ModuleBank *bank, int size, int totalsize));
int SNDSORQ_asyncloadmodulebankmem(ModuleBank *bank, const char *streamfile, int streamoffset, void *(*alloc)(int size));
int SNDSORQ_asyncloadmodulebankmemdone();
int SNDSORQ_asyncloadmodulebank(const char *file, int fileoffset, const char *streamfile, int streamoffset,
                                void *loadbuf, int loadbufsize, void *(*alloc)(int size));
int SNDSORQ_asyncloadmodulebankdone();
int SNDSORQ_removemodulebank(int handle);
// SNDSORQ_addmodulebank for a bank of which only size bytes are present; a bank claiming more is refused.
int SNDSORQI_addmodulebanksized(ModuleBank *bank, uint64_t size, const char *streamfile, int streamoffset,
                                void *(*alloc)(ModuleBank *bank, int size, int totalsize));
// Read priority of the asynchronous loads: the current one is taken at each start.
extern int32_t SNDSORQalmbcurrentpriority;
extern int32_t SNDSORQalmbpriority;
// The resolved bank of a handle, or null.
SNDSORQBANK *SNDSORQI_findbank(int handle);

// The whole check of a bank before anything is registered: 0, or -7 with the reason in *error.
// resident holds residentsize bytes from the file start; fixups the fixup area (totalsize -
// funcfixupoffset bytes).
int SNDSORQI_checkmodulebank(const uint8_t *resident, uint32_t residentsize, const uint8_t *fixups, uint32_t fixupsize,
                             SNDSORQERROR *error);
// The reason of the last refused bank.
const SNDSORQERROR &SNDSORQ_lasterror();

// Host only: forgets every bank and load (the library must be shut down).
void SNDSORQ_hostreset();
