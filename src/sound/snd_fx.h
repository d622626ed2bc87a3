#pragma once
// Software effects buses: each bus has a wet input of 160 floats that voices send into; an effect on
// a bus is an instance of an effects definition (big-endian data: a 56-byte header, then for each
// output channel count 1..6 a structure of filter modules and connections). Once per slice every
// instance pulls its graph from the wet input and adds each output into the dry bus of its channel,
// then the wet input is cleared. Instances, module states and wet buffers come from the library
// heap when an effect is added. Everything runs under the library lock.
#include <cstdint>

struct SFILTERNODE;

const int MIXFX_HEADERSIZE = 56;
const int MIXFX_CONNECTIONSIZE = 12;
const int MIXFX_MAXSTRUCTS = 6;

extern const int filtermodsizetable[10];

// The definition's header as read from the data.
struct MIXFXFILTHEADER
{
    uint16_t id;
    uint8_t ver;
    uint8_t pad1;
    uint32_t totalfilesize;
    uint32_t numfiltersstruct[MIXFX_MAXSTRUCTS];
    uint32_t numconnectsstruct[MIXFX_MAXSTRUCTS];
};

struct BUSNODE_INSTANCE
{
    BUSNODE_INSTANCE *ln; // next instance on the same bus
    MIXFXFILTHEADER headerInfo;
    SFILTERNODE **pfilterlist; // module states in definition order
    SFILTERNODE **phead;       // [1..6]: the module producing mixer output channel 0..5
    int32_t numfilters;
    int32_t lastoutputchannels;
    int32_t validstructoutputs; // channel count of the structure in use
    int32_t indexToSrcModule;
    float outputLevelcur[6];
    float outputLevelnew[6];
    int32_t outputLevelChanged;
};

struct SNDMIXFXSTATE
{
    float **inbuf; // per bus, the wet input buffer (null while the bus has no effect)
    int32_t timeout;
};

extern SNDMIXFXSTATE sndfx;

int MIX_createFxglobals();
void MIX_destroyFxglobals();
// The new instance, or null when the definition is refused (no usable structure, a module type,
// id, index or count outside it: the reason is printed) or memory cannot be had. The definition's
// totalfilesize bounds every record read.
BUSNODE_INSTANCE *MIX_initreverb(int rate, int bus, void *def);
// Whether bytes of data hold a definition's header and all of the total size it declares: the
// one check a loaded file needs before it may be handed to MIX_initreverb.
bool MIX_fxdefinitionfits(const void *def, uint64_t bytes);
// Removes the instance from the bus (nothing when it is not on it); null.
void *MIX_restorereverb(int bus, void *inst);
float *MIX_getwetbuffer(int bus);
// The effect instances on all buses together; an output change waits until there are none.
int SNDFXI_busmembers();
void SNDMIXI_modlapifxadd(int frames);
// The mapchannel slot (1-based, 0 none) that a structure's output head feeds on a mixer.
int remap(int structchannels, int mixchannels, int head);
// The further mixer channels (0-based, -1 terminated) that mixer channel c's effect output is copied to.
const int8_t *tablecopyto(int structchannels, int mixchannels, int c);
