// Sorq module instances: creation as a registry constructor client, the update tick over every
// instance (newest first), the node-program interpreter, destruction, the bank-sample player and
// the class controller.
#include "sound/snd_sorq.h"

#include "sound/snd_bank.h"
#include "sound/snd_be.h"
#include "sound/snd_drv.h"
#include "sound/snd_platform.h"
#include "sound/snd_sys_voice.h"
#include "sound/snd_util.h"
#include "sound/snd_voice.h"

#include <cstring>
#include <new>

SNDSORQ sndsorq;

namespace
{
// Reads the big-endian word table that follows the module's fixed record in the bank. It holds the
// players' record offsets, then the controllers': with 3 players, controller 0 is word 3.
uint32_t ModuleWord(const SNDSORQMODULE *m, int index)
{
    return Snd::BeRead32(m->prec + SNDSORQ_MODULESIZE + 4 * index);
}
uint32_t PlayerAt(const SNDSORQMODULE *m, int i)
{
    return ModuleWord(m, i);
}
uint32_t ControllerAt(const SNDSORQMODULE *m, int i)
{
    return ModuleWord(m, m->numPlayers + i);
}

// Offsets into c.data address the instance's private block, c.base the bank part shared by its
// instances. Each caller builds a fresh context, so destroyed starts out false.
SNDSORQCTX ContextOf(MODULEINSTANCE *inst)
{
    SNDSORQCTX c{};
    c.data = inst->data;
    c.size = inst->datasize;
    SNDSORQBANK *b = inst->pModule->pbank;
    c.base = b->base;
    c.basesize = b->residentsize;
    c.period = Snd::gVariableTimerPeriod;
    c.inst = inst;
    c.bank = b;
    return c;
}

// ---- the subscription clients ----

SNDSORQCLIENT *SlotOf(void *data)
{
    return static_cast<SNDSORQCLIENT *>(data);
}
// The callback just leaves a flag in the instance's data. The teardown is done from the node
// program by SNDSORQI_updatedestroy, not inside the registry's callback.
void SetClassDestructor(Plexo::Class *, void *data)
{
    Snd::BeWrite32(SlotOf(data)->rec + 16, 1);
}
void SetGlobalVariable(Plexo::Parameter *value, void *data)
{
    Snd::BeWrite32(SlotOf(data)->rec + 24, static_cast<uint32_t>(value->iVal));
}
// A null list leaves the old values in place. Values are stored big-endian, as the rest of the
// instance data is.
void CopyParameters(const Plexo::Parameter *values, uint8_t *to, uint32_t n)
{
    if (values == nullptr)
        return;
    for (uint32_t i = 0; i < n; ++i)
        Snd::BeWrite32(to + 4 * i, static_cast<uint32_t>(values[i].iVal));
}
void SetClassData(Plexo::Parameter *values, void *data)
{
    SNDSORQCLIENT *s = SlotOf(data);
    CopyParameters(values, s->rec + 20, s->count);
}
// The parameters are stored before the flag byte at 25 is raised.
void PlexoFunctionCallback(Plexo::Parameter *values, void *data)
{
    SNDSORQCLIENT *s = SlotOf(data);
    CopyParameters(values, s->rec + 28, s->count);
    s->rec[25] = 1;
}

// Subscribe takes one client per counted item and Unsubscribe walks them again, so all three must
// agree on what is counted.
int NumClients(const SNDSORQMODULE *m)
{
    return m->classDestructorPresent + m->numGlobals + m->classDataPresent + m->numFunctions;
}

// The instance, its clients, its controller pointers and its data share one allocation. This is
// the size in front of the data, rounded up to 16: 200 becomes 208.
size_t HeadSize(const SNDSORQMODULE *m)
{
    size_t n = sizeof(MODULEINSTANCE) + sizeof(SNDSORQCLIENT) * NumClients(m) +
               sizeof(Plexo::Class *) * m->numClassControllers;
    return (n + 15) & ~size_t(15);
}

// Handles written into the template when the bank resolved may have changed its counts since the
// bank was checked: a record that no longer fits the block is left unsubscribed.
void Subscribe(MODULEINSTANCE *inst, SNDSORQCTX &ctx)
{
    // Walks the records at the start of the instance data in a fixed order: destructor, globals,
    // class data, functions. The 64-bit offset keeps the size sums from wrapping.
    SNDSORQMODULE *m = inst->pModule;
    uint64_t off = 0;
    int k = 0;
    // Uses up a client even when the record does not fit, so that client numbers still match the
    // order Unsubscribe goes through.
    auto slot = [&](uint32_t head, uint32_t count) -> SNDSORQCLIENT *
    {
        SNDSORQCLIENT &s = inst->clients[k++];
        bool fits = off + head + 4ull * count <= inst->datasize;
        // An offset past the data falls back to its start, so rec never points outside the block.
        s.rec = inst->data + (off < inst->datasize ? off : 0);
        s.count = fits ? count : 0;
        return fits ? &s : nullptr;
    };
    // Reads a record's parameter count from its byte at the given place, or 0 when that lies
    // beyond the data.
    auto count = [&](uint32_t at) -> uint32_t { return off + at < inst->datasize ? inst->data[off + at] : 0; };
    if (m->classDestructorPresent)
    {
        if (SNDSORQCLIENT *s = slot(SNDSORQ_CLASSDESTRUCTORSIZE, 0))
        {
            s->destructor.pClientFunc = SetClassDestructor;
            s->destructor.pClientData = s;
            s->subscribed = inst->pClass->SubscribeDestructorFast(&s->destructor) == Plexo::RESULT_OK;
        }
        off += SNDSORQ_CLASSDESTRUCTORSIZE;
    }
    for (int i = 0; i < m->numGlobals; ++i)
    {
        if (SNDSORQCLIENT *s = slot(SNDSORQ_GLOBALVARIABLESIZE, 0))
        {
            s->function.pClientFunc = SetGlobalVariable;
            s->function.pClientData = s;
            // The handle is kept because Unsubscribe needs the same one.
            SNDSORQHANDLE *h = s->handle = SNDSORQI_handle(&ctx, static_cast<uint32_t>(off));
            s->subscribed =
                h && Plexo::GlobalVariable::SubscribeFast(&h->globalHandle, &s->function) == Plexo::RESULT_OK;
        }
        off += SNDSORQ_GLOBALVARIABLESIZE;
    }
    if (m->classDataPresent)
    {
        uint32_t n = count(16);
        if (SNDSORQCLIENT *s = slot(SNDSORQ_CLASSDATASIZE, n))
        {
            s->function.pClientFunc = SetClassData;
            s->function.pClientData = s;
            s->subscribed = inst->pClass->SubscribeMemberDataFast(&s->function) == Plexo::RESULT_OK;
        }
        // The next record begins after the parameters, four bytes each: n = 3 adds 12 bytes to the
        // fixed size.
        off += SNDSORQ_CLASSDATASIZE + 4 * n;
    }
    for (int i = 0; i < m->numFunctions; ++i)
    {
        uint32_t n = count(24);
        if (SNDSORQCLIENT *s = slot(SNDSORQ_FUNCTIONSIZE, n))
        {
            s->function.pClientFunc = PlexoFunctionCallback;
            s->function.pClientData = s;
            SNDSORQHANDLE *h = s->handle = SNDSORQI_handle(&ctx, static_cast<uint32_t>(off));
            s->subscribed = h && Plexo::Function::SubscribeFast(&h->functionHandle, &s->function) == Plexo::RESULT_OK;
        }
        off += SNDSORQ_FUNCTIONSIZE + 4 * n;
    }
}

// Takes the clients in Subscribe's order and undoes just those whose subscription succeeded.
void Unsubscribe(MODULEINSTANCE *inst)
{
    SNDSORQMODULE *m = inst->pModule;
    int k = 0;
    auto next = [&]() -> SNDSORQCLIENT & { return inst->clients[k++]; };
    if (m->classDestructorPresent)
    {
        SNDSORQCLIENT &s = next();
        if (s.subscribed)
            inst->pClass->UnsubscribeDestructorFast(&s.destructor);
    }
    for (int i = 0; i < m->numGlobals; ++i)
    {
        SNDSORQCLIENT &s = next();
        if (s.subscribed)
            Plexo::GlobalVariable::UnsubscribeFast(&s.handle->globalHandle, &s.function);
    }
    if (m->classDataPresent)
    {
        SNDSORQCLIENT &s = next();
        if (s.subscribed)
            inst->pClass->UnsubscribeMemberDataFast(&s.function);
    }
    for (int i = 0; i < m->numFunctions; ++i)
    {
        SNDSORQCLIENT &s = next();
        if (s.subscribed)
            Plexo::Function::UnsubscribeFast(&s.handle->functionHandle, &s.function);
    }
}

// Mirrors the count into the module's record in the bank, where it is held big-endian.
void SetCurInstances(SNDSORQMODULE *m)
{
    Snd::BeWrite16(m->prec + SNDSORQMOD_CURINSTANCES, m->curinstances);
}

typedef int32_t (*PLAYERFN)(SNDSORQCTX *, uint32_t);
// Declared ahead because the stop table is needed by SNDSORQI_destroyinstance, above the player
// code.
int32_t StopBank(SNDSORQCTX *c, uint32_t rec);
// Only bank samples (type 0) have player functions; streams, looped streams and sequences are never played.
const PLAYERFN SNDSORQplayerstopfn[4] = {StopBank, nullptr, nullptr, nullptr};
} // namespace

// ---- creation, tick, destruction ----

void SNDSORQI_CreateModuleInstance(Plexo::Class *instance, Plexo::Parameter *, void *module)
{
    ScopedSndLock lock;
    auto *m = static_cast<SNDSORQMODULE *>(module);
    if (m->curinstances >= m->maxinstances)
        return; // the game's instance lives on without sound
    size_t head = HeadSize(m);
    void *p = SNDMEMI_allocz(static_cast<int>(head + m->datasize));
    if (p == nullptr)
        return;
    auto *inst = new (p) MODULEINSTANCE{};
    inst->pModule = m;
    inst->pClass = instance;
    inst->clients = reinterpret_cast<SNDSORQCLIENT *>(inst + 1);
    inst->controllers = reinterpret_cast<Plexo::Class **>(inst->clients + NumClients(m));
    inst->data = static_cast<uint8_t *>(p) + head;
    inst->datasize = m->datasize;
    // The bank holds the template. Each instance works on its own copy, so wires and inputs of one
    // do not disturb another.
    memcpy(inst->data, m->pbank->base + m->pdata, m->datasize);
    CListDPushHead(m->moduleInstance, &inst->ln);
    inst->timerclient.pclientfn = SNDSORQI_runprogram;
    inst->timerclient.pclientdata = inst;
    CListDPushHead(sndsorq.timerclient, &inst->timerclient.ln);
    SNDSORQCTX ctx = ContextOf(inst);
    // Has to come after the copy, since the parameter counts are read from the instance's data.
    Subscribe(inst, ctx);
    m->curinstances = static_cast<uint16_t>(m->curinstances + 1);
    SetCurInstances(m);
}

void SNDSORQI_timerupdate(void *)
{
    // While this flag is set the whole tick is dropped and merely counted; no instance runs.
    if (sndsorq.instreamsynctask)
    {
        sndsorq.timerUpdatesSkipped = static_cast<int8_t>(sndsorq.timerUpdatesSkipped + 1);
        return;
    }
    for (CListDNode *n = sndsorq.timerclient.phead; n != nullptr;)
    {
        // Read first: the instance may destroy itself.
        CListDNode *next = n->pnext;
        auto *t = reinterpret_cast<TIMERCLIENT *>(n);
        t->pclientfn(t->pclientdata);
        n = next;
    }
}

// Runs the module's calls in order. Each call record gives a wire count, a node kind and the
// offset of the node's record, followed by its wires; the wires are copied into the instance data
// first, then the node function runs and its result is kept for later calls.
void SNDSORQI_runprogram(void *instance)
{
    // Shared by all instances. A wire can read the output of an earlier call of the same run only,
    // so values left by another instance are never seen.
    static int32_t outputs[SNDSORQ_MAXCALLS];
    auto *inst = static_cast<MODULEINSTANCE *>(instance);
    SNDSORQCTX ctx = ContextOf(inst);
    // The program was checked when its bank loaded; it is still read within the resident part,
    // since resolving writes handles and bank numbers into that part after the check.
    SNDSORQCTX code{};
    // Presenting the bank part as a context lets the program be read with the same accessor as the
    // instance data.
    code.data = const_cast<uint8_t *>(ctx.base);
    code.size = ctx.basesize;
    uint32_t at = inst->pModule->pcode;
    uint32_t numcalls = SNDSORQI_get(&code, at, 2);
    at += SNDSORQ_PROGRAMHEADERSIZE;
    for (uint32_t i = 0; i < numcalls && i < SNDSORQ_MAXCALLS; ++i)
    {
        if (uint64_t(at) + SNDSORQ_CALLSIZE > code.size)
            return;
        uint32_t kind = SNDSORQI_get(&code, at + 4, 2);
        uint32_t numwires = SNDSORQI_get(&code, at + 2, 1);
        uint32_t rec = SNDSORQI_get(&code, at + 8, 4);
        at += SNDSORQ_CALLSIZE;
        for (uint32_t j = 0; j < numwires; ++j, at += SNDSORQ_WIRESIZE)
        {
            uint32_t dst = SNDSORQI_get(&code, at, 4), src = SNDSORQI_get(&code, at + 4, 4);
            // A source with the SNDSORQ_WIREFIELD bit is an offset into the instance data, any
            // other is a call number. In call 5, source 2 reads outputs[2], while source 5 or
            // higher gives 0.
            uint32_t v = (src & SNDSORQ_WIREFIELD) ? SNDSORQI_get(&ctx, src & ~SNDSORQ_WIREFIELD, 4)
                                                   : static_cast<uint32_t>(src < i ? outputs[src] : 0);
            SNDSORQI_set(&ctx, dst, v, 4);
        }
        outputs[i] = kind < static_cast<uint32_t>(SNDSORQ_NUMNODEKINDS) ? sndsorqfuncs[kind](&ctx, rec) : 0;
        // The instance and its data are already freed here, so nothing of them may be touched any
        // more.
        if (ctx.destroyed)
            return;
    }
}

// Takes the instance off the lists and its subscriptions first, so neither a tick nor a callback
// can reach it, then stops its sounds and releases its controllers. The block goes last because
// the clients, controller pointers and data used on the way all lie in it.
void SNDSORQI_destroyinstance(MODULEINSTANCE *inst)
{
    ScopedSndLock lock;
    SNDSORQMODULE *m = inst->pModule;
    CListDUnlink(m->moduleInstance, &inst->ln);
    CListDUnlink(sndsorq.timerclient, &inst->timerclient.ln);
    SNDSORQCTX ctx = ContextOf(inst);
    Unsubscribe(inst);
    for (int i = 0; i < m->numPlayers; ++i)
    {
        uint32_t rec = PlayerAt(m, i);
        // Read as signed, so the idle mark 0xFF becomes -1 and the player is passed over.
        int type = static_cast<int8_t>(SNDSORQI_get(&ctx, rec + SNDSORQPL_SAMPLETYPE, 1));
        if (type >= 0 && type < 4 && SNDSORQplayerstopfn[type])
            SNDSORQplayerstopfn[type](&ctx, rec);
    }
    for (int i = 0; i < m->numClassControllers; ++i)
        if (inst->controllers[i])
        {
            inst->controllers[i]->ReleaseFast();
            inst->controllers[i] = nullptr;
        }
    m->curinstances = static_cast<uint16_t>(m->curinstances - 1);
    SetCurInstances(m);
    SNDMEMI_free(inst);
}

// Does nothing until the word at 12 is non-zero. Setting destroyed tells SNDSORQI_runprogram to
// stop, and clearing inst keeps this context from destroying the instance twice.
int32_t SNDSORQI_updatedestroy(SNDSORQCTX *ctx, uint32_t rec)
{
    if (SNDSORQI_get(ctx, rec + 12, 4) == 0 || ctx->inst == nullptr)
        return 0;
    ctx->destroyed = true;
    SNDSORQI_destroyinstance(ctx->inst);
    ctx->inst = nullptr;
    return 0;
}

int32_t SNDSORQI_stopmodulebanks()
{
    ScopedSndLock lock;
    for (CListDNode *b = sndsorq.modulebank.phead; b; b = b->pnext)
    {
        auto *bank = reinterpret_cast<SNDSORQBANK *>(b);
        // Destroying an instance unlinks it, so the list head moves on and the inner loop ends.
        // The cast needs the link to be the first member of MODULEINSTANCE.
        for (int i = 0; i < bank->nummodules; ++i)
            while (CListDNode *n = bank->modules[i].moduleInstance.phead)
                SNDSORQI_destroyinstance(reinterpret_cast<MODULEINSTANCE *>(n));
    }
    return 0;
}

// ---- the bank-sample player ----

namespace
{
int32_t Clamp(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}
// A 0..32767 level as the library's 0..127.
int8_t Level(int32_t v)
{
    // 16384 gives 64 and 32767 gives 127; negative values give 0.
    return static_cast<int8_t>(v < 0 ? 0 : (v > 32767 ? 127 : v >> 8));
}

void OptPitchMult(SNDPLAYOPTS *po, int32_t v)
{
    po->pitchmult = static_cast<uint16_t>(Clamp(v, 0, 65535));
}
void OptTimeMult(SNDPLAYOPTS *po, int32_t v)
{
    // Values outside the range are pulled in: 0 becomes 2048 and 10000 becomes 8192.
    po->timemult = static_cast<uint16_t>(Clamp(v, 2048, 8192));
}
void OptVol(SNDPLAYOPTS *po, int32_t v)
{
    po->vol = Level(v);
}
void OptAzimuth(SNDPLAYOPTS *po, int32_t v)
{
    // Keeps the low 16 bits, so angles wrap: -1 becomes 65535 and 65636 becomes 100.
    po->azimuth = static_cast<uint16_t>(v);
}
void OptFxWet0(SNDPLAYOPTS *po, int32_t v)
{
    po->fxlevel0 = Level(v);
}
void OptLowPass(SNDPLAYOPTS *po, int32_t v)
{
    po->lowpasscutoff = static_cast<uint16_t>(Clamp(v, 0, 65535));
}
void OptHighPass(SNDPLAYOPTS *po, int32_t v)
{
    po->highpasscutoff = static_cast<uint16_t>(Clamp(v, 0, 65535));
}
void OptDryLevel(SNDPLAYOPTS *po, int32_t v)
{
    po->drylevel = Level(v);
}
// Fills the table places of input types that have no effect at the start of a sound.
void OptStub(SNDPLAYOPTS *, int32_t) {}

int HandleOf(int voice)
{
    return sndgs.chan[voice].handle;
}
void BankPitchMult(int voice, int32_t v)
{
    // Sets the final pitch directly instead of having it worked out from the note, bend and
    // detune, then hands it to the platform.
    sndgs.chan[voice].finalpitch = static_cast<uint16_t>(Clamp(v, 0, 65535));
    SNDPLATFORM_setpitch(voice);
}
void BankTimeMult(int voice, int32_t v)
{
    SNDCTRL_timemult(HandleOf(voice), Clamp(v, 2048, 8192));
}
// Uses the full precision of the input instead of the 0..127 steps of Level: 16384 gives about
// 0.5. Each voice of the sound is recalculated and then sent to the hardware layer.
void BankVol(int voice, int32_t v)
{
    const CHANPUB &m = sndgs.chan[voice];
    float p = static_cast<float>(v) * (1.0f / 32767.0f);
    for (int i = 0; i < m.numchan && i < SNDSYS_MAXCHANNELS; ++i)
    {
        int w = m.voices[i];
        sndgs.chan[w].programmedVol = p;
        iSNDcalcvol(w);
        Snd::Hal::SetVol(w);
    }
}
void BankAzimuth(int voice, int32_t v)
{
    // Just a mono sound is moved, and it keeps its elevation; sounds with more channels ignore
    // this input.
    if (sndgs.chan[voice].numchan == 1)
        SND3dpos(HandleOf(voice), static_cast<uint16_t>(v), sndgs.chan[voice].elevation);
}
void BankFxWet0(int voice, int32_t v)
{
    const CHANPUB &m = sndgs.chan[voice];
    for (int i = 0; i < m.numchan && i < SNDSYS_MAXCHANNELS; ++i)
        sndgs.chan[m.voices[i]].progfxlevel = Level(v);
    SNDfxlevel(HandleOf(voice), 0, Level(v));
}
void BankLowPass(int voice, int32_t v)
{
    SNDCTRL_lowpass(HandleOf(voice), Clamp(v, 0, 65535));
}
void BankHighPass(int voice, int32_t v)
{
    // Goes by voice number, unlike the low-pass above, which goes by sound handle.
    SNDPLATFORM_highpass(voice, Clamp(v, 0, 65535));
}
void BankDryLevel(int voice, int32_t v)
{
    SNDCTRL_drylevel(HandleOf(voice), Level(v));
}
void BankInputStub(int, int32_t) {}
} // namespace

// Indexed by an input's type when a sound starts. Callers test type < 12 first.
void (*const SNDSORQoptfn[12])(SNDPLAYOPTS *, int32_t) = {
    OptPitchMult, OptTimeMult, OptVol,      OptAzimuth, OptStub, OptFxWet0,
    OptLowPass,   OptHighPass, OptDryLevel, OptStub,    OptStub, OptStub,
};
// The counterpart for a sound already playing. Its order must match SNDSORQoptfn, since the same
// type byte indexes both.
void (*const playerinterfacefn[12])(int, int32_t) = {
    BankPitchMult, BankTimeMult, BankVol,      BankAzimuth,   BankInputStub, BankFxWet0,
    BankLowPass,   BankHighPass, BankDryLevel, BankInputStub, BankInputStub, BankInputStub,
};

namespace
{
int32_t Get32(const SNDSORQCTX *c, uint32_t at)
{
    return static_cast<int32_t>(SNDSORQI_get(c, at, 4));
}
// An input takes 12 bytes: its type, the value last applied at 4 and the wanted value at 8. Input
// 2 begins 24 bytes after the first.
uint32_t InputAt(uint32_t rec, int i)
{
    return rec + SNDSORQPL_INPUTS + 12 * static_cast<uint32_t>(i);
}
int NumInputs(const SNDSORQCTX *c, uint32_t rec)
{
    return static_cast<int>(SNDSORQI_get(c, rec + SNDSORQPL_NUMINPUTS, 1));
}
// The two output words, time left and time played in milliseconds, lie directly behind the last
// input, so their place depends on the input count.
uint32_t OutputsAt(const SNDSORQCTX *c, uint32_t rec)
{
    return InputAt(rec, NumInputs(c, rec));
}

// Marks the player idle: type and handle both read back as -1. The output words are cleared if the
// record says it has them.
void ResetPlayer(SNDSORQCTX *c, uint32_t rec)
{
    SNDSORQI_set(c, rec + SNDSORQPL_SAMPLETYPE, 0xFF, 1);
    SNDSORQI_set(c, rec + SNDSORQPL_HANDLE, 0xFFFFFFFFu, 4);
    if (SNDSORQI_get(c, rec + SNDSORQPL_UPDATEOUTPUTS, 1))
    {
        SNDSORQI_set(c, OutputsAt(c, rec), 0, 4);
        SNDSORQI_set(c, OutputsAt(c, rec) + 4, 0, 4);
    }
}

// The last recorded value of the first input of a type, or fallback.
int32_t LastInput(const SNDSORQCTX *c, uint32_t rec, int type, int32_t fallback)
{
    // Reads the applied value at 4, not the wanted one at 8.
    for (int i = 0; i < NumInputs(c, rec); ++i)
        if (static_cast<int>(SNDSORQI_get(c, InputAt(rec, i), 1)) == type)
            return Get32(c, InputAt(rec, i) + 4);
    return fallback;
}

int32_t PlayBank(SNDSORQCTX *c, uint32_t rec, const uint8_t *entry)
{
    SNDPLAYOPTS po;
    SNDplaysetdef(&po);
    // The sound is dry unless an input of type 5 sets a wet level.
    po.fxlevel0 = 0;
    for (int i = 0; i < NumInputs(c, rec); ++i)
    {
        uint32_t in = InputAt(rec, i);
        uint32_t type = SNDSORQI_get(c, in, 1);
        int32_t v = Get32(c, in + 8);
        if (type < 12)
            SNDSORQoptfn[type](&po, v);
        // Recording the value keeps UpdateBank from sending it again on the next tick.
        SNDSORQI_set(c, in + 4, static_cast<uint32_t>(v), 4);
    }
    int bank = c->bank ? c->bank->sfxbhandle : -1;
    if (bank < 0)
        return SNDERR_INVPARAM; // a bank without sample banks: nothing to play
    return SNDBANK_play(bank, static_cast<int>(Snd::BeRead32(entry + 4)), &po);
}
int32_t StopBank(SNDSORQCTX *c, uint32_t rec)
{
    SNDstop(Get32(c, rec + SNDSORQPL_HANDLE));
    return 0;
}
// Volume and pitch go to 0 but the sound is not stopped, so its handle stays in the record for
// UnpauseBank.
int32_t PauseBank(SNDSORQCTX *c, uint32_t rec)
{
    int h = Get32(c, rec + SNDSORQPL_HANDLE);
    SNDvol(h, 0);
    SNDpitchmult(h, 0);
    return 0;
}
int32_t UnpauseBank(SNDSORQCTX *c, uint32_t rec)
{
    int v = SNDVOICEI_get(Get32(c, rec + SNDSORQPL_HANDLE));
    if (v < 0)
        return 0;
    // Restores what was in force before the pause. Inputs changed meanwhile still differ from
    // their recorded values, so the UpdateBank call that follows in the same tick applies them. A
    // player without such inputs gets 4096 and full volume.
    BankPitchMult(v, LastInput(c, rec, 0, 4096));
    BankVol(v, LastInput(c, rec, 2, 32767));
    return 0;
}
// Returns 1 while the sound lives. When its handle no longer finds a voice, the player goes idle
// and 0 is returned.
int32_t UpdateBank(SNDSORQCTX *c, uint32_t rec)
{
    int v = SNDVOICEI_get(Get32(c, rec + SNDSORQPL_HANDLE));
    if (v < 0)
    {
        ResetPlayer(c, rec);
        return 0;
    }
    for (int i = 0; i < NumInputs(c, rec); ++i)
    {
        uint32_t in = InputAt(rec, i);
        uint32_t type = SNDSORQI_get(c, in, 1);
        int32_t value = Get32(c, in + 8);
        // Unchanged inputs are skipped, so the sound library is called for real changes only.
        if (value == Get32(c, in + 4))
            continue;
        if (type < 12)
            playerinterfacefn[type](v, value);
        SNDSORQI_set(c, in + 4, static_cast<uint32_t>(value), 4);
    }
    if (SNDSORQI_get(c, rec + SNDSORQPL_UPDATEOUTPUTS, 1))
    {
        const CHANPUB &m = sndgs.chan[v];
        int64_t cur = SNDPLATFORM_getcurframe(v);
        int rate = m.samplerate ? m.samplerate : 1;
        // Rounded to the nearest millisecond: 100 frames at 44100 Hz give (100000 + 22050) / 44100
        // = 2.
        int32_t curr = static_cast<int32_t>((cur * 1000 + rate / 2) / rate);
        // A sound with a sustain loop has no known end and reports 0. Otherwise 12000 frames left
        // at 48000 Hz give 250.
        int32_t left = m.sustainend <= 0 ? static_cast<int32_t>((int64_t(m.frames) - cur) * 1000 / rate) : 0;
        SNDSORQI_set(c, OutputsAt(c, rec), static_cast<uint32_t>(left), 4);
        SNDSORQI_set(c, OutputsAt(c, rec) + 4, static_cast<uint32_t>(curr), 4);
    }
    return 1;
}

// Indexed by sample type, as the stop table is; null entries are tested for before a call.
const PLAYERFN SNDSORQplayerpausefn[4] = {PauseBank, nullptr, nullptr, nullptr};
const PLAYERFN SNDSORQplayerunpausefn[4] = {UnpauseBank, nullptr, nullptr, nullptr};
const PLAYERFN SNDSORQplayerupdatefn[4] = {UpdateBank, nullptr, nullptr, nullptr};

// The sample-group entry the player's select names (clamped), or null.
const uint8_t *SampleEntry(const SNDSORQCTX *c, uint32_t rec)
{
    const uint8_t *g = SNDSORQI_static(c, rec + SNDSORQPL_SAMPLEGROUP, 4);
    if (g == nullptr)
        return nullptr;
    int32_t n = static_cast<int32_t>(Snd::BeRead32(g));
    if (n <= 0 || SNDSORQI_static(c, rec + SNDSORQPL_SAMPLEGROUP, 4 + 12u * static_cast<uint32_t>(n)) == nullptr)
        return nullptr;
    // With 3 entries a select of 7 becomes 2, whose entry lies at 4 + 12 * 2 = 28 bytes.
    int32_t i = Clamp(Get32(c, rec + SNDSORQPL_SAMPLESELECT), 0, n - 1);
    return g + 4 + 12 * i;
}

// Starts the selected entry if it is a bank sample (type 0). On failure the player goes idle, and
// since the caller still records the control value, no new attempt is made until that value
// changes.
void StartSample(SNDSORQCTX *c, uint32_t rec)
{
    const uint8_t *e = SampleEntry(c, rec);
    if (e == nullptr || e[0] != 0)
    {
        ResetPlayer(c, rec);
        return;
    }
    SNDSORQI_set(c, rec + SNDSORQPL_SAMPLETYPE, 0, 1);
    int32_t h = PlayBank(c, rec, e);
    if (h < 0)
        ResetPlayer(c, rec);
    else
        SNDSORQI_set(c, rec + SNDSORQPL_HANDLE, static_cast<uint32_t>(h), 4);
}
} // namespace

// Acts on changes of the play control: 0 stops, 1 starts or resumes, 2 pauses. The last two values
// are kept in the record, because resuming depends on what came before the pause.
int32_t SNDSORQI_updateplayer(SNDSORQCTX *c, uint32_t rec)
{
    int32_t v = Clamp(Get32(c, rec + SNDSORQPL_PLAYCONTROL), 0, 2);
    int32_t last = static_cast<int8_t>(SNDSORQI_get(c, rec + SNDSORQPL_PREVPLAYCONTROL, 1));
    int32_t second = static_cast<int8_t>(SNDSORQI_get(c, rec + SNDSORQPL_PREVPLAYCONTROL + 1, 1));
    // A function rather than a value, since starting or stopping changes the type within this
    // call.
    auto type = [&] { return static_cast<int8_t>(SNDSORQI_get(c, rec + SNDSORQPL_SAMPLETYPE, 1)); };
    if (v != last)
    {
        int t = type();
        bool have = t >= 0 && t < 4;
        if (v == 0 && have)
        {
            if (SNDSORQplayerstopfn[t])
                SNDSORQplayerstopfn[t](c, rec);
            ResetPlayer(c, rec);
        }
        else if (v == 1 && have)
        {
            if (SNDSORQplayerunpausefn[t])
                SNDSORQplayerunpausefn[t](c, rec);
        }
        else if (v == 1 && !(last == 2 && second == 1))
            StartSample(c, rec); // a sample that ended while paused is not started again
        else if (v == 2 && have && SNDSORQplayerpausefn[t])
            SNDSORQplayerpausefn[t](c, rec);
        // The history decides a return to 1 on an idle player: after 0, 2 the sample starts, after
        // 1, 2 it does not.
        SNDSORQI_set(c, rec + SNDSORQPL_PREVPLAYCONTROL + 1, static_cast<uint32_t>(last), 1);
        SNDSORQI_set(c, rec + SNDSORQPL_PREVPLAYCONTROL, static_cast<uint32_t>(v), 1);
    }
    // Read again after the actions above. The result is 0 for an idle player, 2 for a paused one
    // and otherwise what the update function returns.
    int t = type();
    if (t < 0 || t >= 4)
        return 0;
    if (v == 1)
        return SNDSORQplayerupdatefn[t] ? SNDSORQplayerupdatefn[t](c, rec) : 0;
    return v;
}

// ---- the class controller ----

int32_t SNDSORQI_updatecontrolclass(SNDSORQCTX *c, uint32_t rec)
{
    if (c->inst == nullptr)
        return 0;
    SNDSORQMODULE *m = c->inst->pModule;
    Plexo::Class **own = nullptr;
    // The record's offset is looked up in the module's controller list, which gives the instance's
    // pointer slot for it. A record not listed there does nothing.
    for (int i = 0; i < m->numClassControllers; ++i)
        if (ControllerAt(m, i) == rec)
            own = &c->inst->controllers[i];
    if (own == nullptr)
        return 0;
    bool clamp = SNDSORQI_get(c, rec + 12, 1) != 0;
    int n = static_cast<int>(SNDSORQI_get(c, rec + 13, 1));
    // Optional minimum and maximum pairs of 8 bytes come first, then the create word, the release
    // word and the parameters. With clamping and n = 2, inputs is rec + 32 and the parameters
    // begin at rec + 40.
    uint32_t inputs = rec + 16 + (clamp ? 8u * n : 0u);
    auto params = [&](Plexo::Parameter *out)
    {
        for (int i = 0; i < n; ++i)
        {
            int32_t v = Get32(c, inputs + 8 + 4 * i);
            if (clamp)
            {
                v = Clamp(v, Get32(c, rec + 16 + 8 * i), Get32(c, rec + 20 + 8 * i));
                // The clamped value is written back, so the instance data shows what was really
                // passed on.
                SNDSORQI_set(c, inputs + 8 + 4 * i, static_cast<uint32_t>(v), 4);
            }
            out[i].iVal = v;
        }
    };
    // n comes from a single byte, so it is at most 255 and the array holds every parameter.
    Plexo::Parameter p[256];
    // Release wins when both words are set. With create set, an existing instance is left as it
    // is, and a failed creation is tried again on the next tick.
    if (Get32(c, inputs + 4) != 0)
    {
        if (*own)
            (*own)->ReleaseFast();
        *own = nullptr;
    }
    else if (Get32(c, inputs) != 0)
    {
        if (*own == nullptr)
        {
            params(p);
            SNDSORQHANDLE *h = SNDSORQI_handle(c, rec);
            if (h == nullptr || Plexo::Class::CreateInstanceFast(&h->classHandle, p, own) != Plexo::RESULT_OK)
                *own = nullptr;
        }
    }
    else if (*own)
    {
        // With neither word set, the parameters are passed to the existing instance on every run.
        params(p);
        (*own)->SetMemberDataFast(p);
    }
    // The result is the reference count, or 0 without an instance; later calls of the program can
    // read it through a wire.
    int count = 0;
    if (*own)
        (*own)->GetRefCount(&count);
    return count;
}
