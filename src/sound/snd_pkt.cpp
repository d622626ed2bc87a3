// Packet players: the packet rings, the driver's side (get, frames played) and the callback queue.
#include "sound/snd_pkt.h"

#include "sound/snd_drv.h"
#include "sound/snd_mix.h"
#include "sound/snd_platform.h"

#include <cstring>

// Slots of ppc are null while free. SNDPKTPLAY_create grows the callback queue spcb, and
// SNDPKTPLAY_destroy frees it with the last player.
SNDPACKETSTATE sndpps;

namespace
{
uintptr_t Align8(uintptr_t a)
{
    return (a + 7) & ~uintptr_t(7);
}

// The option may ask for more players than ppc has slots, so the count is capped at the array's
// size.
int Players()
{
    int n = sndgs.sso.set.maxstreams;
    return n > SNDPKTPLAY_MAXPLAYERS ? SNDPKTPLAY_MAXPLAYERS : n;
}

// The stored count is forced into 1..SNDSYS_MAXCHANNELS, which keeps loops over the per-channel
// arrays inside them whatever format was recorded.
int Channels(const SNDPACKETCHAN &pc)
{
    int n = pc.sampleformat.channels;
    return n < 1 ? 1 : (n > SNDSYS_MAXCHANNELS ? SNDSYS_MAXCHANNELS : n);
}

// Every callback between two flushes has its place: one release per packet not yet released and
// one frames report per player.
int CallbacksNeeded()
{
    // Two players with rings of 40 give 41 + 41 = 82, so the minimum of 96 applies; a third such
    // player raises the need to 123.
    int need = 0;
    for (SNDPACKETCHAN *pc : sndpps.ppc)
        if (pc)
            need += pc->maxpackets + 1;
    return need < SNDPKTPLAY_MINCALLBACKS ? SNDPKTPLAY_MINCALLBACKS : need;
}

void Queue(int type, int p, int frames, void *data)
{
    // Sized so that it cannot fill (see CallbacksNeeded); a report that found no room would be
    // lost rather than written past the queue.
    if (sndpps.callbackindex >= sndpps.callbackcapacity)
        return;
    // frames and data share a union, so type decides which of them is written here and read at
    // delivery.
    SNDIPACKETCALLBACK &cb = sndpps.spcb[sndpps.callbackindex++];
    cb.type = static_cast<uint16_t>(type);
    cb.chan = static_cast<uint16_t>(p);
    if (type == 0)
        cb.frames = frames;
    else
        cb.data = data;
}

// Gives back the oldest unreleased packet; the caller makes sure there is one. The client gets
// channel 0's pointer whatever the channel count. The ring index wraps at maxpackets while
// masterReleasePacket keeps counting, and both must advance together.
void Release(int p, SNDPACKETCHAN &pc)
{
    if (pc.preleasefunc)
        Queue(1, p, 0, pc.pe[pc.releasepacket].psamples[0]);
    pc.releasepacket = static_cast<int16_t>((pc.releasepacket + 1) % pc.maxpackets);
    ++pc.masterReleasePacket;
    --pc.unreleased;
}

// Tells whether every channel has taken packet number n, counting from 0. With counts of 3 and 2
// and n = 2 the answer is false, because the second channel has taken packets 0 and 1 but not 2.
bool AllProcessedMoreThan(const SNDPACKETCHAN &pc, uint32_t n)
{
    for (int c = 0; c < Channels(pc); ++c)
        if (pc.numPacketsProcessed[c] <= n)
            return false;
    return true;
}

// Readies the ring for a new sound. What SNDPKTPLAY_create set up (ring size, entries, callbacks,
// client data) is left alone. The time-stretch pointers are taken over from the attributes, and
// SNDPKTPLAY_stop frees them.
void Reset(SNDPACKETCHAN &pc, const SNDSAMPLEFORMAT &sf, const SNDSAMPLEATTR &sa)
{
    pc.lastpackethandle = 0;
    pc.masterReleasePacket = 0;
    pc.masterCurrentPacket = 0;
    pc.releasepacket = 0;
    pc.submitpacket = 0;
    pc.outstandingframes = 0;
    pc.outstandingplatformframes = 0;
    pc.unreleased = 0;
    pc.sampleformat = sf;
    for (int c = 0; c < SNDSYS_MAXCHANNELS; ++c)
    {
        pc.numPacketsProcessed[c] = 0;
        pc.playpacket[c] = 0;
        pc.outstandingpackets[c] = 0;
        pc.ptsdata[c] = sa.ptsdata[c];
    }
}

// Fills in the channel records that a bank sample would otherwise get from its patch. Sound-wide
// values go to the master voice m, levels and envelope to the voices listed in M.voices.
void SetUpVoices(int m, const SNDSAMPLEFORMAT &sf, const SNDSAMPLEATTR &sa, const SNDPLAYOPTS &po, int rm)
{
    CHANPUB &M = sndgs.chan[m];
    int n = M.numchan;
    M.sustainend = -1;
    M.frames = 0;
    M.bhandle = -1;
    M.samplerate = sf.samplerate;
    M.samplerep = sf.samplerep;
    if (n == 1)
        M.azimuth = po.azimuth;
    else
        Snd::Util::SetDefaultAzimuths(&M);
    M.builtinazimuth = 0;
    M.initialdetune = sa.detune;
    M.progpitch = po.pitchmult;
    M.timemult = po.timemult;
    M.pitchbend = po.bend;
    M.patchkey = 0;
    M.ismaster = 0;
    M.ppitchlfo = nullptr;
    M.pbendtable = nullptr;
    // Held in hundredths of the attribute's unit: a range of 2 becomes 200.
    M.bendrange = static_cast<int16_t>(sa.bendrange * 100);
    M.detunepitch = 0;
    float p = po.vol / 127.0f;
    for (int i = 0; i < n; ++i)
    {
        // Keeps the angle relative to the configured one for this channel layout. The 16-bit
        // result wraps as angles do: 0x1000 wanted against 0xF000 configured gives 0x2000, and
        // adding that to 0xF000 comes back to 0x1000.
        M.azimuthOffsets[i] = static_cast<uint16_t>(sa.azimuth[i] - sndgs.srcchancfg3d[n - 1][i]);
        CHANPUB &c = sndgs.chan[M.voices[i]];
        c.rendermode = static_cast<uint16_t>(rm);
        c.drylevel = po.drylevel;
        c.builtinvol = sa.vol;
        c.paenvelope = nullptr;
        c.numenvelopes = 1;
        c.curenvelope = 0;
        c.releaseenvelope = -1;
        // A flat envelope: full level with 16 fraction bits, no change per tick and the longest
        // duration, so it never alters the volume.
        c.envvol = 127 << 16;
        c.envduration = 0x7FFFFFFF;
        c.envpertick = 0;
        c.pvoltable = nullptr;
        c.pvollfo = nullptr;
        c.vollfolength = 0;
        c.fadePer100Hz = 0.0f;
        c.programmedVol = p;
        c.progfxlevel = po.fxlevel0;
        if (c.pFxVolume)
            c.pFxVolume[0].fxLevel = po.fxlevel0 / 127.0f;
        // The volume is worked out from the levels above, so it has to follow them.
        iSNDcalcvol(M.voices[i]);
        c.isLfe = i == 5 ? 1 : 0;
        c.elevation = 0;
        c.azimuth = static_cast<uint16_t>(c.azimuth + M.azimuthOffsets[i]);
    }
    // The loop zeroes the elevation of the voices it visits, so a mono sound's own elevation is
    // set after it.
    if (n == 1)
        M.elevation = po.elevation;
    iSNDcalcpitch(m);
}
} // namespace

// The 8 spare bytes cover the padding that SNDPKTPLAY_create may put between the platform's part
// and the player record.
int SNDPKTPLAY_overhead(int packets)
{
    return static_cast<int>(sizeof(SNDPACKETENTRY)) * packets + static_cast<int>(sizeof(SNDPACKETCHAN)) + 8 +
           SNDPLATFORM_packetoverhead();
}

// Gives null for an index out of range as well as for an empty slot, so callers need this one
// check before using a player.
SNDPACKETCHAN *SNDPKTPLAYI_player(int p)
{
    return (p >= 0 && p < Players()) ? sndpps.ppc[p] : nullptr;
}

// Builds the player inside the client's block: the platform's part first, then the record at an
// 8-byte boundary, then as many ring entries as fit. The block remains the client's and is not
// freed by SNDPKTPLAY_destroy.
int SNDPKTPLAY_create(void (*release)(void *, void *), void (*frames)(int, int, void *), void *clientdata, void *mem,
                      int memsize)
{
    SNDSYS_entercritical();
    int p = -1;
    for (int i = 0; i < Players() && p < 0; ++i)
        if (sndpps.ppc[i] == nullptr)
            p = i;
    if (p < 0)
    {
        SNDSYS_leavecritical();
        return SNDERR_NOVOICEORMEM;
    }
    uintptr_t start = reinterpret_cast<uintptr_t>(mem);
    uintptr_t at = Align8(start + static_cast<uintptr_t>(SNDPLATFORM_packetoverhead()));
    // Signed 64-bit arithmetic makes a block that is too small come out negative, which the test
    // below refuses, instead of wrapping to a huge room.
    int64_t room = static_cast<int64_t>(start) + memsize - static_cast<int64_t>(at + sizeof(SNDPACKETCHAN));
    int64_t maxpackets = room / static_cast<int64_t>(sizeof(SNDPACKETENTRY));
    // A ring keeps one slot back, so 2 entries are the least that can hold a packet, and the count
    // must fit an int16_t. The platform call stands last so that it runs only when the other
    // checks have passed.
    if (mem == nullptr || start % 8 != 0 || maxpackets < 2 || maxpackets > 0x7FFF ||
        SNDPLATFORM_packetplaycreate(p, mem) < 0)
    {
        SNDSYS_leavecritical();
        return SNDERR_MEM;
    }
    auto *pc = reinterpret_cast<SNDPACKETCHAN *>(at);
    memset(pc, 0, sizeof(*pc));
    pc->pplatformmem = mem;
    pc->preleasefunc = release;
    pc->pframesfunc = frames;
    pc->pclientdata = clientdata;
    pc->maxpackets = static_cast<int16_t>(maxpackets);
    pc->pe = reinterpret_cast<SNDPACKETENTRY *>(at + sizeof(SNDPACKETCHAN));
    pc->shandle = -1;
    pc->sampleformat.channels = 1;
    // The player must be in the table before CallbacksNeeded counts it; the failure path below
    // takes it out again.
    sndpps.ppc[p] = pc;
    int capacity = sndpps.callbackcapacity;
    void *queue = sndpps.spcb;
    if (!Snd::Util::ReallocBuf(&queue, &capacity, CallbacksNeeded(), sizeof(SNDIPACKETCALLBACK)))
    {
        sndpps.ppc[p] = nullptr;
        SNDPLATFORM_packetplaydestroy(p);
        SNDSYS_leavecritical();
        return SNDERR_MEM;
    }
    sndpps.spcb = static_cast<SNDIPACKETCALLBACK *>(queue);
    sndpps.callbackcapacity = capacity;
    SNDSYS_leavecritical();
    return p;
}

// Tries the allowed render modes in turn until one has free voices and the platform accepts the
// sound. Returns the sound handle, or the negative result of the last attempt.
int SNDPKTPLAY_start(int p, SNDSAMPLEFORMAT *sf, SNDSAMPLEATTR *sa, SNDPLAYOPTS *po)
{
    SNDPACKETCHAN *pc = SNDPKTPLAYI_player(p);
    if (pc == nullptr || sf->channels < 1 || sf->channels > SNDSYS_MAXCHANNELS)
        return SNDERR_INVPARAM;
    SNDI_checkplayopts(po);
    Reset(*pc, *sf, *sa);
    SNDIPATCHHEADER modes = {};
    modes.rendermode = sa->rendermode;
    // The answer when no mode gets as far as allocating voices.
    pc->shandle = SNDERR_NOVOICEORMEM;
    int index = 0;
    for (;;)
    {
        int rm = SNDI_validrendermode(&index, &modes);
        if (rm == 0)
            break;
        int first = 0, end = 0;
        if (SNDPLATFORM_getvoicerange(rm, &first, &end) < 0)
            continue;
        int h = -1;
        int m = SNDVOICEI_alloc(sf->channels, SNDPKTPLAY_PRIORITY, &h, first, end);
        if (m < 0)
        {
            pc->shandle = SNDERR_NOVOICEORMEM;
            continue;
        }
        pc->shandle = h;
        // Frames played are counted on this one channel, see SNDPKTPLAYI_freeframes.
        pc->masterpacketchan = static_cast<int8_t>(SNDPKTPLAYI_gethighchannel(m, sf->channels));
        SetUpVoices(m, *sf, *sa, *po, rm);
        int r = SNDPLATFORM_packetplay(p, m, po->timemult, po->lowpasscutoff, po->highpasscutoff, sf, sa);
        if (r == 0)
            return pc->shandle;
        // The platform refused this mode, so its voices go back before the next mode is tried, and
        // its error replaces the handle.
        CHANPUB &M = sndgs.chan[m];
        for (int i = 0; i < sf->channels; ++i)
            SNDVOICEI_free(M.voices[i]);
        pc->shandle = r;
    }
    return pc->shandle;
}

int SNDPKTPLAY_submit(int p, const SNDPACKET *pkt)
{
    SNDPACKETCHAN *pc = SNDPKTPLAYI_player(p);
    if (pc == nullptr)
        return SNDERR_INVPARAM;
    int n = Channels(*pc);
    // With maxpackets 10 a channel may have 9 packets waiting. The tenth slot is for the packet
    // last taken by all channels, which stays unreleased until a later get and must not be
    // overwritten.
    for (int c = 0; c < n; ++c)
        if (pc->outstandingpackets[c] >= pc->maxpackets - 1)
            return -13;
    // The same reckoning as CallbacksNeeded, but with the packets really held: their releases plus
    // one frames report per player must fit the queue.
    int pending = 0;
    for (SNDPACKETCHAN *o : sndpps.ppc)
        if (o)
            pending += o->unreleased + 1;
    if (pending >= sndpps.callbackcapacity)
        return -13;
    SNDPACKETENTRY &e = pc->pe[pc->submitpacket];
    e.handle = pc->lastpackethandle;
    // 160 frames with the continuation bit set are stored as 321; SNDPKTPLAYI_get shifts right for
    // 160 and tests bit 0.
    e.frames = (static_cast<uint32_t>(pkt->numframes) << 1) | pkt->continuation;
    e.sizeofsamples = pkt->sizeofsamples;
    for (int c = 0; c < SNDSYS_MAXCHANNELS; ++c)
        e.psamples[c] = c < n ? pkt->psamples[c] : nullptr;
    for (int c = 0; c < n; ++c)
        ++pc->outstandingpackets[c];
    pc->outstandingframes += pkt->numframes;
    ++pc->unreleased;
    int handle = pc->lastpackethandle;
    // Handles go back to 0 after 0x7FFFFFFF, so a handle is never negative and cannot be taken for
    // an error code.
    pc->lastpackethandle = pc->lastpackethandle == 0x7FFFFFFF ? 0 : pc->lastpackethandle + 1;
    pc->submitpacket = static_cast<int16_t>((pc->submitpacket + 1) % pc->maxpackets);
    return handle;
}

int SNDPKTPLAY_submitspace(int p)
{
    SNDPACKETCHAN *pc = SNDPKTPLAYI_player(p);
    if (pc == nullptr)
        return SNDERR_INVPARAM;
    // The fullest channel decides, since SNDPKTPLAY_submit refuses a packet as soon as one channel
    // has no room.
    int most = 0;
    for (int c = 0; c < Channels(*pc); ++c)
        most = pc->outstandingpackets[c] > most ? pc->outstandingpackets[c] : most;
    return pc->maxpackets - most - 1;
}

int SNDPKTPLAY_framesoutstanding(int p)
{
    SNDPACKETCHAN *pc = SNDPKTPLAYI_player(p);
    if (pc == nullptr)
        return SNDERR_INVPARAM;
    // Frames not yet taken by all channels plus those taken but not yet reported as played.
    return static_cast<int>(pc->outstandingframes + pc->outstandingplatformframes);
}

int SNDPKTPLAY_stop(int p)
{
    SNDPACKETCHAN *pc = SNDPKTPLAYI_player(p);
    if (pc == nullptr)
        return SNDERR_INVPARAM;
    // The voices are stopped before any packet is released, so that the client does not get memory
    // back while the sound is still using it.
    SNDSYS_entercritical();
    if (pc->shandle >= 0)
        SNDstop(pc->shandle);
    pc->shandle = -1;
    // Every packet the player still holds goes back to its client, taken or not.
    while (pc->unreleased > 0)
        Release(p, *pc);
    // Releasing moved the release position past the last packet. All other positions are brought
    // to it, which leaves the ring empty without going back to index 0.
    for (int c = 0; c < SNDSYS_MAXCHANNELS; ++c)
    {
        pc->outstandingpackets[c] = 0;
        pc->playpacket[c] = pc->releasepacket;
        pc->numPacketsProcessed[c] = pc->masterReleasePacket;
    }
    pc->masterCurrentPacket = pc->masterReleasePacket;
    pc->submitpacket = pc->releasepacket;
    pc->outstandingframes = 0;
    pc->outstandingplatformframes = 0;
    // Delivers everything queued, other players' callbacks included, with the lock held.
    SNDPKTPLAYI_flushcallbackdata();
    // Cleared after freeing, so a second stop does not free the same block twice.
    for (void *&ts : pc->ptsdata)
    {
        SNDMEMI_free(ts);
        ts = nullptr;
    }
    SNDSYS_leavecritical();
    return 0;
}

int SNDPKTPLAY_purge()
{
    return SNDERR_UNSUPPORTED;
}

int SNDPKTPLAY_destroy(int p)
{
    SNDPACKETCHAN *pc = SNDPKTPLAYI_player(p);
    if (pc == nullptr)
        return SNDERR_INVPARAM;
    if (pc->shandle >= 0)
        SNDPKTPLAY_stop(p);
    SNDSYS_entercritical();
    SNDPLATFORM_packetplaydestroy(p);
    sndpps.ppc[p] = nullptr;
    bool any = false;
    for (SNDPACKETCHAN *o : sndpps.ppc)
        any = any || o != nullptr;
    // While reports are still queued the queue must stay, as the next flush walks it. A flush
    // drops entries whose player is gone, and a later SNDPKTPLAY_create reuses the buffer.
    if (!any && sndpps.callbackindex == 0)
    {
        SNDMEMI_free(sndpps.spcb);
        sndpps.spcb = nullptr;
        sndpps.callbackcapacity = 0;
    }
    SNDSYS_leavecritical();
    return 0;
}

// Returns a channel index, not a voice: voices 12, 15 and 14 give 1. -1 means a bad voice or
// count.
int SNDPKTPLAYI_gethighchannel(int voice, int count)
{
    if (count < 1 || sndgs.chan == nullptr || voice < 0 || voice >= sndgs.voicestotal)
        return -1;
    const CHANPUB &m = sndgs.chan[voice];
    int best = 0;
    for (int i = 1; i < count && i < SNDSYS_MAXCHANNELS; ++i)
        if (m.voices[i] > m.voices[best])
            best = i;
    return best;
}

void *SNDPKTPLAYI_get(int p, int chan, int *frames, int *continuation, int *size)
{
    *frames = 0;
    *continuation = 0;
    if (size)
        *size = 0;
    SNDPACKETCHAN *pc = SNDPKTPLAYI_player(p);
    if (pc == nullptr || chan < 0 || chan >= Channels(*pc))
        return nullptr;
    // A packet is released by a get that follows the one in which its last channel took it, so a
    // pointer is never released by the very call that returns it.
    if (pc->unreleased > 0 && AllProcessedMoreThan(*pc, pc->masterReleasePacket))
        Release(p, *pc);
    if (pc->outstandingpackets[chan] <= 0)
        return nullptr;
    const SNDPACKETENTRY &e = pc->pe[pc->playpacket[chan]];
    *frames = static_cast<int>(e.frames >> 1);
    *continuation = (e.frames & 1) ? -1 : 0;
    if (size)
    {
        // A client that gives no size is held to four bytes a frame.
        int64_t given = e.sizeofsamples > 0 ? e.sizeofsamples : int64_t(e.frames >> 1) * 4;
        *size = static_cast<int>(given < 0x7FFFFFFF ? given : 0x7FFFFFFF);
    }
    pc->playpacket[chan] = static_cast<int16_t>((pc->playpacket[chan] + 1) % pc->maxpackets);
    ++pc->numPacketsProcessed[chan];
    // The frames change sides once per packet, when its last channel takes it. For a stereo packet
    // of 160 frames the first get leaves both counters alone and the second moves 160. The cap
    // keeps the unsigned counter from wrapping below zero.
    if (AllProcessedMoreThan(*pc, pc->masterCurrentPacket))
    {
        ++pc->masterCurrentPacket;
        uint32_t n = e.frames >> 1;
        n = n > pc->outstandingframes ? pc->outstandingframes : n;
        pc->outstandingframes -= n;
        pc->outstandingplatformframes += n;
    }
    --pc->outstandingpackets[chan];
    // A channel without data plays silence: the driver fills zeros for a null packet.
    return e.psamples[chan];
}

// Channels other than the master one are ignored, otherwise a stereo sound would count its frames
// twice. The client is told the full number even when the counter holds less.
void SNDPKTPLAYI_freeframes(int p, int chan, int frames)
{
    SNDPACKETCHAN *pc = SNDPKTPLAYI_player(p);
    if (pc == nullptr || chan != pc->masterpacketchan || frames <= 0)
        return;
    uint32_t n = static_cast<uint32_t>(frames);
    n = n > pc->outstandingplatformframes ? pc->outstandingplatformframes : n;
    pc->outstandingplatformframes -= n;
    if (pc->pframesfunc)
        Queue(0, p, frames, nullptr);
}

void SNDPKTPLAYI_flushcallbackdata()
{
    for (int i = 0; i < sndpps.callbackindex; ++i)
    {
        // Copied, because a client callback may create a player and so reallocate the queue. The
        // loop rereads callbackindex, so reports queued by a callback are delivered in this pass
        // too.
        const SNDIPACKETCALLBACK cb = sndpps.spcb[i];
        SNDPACKETCHAN *pc = SNDPKTPLAYI_player(cb.chan);
        if (pc == nullptr)
            continue;
        if (cb.type == 1 && pc->preleasefunc)
            pc->preleasefunc(cb.data, pc->pclientdata);
        else if (cb.type == 0 && pc->pframesfunc)
            pc->pframesfunc(cb.chan, cb.frames, pc->pclientdata);
    }
    sndpps.callbackindex = 0;
}

// The low byte of a sound handle is its voice number. Returns the index of the player whose sound
// has that voice, or -1.
int SNDPKTPLAYI_voicetopackethandle(int voice)
{
    for (int i = 0; i < Players(); ++i)
        if (sndpps.ppc[i] && sndpps.ppc[i]->shandle >= 0 && (sndpps.ppc[i]->shandle & 0xFF) == voice)
            return i;
    return -1;
}

void SNDPKTPLAY_hostreset()
{
    memset(&sndpps, 0, sizeof(sndpps));
}
