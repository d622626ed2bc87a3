/*
 * Expands the interface list into ids, handles and one table, then binds and calls the handles.
 * SetSpeechHandles walks the table in list order, and CallSpeechFunction rebinds a single handle
 * when its call fails.
 */
#include "speech/speech_interfaces.h"

#include "audio/plexo_handles.h"

namespace
{
// An interface without a check value of its own has the default one of its name.
int16_t InterfaceCrc(int16_t given, const char *name)
{
    return given != 0 ? given : Plexo::SoundInterfaceCrc(name);
}
} // namespace

namespace Plexo
{
#define SPEECH_DEFINE_INTERFACE(NAME, CRC)                                                                             \
    const InterfaceId NAME##Id = {#NAME, kSpeechSystemCrc, InterfaceCrc(CRC, #NAME)};                                  \
    FunctionHandle g##NAME##Handle;
SPEECH_INTERFACES(SPEECH_DEFINE_INTERFACE, SPEECH_DEFINE_INTERFACE)
#undef SPEECH_DEFINE_INTERFACE
} // namespace Plexo

namespace Speech
{
#define SPEECH_SCHEDULED_ENTRY(NAME, CRC) {&Plexo::NAME##Id, &Plexo::g##NAME##Handle, sizeof(Plexo::NAME##Struct)},
#define SPEECH_UNSCHEDULED_ENTRY(NAME, CRC) {&Plexo::NAME##Id, &Plexo::g##NAME##Handle, 0},
const SpeechInterface kSpeechInterfaces[kNumSpeechInterfaces] = {
    SPEECH_INTERFACES(SPEECH_SCHEDULED_ENTRY, SPEECH_UNSCHEDULED_ENTRY)};
#undef SPEECH_SCHEDULED_ENTRY
#undef SPEECH_UNSCHEDULED_ENTRY

int ResolveSpeechHandles(const SpeechInterface *table, int count)
{
    // A failed entry is left out of the count and the loop goes on, so a result below count means
    // that some handle did not bind.
    int resolved = 0;
    for (int i = 0; i < count; ++i)
        if (table[i].fh->Set(table[i].id) == Plexo::RESULT_OK)
            ++resolved;
    return resolved;
}

int SetSpeechHandles()
{
    return ResolveSpeechHandles(kSpeechInterfaces, kNumSpeechInterfaces);
}

int CallSpeechFunction(Plexo::FunctionHandle &fh, const Plexo::InterfaceId &id, void *args)
{
    int r = Plexo::Function::Call(&fh, args);
    if (r < 0)
    {
        // The result of Set is not looked at; the second call shows whether it helped, and there
        // is no third try.
        fh.Set(&id);
        r = Plexo::Function::Call(&fh, args);
    }
    return r;
}
} // namespace Speech
