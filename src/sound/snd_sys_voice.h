#pragma once
// The few voice operations that the system layer and the utilities call: stopping a sound, the
// master voice of a handle, sending a channel's volume and the attribute defaults. The voice code (snd_voice.cpp) implements SNDstop, SNDVOICEI_get and
// SNDVOICEI_free.
struct SNDSAMPLEATTR;

// Stops every layer of the sound; its master voice, or -8 for a handle that maps to no voice.
int SNDstop(int handle);
// The master voice of a valid handle, else -8.
int SNDVOICEI_get(int handle);
// Fills the attribute defaults; 0.
int SND_attrsetdef(SNDSAMPLEATTR *sa);
// Releases a library voice (the driver calls it when a voice ends and on failed starts).
void SNDVOICEI_free(int voice);

namespace Snd
{
namespace Hal
{
void SetVol(int voice);
}
} // namespace Snd
