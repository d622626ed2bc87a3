// Voices and playback control: allocation with stealing, patch-key groups, playing bank patches
// and the per-sound controls.
#include "sound/snd_voice.h"

#include "sound/snd_bank.h"
#include "sound/snd_be.h"
#include "sound/snd_drv_mix.h"
#include "sound/snd_platform.h"

#include <cmath>
#include <cstring>

// Starts bank patches on mixer channels and lets callers steer or stop them through integer
// handles. SNDBANK_play walks a patch timbre by timbre, SNDBANKI_playtimbre takes channels for a
// matching timbre from SNDVOICEI_alloc, fills them in and starts the platform voice, and the
// surviving layers are then joined by a shared patch key. The controls turn a handle back into its
// master channel with SNDVOICEI_get, walk the layers through iSNDpatchkey and pass the change on
// to the platform. The channel table, the reservation list and two counters are shared by all of
// this, so calls must not overlap.
int16_t sndvoicereserved[SNDSYS_MAXCHANNELS];

namespace
{
// Moves on by 256 even when an allocation fails, so its low 8 bits stay clear for the master voice
// number.
int32_t gGeneration = 0;
// The last patch key handed out. On a channel, key 0 means "belongs to no group", so 0 is never
// handed out.
uint8_t gPatchKey = 0;

CHANPUB *Chan(int v)
{
    return (sndgs.chan != nullptr && v >= 0 && v < sndgs.voicestotal) ? &sndgs.chan[v] : nullptr;
}

int Channels(const CHANPUB &c)
{
    return c.numchan < 1 ? 1 : (c.numchan > SNDSYS_MAXCHANNELS ? SNDSYS_MAXCHANNELS : c.numchan);
}

int Clamp(int x, int lo, int hi)
{
    return x < lo ? lo : (x > hi ? hi : x);
}

// The layers of the sound whose master voice is v; at least v itself.
int Layers(int v, int *out)
{
    // pos must start at -1: iSNDpatchkey takes that as the start of a walk and keeps its place
    // there between calls.
    int n = 0, pos = -1, w;
    while (n < 256 && (w = iSNDpatchkey(v, &pos)) >= 0)
        out[n++] = w;
    // Happens when v is a group master that is only being held (status 2) and no other layer
    // plays, since the walk returns status 1 channels only.
    if (n == 0)
        out[n++] = v;
    return n;
}

// Calls fn on every channel of every layer.
template <typename Fn>
void EachChannel(int v, Fn fn)
{
    int layers[256];
    int n = Layers(v, layers);
    for (int i = 0; i < n; ++i)
    {
        // The voice list is read from each layer's master, because the other channels of a layer
        // carry handle -1 and are not returned by the walk.
        const CHANPUB &m = sndgs.chan[layers[i]];
        for (int j = 0; j < Channels(m); ++j)
            if (Chan(m.voices[j]))
                fn(m.voices[j]);
    }
}

void FreeChannel(CHANPUB &c)
{
    // Only these four fields change. voices, numchan and handle keep their old values, so SNDstop
    // and SNDBANKI_playtimbre can go on looping over a sound's channels after its master has been
    // freed.
    c.status = 0;
    c.patchkey = 0;
    c.ismaster = 0;
    // The time of release, by which SNDVOICEI_alloc picks the free channel that has been idle
    // longest.
    c.timestamp = sndgs.audiotick;
}

bool Reserved(int v, int n)
{
    for (int i = 0; i < n; ++i)
        if (sndvoicereserved[i] == v)
            return true;
    return false;
}

// The server steps envelopes in host order; a bank's segments are big-endian, so a sound's
// master voice gets a host-order copy of them.
ENVELOPE gEnvelopes[SNDDRV_MAXVOICES][127];

const ENVELOPE *HostEnvelope(int m, const void *p, int segments)
{
    // The default envelope is already in host order, so it is returned as it stands and not
    // byte-swapped. It also stands in when there are no segments or the voice has no slot in
    // gEnvelopes.
    if (p == &snddefaultenvelope || p == nullptr || m >= SNDDRV_MAXVOICES || segments < 1)
        return &snddefaultenvelope;
    const auto *b = static_cast<const uint8_t *>(p);
    // A segment is 8 bytes, a 32-bit duration and then a 32-bit target volume. The copy stops at
    // the 127 entries a slot holds.
    for (int i = 0; i < segments && i < 127; ++i, b += 8)
        gEnvelopes[m][i] = ENVELOPE{static_cast<int32_t>(Snd::BeRead32(b)), static_cast<int32_t>(Snd::BeRead32(b + 4))};
    return gEnvelopes[m];
}

int Mod(uint32_t r, int m)
{
    // A zero modulus gives 0 instead of a division by zero, and a negative one counts by its size:
    // r = 10 with m = -4 gives 2.
    return m == 0 ? 0 : static_cast<int>(r % static_cast<uint32_t>(m < 0 ? -m : m));
}
} // namespace

// ---- options ----

int SNDplaysetdef(SNDPLAYOPTS *po)
{
    // Fields not set below stay 0: azimuth, elevation, effects level and high-pass cutoff. The
    // multipliers are fixed point with 4096 as x1, so these defaults leave pitch and time
    // unchanged.
    memset(po, 0, sizeof(*po));
    po->vol = 127;
    po->bend = 64;
    po->keynum = 60;
    po->velocity = 127;
    po->drylevel = 127;
    po->pitchmult = 4096;
    po->timemult = 4096;
    po->tempomult = 4096;
    po->lowpasscutoff = 65535;
    return 0;
}

void SNDI_checkplayopts(SNDPLAYOPTS *po)
{
    // Half to double speed: 1000 becomes 2048, and 10000 becomes 8192.
    po->timemult = static_cast<uint16_t>(Clamp(po->timemult, 2048, 8192));
}

// ---- allocation ----

int SNDVOICEI_get(int handle)
{
    if (handle < 0 || sndgs.chan == nullptr)
        return SNDERR_INVPARAM;
    // The low 8 bits name the channel, and the full comparison below rejects handles from earlier
    // uses of it. With generation 768 and master voice 5 the handle is 773; once voice 5 is
    // allocated again its handle differs, and 773 is refused.
    int v = handle & 0xFF;
    if (v >= sndgs.voicestotal)
        return SNDERR_INVPARAM;
    const CHANPUB &c = sndgs.chan[v];
    // Status 2, a group master held after its own layer ended, still passes, so the handle of a
    // patch stays valid while its other layers play.
    if (c.status == 0 || c.handle != handle)
        return SNDERR_INVPARAM;
    return v;
}

bool SNDVOICEI_isreserved(int voice, int n)
{
    return Reserved(voice, n < SNDSYS_MAXCHANNELS ? n : SNDSYS_MAXCHANNELS);
}

int SNDVOICEI_alloc(int count, int priority, int *handle, int first, int end)
{
    // The list is cleared first so that entries left by the previous allocation cannot match in
    // Reserved. Until the loop near the end nothing but this list and the generation is touched,
    // which lets a failed call leave every channel as it was.
    for (int16_t &r : sndvoicereserved)
        r = -1;
    gGeneration += 256;
    if (gGeneration < 0)
        gGeneration = 0;
    if (count < 1 || count > SNDSYS_MAXCHANNELS || sndgs.chan == nullptr)
        return SNDERR_NOVOICEORMEM;
    first = first < 0 ? 0 : first;
    end = end > sndgs.voicestotal ? sndgs.voicestotal : end;
    int got = 0;
    // Free voices first, the one freed longest ago.
    while (got < count)
    {
        // Voices chosen in earlier rounds are still marked free, so Reserved has to keep them from
        // being picked twice. The strict comparison lets the lowest index win when timestamps are
        // equal.
        int best = -1;
        for (int v = first; v < end; ++v)
            if (sndgs.chan[v].status == 0 && !Reserved(v, got) &&
                (best < 0 || sndgs.chan[v].timestamp < sndgs.chan[best].timestamp))
                best = v;
        if (best < 0)
            break;
        sndvoicereserved[got++] = static_cast<int16_t>(best);
    }
    // Then the lowest priority at or below the threshold, the oldest of equals.
    int threshold = sndgs.sso.set.stealequalpriorityvoices ? priority : priority - 1;
    // By now every free voice in the range is reserved, so the candidates are all in use. With
    // priority 50 and stealequalpriorityvoices off, the threshold is 49 and a voice of priority 50
    // is left alone.
    while (got < count)
    {
        int best = -1;
        for (int v = first; v < end; ++v)
        {
            const CHANPUB &c = sndgs.chan[v];
            if (Reserved(v, got) || c.priority > SNDVOICE_MAXSTEALPRIORITY || c.priority > threshold)
                continue;
            const CHANPUB *b = best < 0 ? nullptr : &sndgs.chan[best];
            if (b == nullptr || c.priority < b->priority || (c.priority == b->priority && c.timestamp < b->timestamp))
                best = v;
        }
        if (best < 0)
            break;
        sndvoicereserved[got++] = static_cast<int16_t>(best);
    }
    if (got < count)
    {
        for (int16_t &r : sndvoicereserved)
            r = -1;
        return SNDERR_NOVOICEORMEM;
    }
    // Sorted upwards, so the lowest voice becomes the master and the channels follow in index
    // order: picks 7, 3, 5 become 3, 5, 7 with master 3.
    for (int i = 1; i < got; ++i)
        for (int j = i; j > 0 && sndvoicereserved[j - 1] > sndvoicereserved[j]; --j)
        {
            int16_t t = sndvoicereserved[j];
            sndvoicereserved[j] = sndvoicereserved[j - 1];
            sndvoicereserved[j - 1] = t;
        }
    int m = sndvoicereserved[0];
    int h = gGeneration | m;
    for (int i = 0; i < got; ++i)
    {
        CHANPUB &c = sndgs.chan[sndvoicereserved[i]];
        // Tested anew for each voice, because stopping one sound may already have released other
        // channels on the list.
        if (c.status != 0)
        {
            // Only a master channel holds a handle. For a secondary channel the owner is found
            // through masterchan, so the whole sound is stopped and not left playing with one
            // channel missing.
            int owner = c.handle >= 0 ? c.handle : (Chan(c.masterchan) ? sndgs.chan[c.masterchan].handle : -1);
            SNDstop(owner);
            // A channel that its sound's stop could not reach is taken all the same.
            if (c.status != 0)
                FreeChannel(c);
        }
        c.status = 1;
        c.priority = static_cast<uint8_t>(priority);
        c.timestamp = sndgs.audiotick;
        c.patchkey = 0;
        c.ismaster = 0;
    }
    CHANPUB &master = sndgs.chan[m];
    master.handle = h;
    master.voices[0] = static_cast<int16_t>(m);
    master.masterchan = -1;
    master.numchan = static_cast<uint8_t>(got);
    // Handle -1 marks the secondary channels, which keeps them out of the layer walk and out of
    // the live count in SNDVOICEI_free. masterchan leads back to the sound if one of them is
    // stolen later.
    for (int j = 1; j < got; ++j)
    {
        int w = sndvoicereserved[j];
        master.voices[j] = static_cast<int16_t>(w);
        sndgs.chan[w].handle = -1;
        sndgs.chan[w].masterchan = static_cast<int16_t>(m);
    }
    *handle = h;
    return m;
}

void SNDVOICEI_free(int voice)
{
    CHANPUB *c = Chan(voice);
    if (c == nullptr)
        return;
    // Single sounds and the secondary channels of a layer carry no key, as the key is put on layer
    // masters alone, so they are released at once.
    if (c->patchkey == 0)
    {
        FreeChannel(*c);
        return;
    }
    // Counts the group's layers still in use, a held master included, and finds the master.
    // Example: layers 4, 9 and 12 with master 12. Ending 12 only sets it to status 2, ending 4
    // frees it with 3 live, and ending 9 finds 2 live with the master held, so 9 and 12 both go.
    int live = 0, m = -1;
    for (int w = 0; w < sndgs.voicestotal; ++w)
    {
        const CHANPUB &o = sndgs.chan[w];
        if (o.patchkey != c->patchkey || o.status == 0 || o.handle < 0)
            continue;
        ++live;
        if (o.ismaster)
            m = w;
    }
    if (live <= 1 || m < 0)
    {
        FreeChannel(*c);
        return;
    }
    CHANPUB &master = sndgs.chan[m];
    if (master.status == 2 && voice != m && live == 2)
    {
        FreeChannel(*c);
        FreeChannel(master);
    }
    else if (voice == m && master.status == 1)
    {
        // The group's master stays reserved while its other layers play.
        master.status = 2;
    }
    else
    {
        FreeChannel(*c);
    }
}

int iSNDpatchkey(int voice, int *pos)
{
    CHANPUB *c = Chan(voice);
    if (c == nullptr)
        return -1;
    // A sound without a key is its own only layer: the first call returns it and stores it in pos,
    // and the next call ends the walk.
    if (c->patchkey == 0)
    {
        if (*pos != -1)
            return -1;
        *pos = voice;
        return voice;
    }
    // Resumes after the last layer returned and goes in index order. Freeing a channel clears its
    // key, so a caller that releases layers should collect them first, as Layers does.
    for (int w = *pos + 1; w < sndgs.voicestotal; ++w)
    {
        const CHANPUB &o = sndgs.chan[w];
        if (o.patchkey == c->patchkey && o.status == 1 && o.handle >= 0)
        {
            *pos = w;
            return w;
        }
    }
    return -1;
}

void SNDVOICE_hostreset()
{
    gGeneration = 0;
    gPatchKey = 0;
    for (int16_t &r : sndvoicereserved)
        r = -1;
}

// ---- playing ----

int SNDBANKI_playtimbre(int bank, int patnum, void *bankdata, SNDPLAYOPTS *po, SNDIPATCHHEADER *hdr, int key,
                        int velocity, int masterdetune)
{
    // Each pass tries one render mode, with index carrying the position between calls. A mode
    // without a voice range or without free or stealable voices is passed over, and result then
    // keeps its earlier value.
    int index = 0;
    int result = SNDERR_NOVOICEORMEM;
    for (;;)
    {
        int rm = SNDI_validrendermode(&index, hdr);
        if (rm == 0)
            break;
        int first = 0, end = 0;
        if (SNDPLATFORM_getvoicerange(rm, &first, &end) < 0)
            continue;
        int h = -1;
        int n = hdr->numchan;
        // Allocation may stop lower-priority sounds, and they stay stopped even if the platform
        // then fails to start this timbre.
        int m = SNDVOICEI_alloc(n, hdr->priority, &h, first, end);
        if (m < 0)
            continue;
        CHANPUB &M = sndgs.chan[m];
        int pan = hdr->pan + (hdr->randpan ? randrange(hdr->randpan) : 0);
        M.builtinazimuth = SNDI_pantoazimuth(Clamp(pan, 0, 127));
        // Each key away from basekey counts 100: key 62 on base 60 adds 200. masterdetune is the
        // same for all layers of one patch, while randdetune is drawn per timbre.
        int detune = hdr->detune + (key - hdr->basekey) * 100 + masterdetune;
        if (hdr->randdetune)
            detune += randrange(hdr->randdetune);
        M.initialdetune = static_cast<int16_t>(detune);
        M.pbendtable = static_cast<const SCALINGTABLE *>(hdr->pbendtable);
        int vol = Clamp(hdr->vol + (hdr->randvol ? randrange(hdr->randvol) : 0), 0, 127);
        // Velocity scales the clamped volume in integers before narrowing: volume 100 at velocity
        // 64 gives 6400 / 127 = 50.
        auto builtin = static_cast<int8_t>(vol * velocity / 127);
        M.bendrange = static_cast<int16_t>(hdr->bendrange * 100);
        M.pitchbend = po->bend;
        M.paenvelope = HostEnvelope(m, hdr->penvelope, hdr->numenvelopes);
        ENVELOPE seg = M.paenvelope[0];
        // The envelope level is kept with 16 fraction bits, so that small steps per tick are not
        // lost.
        M.envvol = hdr->initialenvvol << 16;
        // A zero-length first segment would divide by zero: it takes one tick.
        M.envduration = seg.duration < 0 ? 0x7FFFFFFF : (seg.duration == 0 ? 1 : seg.duration);
        // The 64-bit difference keeps the shifted target from overflowing. From 0 to 127 in 100
        // ticks the step is 8323072 / 100 = 83230. A negative duration was turned into the largest
        // one, which makes this step 0, so the level holds.
        M.envpertick = static_cast<int32_t>(((int64_t(seg.targetvol) << 16) - M.envvol) / M.envduration);
        M.ppitchlfo = static_cast<const SCALINGTABLE *>(hdr->plfopitch);
        M.pitchlfolength = hdr->lfopitchlength;
        M.pitchlfodepth = hdr->lfopitchdepth;
        uint8_t volLfoStart = static_cast<uint8_t>(hdr->lfovolrand ? Mod(iSNDrandom(), hdr->lfovolrand) : 0);
        M.curpitchlfoentry = static_cast<uint8_t>(hdr->lfopitchrand ? Mod(iSNDrandom(), hdr->lfopitchlength) : 0);
        M.timemult = po->timemult;
        M.progpitch = po->pitchmult;
        M.detunepitch = 0;
        // Takes only the voice number, so the detune, bend and multipliers have to be in the
        // channel before this call.
        iSNDcalcpitch(m);
        M.bhandle = static_cast<int16_t>(bank);
        M.patnum = static_cast<uint16_t>(patnum);
        M.sustainend = hdr->sustainend;
        M.frames = static_cast<uint32_t>(hdr->totalframes);
        M.samplerate = hdr->samplerate;
        M.samplerep = hdr->samplerep;
        float p = po->vol / 127.0f;
        for (int c = 0; c < n; ++c)
        {
            // The distance between the timbre's own channel position and the standard one for n
            // channels. It is unsigned and wraps at a full turn, which still gives the right angle
            // when added back.
            M.azimuthOffsets[c] = static_cast<uint16_t>(hdr->azimuth[c] - sndgs.srcchancfg3d[n - 1][c]);
            CHANPUB &ch = sndgs.chan[M.voices[c]];
            ch.rendermode = static_cast<uint16_t>(rm);
            ch.builtinvol = builtin;
            ch.drylevel = po->drylevel;
            ch.programmedVol = p;
            ch.fadePer100Hz = 0.0f;
            ch.pvoltable = static_cast<const SCALINGTABLE *>(hdr->pvoltable);
            ch.numenvelopes = hdr->numenvelopes;
            ch.curenvelope = 0;
            ch.releaseenvelope = hdr->releaseenvelope;
            ch.paenvelope = M.paenvelope;
            ch.envvol = M.envvol;
            ch.envduration = M.envduration;
            ch.envpertick = M.envpertick;
            ch.vollfolength = hdr->lfovollength;
            ch.curvollfoentry = volLfoStart;
            ch.pvollfo = static_cast<const SCALINGTABLE *>(hdr->plfovol);
            // Called for each channel once its volume, envelope and program level are stored,
            // since those are all it can work from.
            iSNDcalcvol(M.voices[c]);
            ch.isLfe = c == 5 ? 1 : 0;
        }
        if (n == 1)
        {
            // The 16-bit cast wraps the sum at a full turn: 0xC000 + 0x8000 gives 0x4000.
            M.azimuth = static_cast<uint16_t>(M.builtinazimuth + po->azimuth + M.azimuthOffsets[0]);
            M.elevation = po->elevation;
        }
        else
        {
            for (int c = 0; c < n; ++c)
            {
                CHANPUB &ch = sndgs.chan[M.voices[c]];
                // Multichannel timbres ignore the caller's azimuth and elevation. The table holds
                // 8-bit angles, so 64 becomes 16384, a quarter turn.
                ch.azimuth = static_cast<uint16_t>((gAzimuthFoldDownLut[Snd::gFoldDownTarget][n - 1][c] << 8) +
                                                   M.azimuthOffsets[c]);
                ch.elevation = 0;
            }
        }
        for (int c = 0; c < n; ++c)
        {
            CHANPUB &ch = sndgs.chan[M.voices[c]];
            ch.progfxlevel = po->fxlevel0;
            for (int b = 0; b < Snd::gMaxFxBuses && ch.pFxVolume != nullptr; ++b)
                ch.pFxVolume[b].fxLevel = po->fxlevel0 / 127.0f;
        }
        // DSP voices play from the sample's address in auxiliary RAM.
        SNDIPATCHHEADER play = *hdr;
        // The address goes into a copy, so the caller's header is unchanged for the next render
        // mode and for the user-data callback.
        play.paudioramaddr = reinterpret_cast<void *>(static_cast<uintptr_t>(SNDBANKI_timbreaddress(hdr, bank)));
        int r = SNDPLATFORM_playtimbre(&play, bankdata, m, po->timemult, po->lowpasscutoff, po->highpasscutoff);
        if (r == 0)
            return h;
        // The platform refused the timbre, so its channels are given back before the next mode is
        // tried. Channels already released are skipped, which keeps their release time.
        for (int c = 0; c < n; ++c)
            if (sndgs.chan[M.voices[c]].status != 0)
                FreeChannel(sndgs.chan[M.voices[c]]);
        result = r;
    }
    return result;
}

int SNDBANK_play(int bank, int patnum, SNDPLAYOPTS *po)
{
    SNDI_checkplayopts(po);
    if (SNDBANKI_valid(bank) != 0)
        return SNDERR_INVPARAM;
    BANKVER5 *b = sndgs.banklist[bank].phdr;
    if (patnum < 0 || patnum >= SNDBANKI_numpatches(b))
        return SNDERR_INVPARAM;
    const TAGGEDPATCH *patch = SNDBANKI_getppatch(b, patnum);
    if (patch == nullptr)
        return SNDERR_INVPARAM;
    // A fresh patch key that no playing channel carries.
    for (int tries = 0; tries < 256; ++tries)
    {
        // Keys run from 1 to 255 and then start again at 1.
        gPatchKey = static_cast<uint8_t>(gPatchKey + 1);
        if (gPatchKey == 0)
            gPatchKey = 1;
        bool used = false;
        for (int v = 0; v < sndgs.voicestotal && !used; ++v)
            used = sndgs.chan[v].status != 0 && sndgs.chan[v].patchkey == gPatchKey;
        if (!used)
            break;
    }
    int handles[256];
    int started = 0;
    int last = SNDERR_NOVOICEORMEM;
    int masterdetune = 0;
    // The first timbre begins 4 bytes into the patch. The parser moves stream along and returns 1
    // while more follow, so the timbre that comes with 0 is the last and is still played.
    const void *stream = patch->bytes + 4;
    int more = 1;
    bool firstTimbre = true;
    while (more == 1 && started < 256)
    {
        SNDIPATCHHEADER hdr;
        more = SNDBANKI_parsetimbre(&stream, &hdr, SNDBANKI_hdrend(b));
        if (more < 0)
            break;
        // Drawn once, from the first timbre even if its key range does not match, so that all
        // layers shift together and stay in tune with each other.
        if (firstTimbre && hdr.masterranddetune)
            masterdetune = randrange(hdr.masterranddetune);
        firstTimbre = false;
        if (po->velocity < hdr.velmin || po->velocity > hdr.velmax || po->keynum < hdr.keymin ||
            po->keynum > hdr.keymax)
            continue;
        int h = SNDBANKI_playtimbre(bank, patnum, b, po, &hdr, po->keynum, po->velocity, masterdetune);
        if (h < 0)
        {
            // A patch starts whole or not at all. No patch key has been set yet, so each earlier
            // layer has to be stopped by its own handle.
            for (int i = 0; i < started; ++i)
                SNDstop(handles[i]);
            return h;
        }
        handles[started++] = h;
        last = h;
        SNDBANKI_userdatacallback(&hdr, h, SNDUSERDATA_PLAYED);
    }
    int live[256];
    int n = 0;
    // A later layer may have stolen the voices of an earlier one, so only handles that still
    // resolve are grouped.
    for (int i = 0; i < started; ++i)
        if (SNDVOICEI_get(handles[i]) >= 0)
            live[n++] = SNDVOICEI_get(handles[i]);
    if (n == 1)
    {
        sndgs.chan[live[0]].patchkey = 0;
        sndgs.chan[live[0]].ismaster = 0;
    }
    // The last live layer becomes master because its handle is the one returned. SNDVOICEI_free
    // holds the master while others play, so the caller can control the patch after that layer has
    // ended.
    for (int i = 0; n > 1 && i < n; ++i)
    {
        sndgs.chan[live[i]].patchkey = gPatchKey;
        sndgs.chan[live[i]].ismaster = i == n - 1 ? 1 : 0;
    }
    return last;
}

// ---- controls ----

int SNDstop(int handle)
{
    int v = SNDVOICEI_get(handle);
    if (v < 0)
        return v;
    int layers[256];
    // The layers are collected before anything stops, because releasing a channel clears the key
    // that the walk depends on.
    int n = Layers(v, layers);
    for (int i = 0; i < n; ++i)
    {
        CHANPUB &m = sndgs.chan[layers[i]];
        // The status test after this call skips channels the platform has released, and also a
        // master just put on hold, which must stay until its last layer is freed.
        SNDPLATFORM_stop(layers[i]);
        // Channels the platform had no voice for are released here.
        for (int j = 0; j < Channels(m); ++j)
            if (CHANPUB *c = Chan(m.voices[j]); c != nullptr && c->status == 1)
                SNDVOICEI_free(m.voices[j]);
    }
    return v;
}

int SNDvol(int handle, int vol)
{
    int v = SNDVOICEI_get(handle);
    if (v < 0)
        return v;
    float p = vol / 127.0f;
    EachChannel(v,
                [p](int w)
                {
                    CHANPUB &c = sndgs.chan[w];
                    // A running fade is cancelled even when the volume asked for equals the
                    // present one and nothing else is done.
                    c.fadePer100Hz = 0.0f;
                    if (c.programmedVol == p)
                        return;
                    c.programmedVol = p;
                    iSNDcalcvol(w);
                    Snd::Hal::SetVol(w);
                });
    return v;
}

int SNDpitchmult(int handle, int mult)
{
    int v = SNDVOICEI_get(handle);
    if (v < 0)
        return v;
    int layers[256];
    int n = Layers(v, layers);
    for (int i = 0; i < n; ++i)
    {
        CHANPUB &c = sndgs.chan[layers[i]];
        if (c.progpitch == mult)
            return 0;
        c.progpitch = static_cast<uint16_t>(mult);
        iSNDcalcpitch(layers[i]);
        SNDPLATFORM_setpitch(layers[i]);
    }
    return v;
}

int SND3dpos(int handle, uint16_t azimuth, int elevation)
{
    int v = SNDVOICEI_get(handle);
    if (v < 0)
        return v;
    // Limits elevation to a quarter turn down or up, in the same units as azimuth, where 0x4000 is
    // 90 degrees.
    elevation = Clamp(elevation, -0x4000, 0x3FFF);
    int layers[256];
    int n = Layers(v, layers);
    for (int i = 0; i < n; ++i)
    {
        CHANPUB &c = sndgs.chan[layers[i]];
        // Layers with several channels keep the fixed positions given when they started.
        if (c.numchan != 1)
            continue;
        c.elevation = static_cast<int16_t>(elevation);
        int offset = Snd::gFoldDownTarget == Snd::FOLDDOWNTARGET_MONO ? 0 : c.azimuthOffsets[0];
        c.azimuth = static_cast<uint16_t>(azimuth + c.builtinazimuth + offset);
        Snd::Hal::SetPan(layers[i]);
    }
    return v;
}

int SNDCTRL_drylevel(int handle, int level)
{
    int v = SNDVOICEI_get(handle);
    if (v < 0)
        return v;
    EachChannel(v,
                [level](int w)
                {
                    sndgs.chan[w].drylevel = static_cast<int8_t>(level);
                    Snd::Hal::SetDry(w);
                });
    return v;
}

int SNDfxlevel(int handle, int bus, int level)
{
    // A bus past the voice's sends is refused rather than written past them.
    if (bus < 0 || bus >= Snd::gMaxFxBuses)
        return SNDERR_INVPARAM;
    int v = SNDVOICEI_get(handle);
    if (v < 0)
        return v;
    EachChannel(v,
                [bus, level](int w)
                {
                    // A channel without a send table is passed over, while the sound's other
                    // channels still get the level.
                    if (sndgs.chan[w].pFxVolume == nullptr)
                        return;
                    sndgs.chan[w].pFxVolume[bus].fxLevel = level / 127.0f;
                    SNDPLATFORM_setfxlevel(w, bus);
                });
    return v;
}

int SNDCTRL_lowpass(int handle, int cutoff)
{
    int v = SNDVOICEI_get(handle);
    if (v < 0)
        return v;
    int layers[256];
    int n = Layers(v, layers);
    for (int i = 0; i < n; ++i)
        SNDPLATFORM_lowpass(layers[i], cutoff);
    return v;
}

int SNDCTRL_timemult(int handle, int mult)
{
    int v = SNDVOICEI_get(handle);
    if (v < 0)
        return v;
    // The same limits as in SNDI_checkplayopts, applied here because this value does not come
    // through the play options.
    mult = Clamp(mult, 2048, 8192);
    int layers[256];
    int n = Layers(v, layers);
    for (int i = 0; i < n; ++i)
    {
        sndgs.chan[layers[i]].timemult = static_cast<uint16_t>(mult);
        SNDPLATFORM_timemult(layers[i], mult);
    }
    return 0;
}

int SNDCTRL_getprogvol(int handle)
{
    int v = SNDVOICEI_get(handle);
    if (v < 0)
        return v;
    // Rounding undoes the division by 127 in SNDvol. Plain truncation could turn a stored 100 into
    // 99.
    return static_cast<int>(std::lround(sndgs.chan[v].programmedVol * 127.0f));
}

int SNDtimeremaining(int handle)
{
    int v = SNDVOICEI_get(handle);
    if (v < 0)
        return v;
    int layers[256];
    int n = Layers(v, layers);
    // Starts as a negative error code, so any computed time, even 0, replaces it, and it is
    // returned if every layer is skipped. Otherwise the longest layer decides.
    int best = SNDERR_INVDATAFORMAT;
    for (int i = 0; i < n; ++i)
    {
        const CHANPUB &c = sndgs.chan[layers[i]];
        if (c.sustainend >= 1 || c.samplerate == 0)
            continue;
        int cur = SNDPLATFORM_getcurframe(layers[i]);
        if (cur < 0)
            continue;
        // Hundredths of a second at normal speed, then divided by pitch and time multiplier, both
        // with 4096 as x1. 44100 frames left at 22050 Hz give 200, and a finalpitch of 8192 halves
        // that to 100. The 64-bit type leaves room for the shifts.
        int64_t t = (int64_t(c.frames) - cur) * 100 / c.samplerate;
        if (c.finalpitch > 16 && c.timemult != 0)
            t = (((t << 12) / c.finalpitch) << 12) / c.timemult;
        else
            t = 0x7FFFFFFF;
        t = t > 0x7FFFFFFF ? 0x7FFFFFFF : (t < 0 ? 0 : t);
        if (t > best)
            best = static_cast<int>(t);
    }
    return best;
}

// ---- global effects processors ----

namespace Snd
{
Result GlobalFxProcessor::CreateInstance(Device device, int bus, GlobalFxProcessor **out)
{
    SNDSYS_entercritical();
    // The object is raw zeroed memory and no constructor runs, so each field that must not be 0 is
    // set below. The allocator is called inside the critical section.
    auto *p = static_cast<GlobalFxProcessor *>(SNDMEMI_allocz(sizeof(GlobalFxProcessor)));
    SNDSYS_leavecritical();
    if (p == nullptr)
        return RESULT_ERR_MEMERROR;
    p->mData.fxBusTag = kTag;
    p->mData.busId = bus;
    for (float &l : p->mData.fxBusOutputLevel)
        l = 1.0f;
    p->mData.device = device;
    p->mData.isReset = 1;
    p->mData.instanceHandle = 0;
    *out = p;
    return RESULT_OK;
}

Result GlobalFxProcessor::SetCustom(void *params)
{
    if (mData.fxBusTag != kTag)
        return RESULT_ERR_INVPARAM;
    // The effect already on the bus is shut down first, so that its instance is not lost when the
    // handle is overwritten.
    if (!mData.isReset)
        Reset();
    mData.instanceHandle = Hal::SetCustomFx(&mData, params);
    mData.isReset = 0;
    return RESULT_OK;
}

Result GlobalFxProcessor::Reset()
{
    // Does nothing, and still reports success, if the processor is reset already or its tag does
    // not match.
    if (mData.fxBusTag == kTag && !mData.isReset)
    {
        Hal::Reset(&mData);
        mData.isReset = 1;
    }
    return RESULT_OK;
}

Result GlobalFxProcessor::Release()
{
    if (mData.fxBusTag != kTag)
        return RESULT_ERR_INVPARAM;
    if (!mData.isReset)
        Reset();
    // The object frees its own memory here, so it must come from CreateInstance, and the pointer
    // is dead once this returns.
    mData.fxBusTag = 0;
    SNDSYS_entercritical();
    SNDMEMI_free(this);
    SNDSYS_leavecritical();
    return RESULT_OK;
}
} // namespace Snd
