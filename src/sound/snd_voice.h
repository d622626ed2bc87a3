#pragma once
// Voices and playback control: play options, sound handles (a generation advanced by 256 at every
// allocation, with the master voice in the low 8 bits), playing a bank patch's matching timbres
// on voices allocated from a render mode's range with priority stealing, patch-key groups that
// tie a patch's layers together, the per-sound controls, the time left, and the global effects
// processors. Everything runs under the library lock (the game takes it; the module tick and the
// server already hold it).
#include "sound/snd_drv.h"
#include "sound/snd_sys.h"
#include "sound/snd_sys_voice.h"
#include "sound/snd_util.h"

#include <cstdint>

struct SNDPLAYOPTS
{
    int8_t vol;
    int8_t bend;
    int8_t keynum;
    int8_t velocity;
    int8_t drylevel;
    int8_t fxlevel0;
    int8_t pad[2];
    uint16_t azimuth; // 65536 to a turn
    int16_t elevation;
    uint16_t pitchmult; // 4096 = x1
    uint16_t timemult;  // 4096 = x1
    uint16_t tempomult;
    uint16_t pad2;
    uint16_t lowpasscutoff;
    uint16_t highpasscutoff;
};

// Voices above this priority are never stolen.
const int SNDVOICE_MAXSTEALPRIORITY = 100;

extern int16_t sndvoicereserved[SNDSYS_MAXCHANNELS];

int SNDplaysetdef(SNDPLAYOPTS *po);
// Clamps timemult to 2048..8192.
void SNDI_checkplayopts(SNDPLAYOPTS *po);
// The last started layer's handle; -8 invalid bank or patch, -9 no voice (or no matching timbre).
int SNDBANK_play(int bank, int patnum, SNDPLAYOPTS *po);
// Starts one parsed timbre on the first render mode that gives it voices; its handle or -9.
int SNDBANKI_playtimbre(int bank, int patnum, void *bankdata, SNDPLAYOPTS *po, SNDIPATCHHEADER *hdr, int key,
                        int velocity, int masterdetune);

int SNDvol(int handle, int vol);
int SNDpitchmult(int handle, int mult);
int SND3dpos(int handle, uint16_t azimuth, int elevation);
int SNDCTRL_drylevel(int handle, int level);
// -8 also for a bus at or above Snd::gMaxFxBuses.
int SNDfxlevel(int handle, int bus, int level);
int SNDCTRL_lowpass(int handle, int cutoff);
// 0, or -8 for an invalid handle.
int SNDCTRL_timemult(int handle, int mult);
int SNDCTRL_getprogvol(int handle);
// Hundredths of a second; -7 when no layer can tell, -8 for an invalid handle.
int SNDtimeremaining(int handle);

// The layers of a sound, one per call (pos starts at -1); -1 at the end.
int iSNDpatchkey(int voice, int *pos);
// Reserves count voices in [first, end); the master voice, or -9 with nothing changed.
int SNDVOICEI_alloc(int count, int priority, int *handle, int first, int end);
bool SNDVOICEI_isreserved(int voice, int n);

// Host only: handle generation and patch key back to their start.
void SNDVOICE_hostreset();

namespace Snd
{
class GlobalFxProcessor
{
  public:
    static const int32_t kTag = 0x46584253;
    static Result CreateInstance(Device device, int bus, GlobalFxProcessor **out);
    Result SetCustom(void *params);
    Result Reset();
    Result Release();
    const GlobalFxProcessorData &Data() const { return mData; }

  private:
    GlobalFxProcessorData mData;
};
} // namespace Snd
