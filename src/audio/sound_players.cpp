#include "audio/sound_players.h"

SndBase::TypeInfo SFXObj_NISStream::s_TypeInfo = {SndID::Type(eMM_MAIN, SFXOBJ_NISPROJ_STRMS), "SFXObj_NISStream",
                                                  &SndBase::s_TypeInfo, &SndCreate<SFXObj_NISStream>};
SndBase::TypeInfo SFXObj_Wayloom::s_TypeInfo = {SndID::Type(eMM_MUSIC, SFXOBJ_WAYLOOM, 1), "SFXObj_Wayloom",
                                                &SndBase::s_TypeInfo, &SndCreate<SFXObj_Wayloom>};
SndBase::TypeInfo SFXObj_WLMelvix::s_TypeInfo = {SndID::Type(eMM_MUSIC, SFXOBJ_WLMELVIX, 1), "SFXObj_WLMelvix",
                                                 &SFXObj_Wayloom::s_TypeInfo, &SndCreate<SFXObj_WLMelvix>};
SndBase::TypeInfo SFXObj_Reverb::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, eSFXOBJ_REVERB), "SFXObj_Reverb",
                                               &SndBase::s_TypeInfo, &SndCreate<SFXObj_Reverb>};
