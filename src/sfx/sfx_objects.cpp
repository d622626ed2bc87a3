/*
 * Defines the type record that files CARSFX_Rain under the player car kind and supplies its
 * creation function.
 */
#include "sfx/sfx_objects.h"

SndBase::TypeInfo CARSFX_Rain::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, eCARSFX_RAIN), "CARSFX_Rain",
                                             &SFX_Base::s_TypeInfo, &SndCreate<CARSFX_Rain>};
