// The bank choice of every car sound object and of the common sounds: which banks and data files
// each queues with the bank loader when its state attaches, read from the car's descriptions and
// the audio-system attributes, in which folder, as which data and into which bank slot.
#include "attrib/attrib_classes.h"
#include "attrib/collection.h"
#include "audio/car_sound_state.h"
#include "audio/car_state.h"
#include "audio/jvx_sound.h"
#include "audio/sorq_manager.h"
#include "sfx/carsfx_engine.h"
#include "sfx/carsfx_mandolo.h"
#include "sfx/sfx_common.h"
#include "sfx/sfx_objects.h"

#include <algorithm>

namespace
{
constexpr uint32_t kSORQ_NOSBanks = Attrib::Gen::Hash32("SORQ_NOSBanks");
constexpr uint32_t kSORQ_SkidBanks = Attrib::Gen::Hash32("SORQ_SkidBanks");
// The audio system's one array of front-end bank names, the one the in-game load reads too (the
// name's case is part of its key).
constexpr uint32_t kSORQ_FEBanks = Attrib::Gen::Hash32("Sorq_FEBanks");

// The audio-system collection; an unbound one (every attribute empty) before sound starts.
const Attrib::Instance &AudioSystem()
{
    static const Attrib::Instance kNone;
    return g_pJVXSound != nullptr && g_pJVXSound->mAttributes != nullptr ? *g_pJVXSound->mAttributes : kNone;
}

// The first string-key value the collection holds itself: the bank of a turbo description.
Attrib::StringKey FirstStringKey(const Attrib::Instance &instance)
{
    const Attrib::Collection *collection = instance.GetConstCollection();
    if (collection == nullptr)
        return {};
    const uint32_t stringKeyType = Attrib::StringToTypeID("Attrib::StringKey");
    bool inLayout = false;
    for (uint32_t key = collection->FirstKey(inLayout); key != 0; key = collection->NextKey(key, inLayout))
    {
        const Attrib::Attribute attribute = instance.Get(key);
        if (attribute.GetType() == stringKeyType)
            return attribute.Get<Attrib::StringKey>();
    }
    return {};
}

bool QueueBankDir(SndBase &object, const Attrib::StringKey &name, eSNDDATAPATH path)
{
    return CarSfx::QueueAsset(object, name, path, SDT_SORQ_ASYNCSPUMEM, eBANK_SLOT_NONE);
}
} // namespace

void CARSFX_Nitrous::SetupLoadData()
{
    const unsigned int element = m_UGL == SORQ_LEVEL2 || m_UGL == SORQ_LEVEL3 ? 1 : 0;
    CarSfx::FinishLoadData(
        *this, QueueBankDir(*this, CarSfx::StringKeyAttrib(AudioSystem(), kSORQ_NOSBanks, element), SNDPATH_NOS));
}

void CARSFX_Shift::SetupLoadData()
{
    bool queued = false;
    if (JVXCar::g_ShiftInfo != nullptr)
        queued = QueueBankDir(*this, Attrib::Gen::shiftpattern(JVXCar::g_ShiftInfo).BankName(), SNDPATH_SHIFT);
    else if (m_pJVXCar != nullptr)
        queued = QueueBankDir(*this, m_pJVXCar->mShiftInfo.BankName(), SNDPATH_SHIFT);
    const Attrib::Instance &engine = CarSfx::EngineOf(*this);
    const unsigned int banks = CarSfx::AttribLength(engine, EngineAudioKeys::kEngineBanks);
    for (unsigned int i = 0; i < banks; ++i)
        queued |=
            QueueBankDir(*this, CarSfx::StringKeyAttrib(engine, EngineAudioKeys::kEngineBanks, i), SNDPATH_ENGINE);
    CarSfx::FinishLoadData(*this, queued);
}

void CARSFX_SparkChatter::SetupLoadData()
{
    const Attrib::StringKey &bank = CarSfx::StringKeyAttrib(CarSfx::EngineOf(*this), EngineAudioKeys::kEngineBanks, 0);
    CarSfx::FinishLoadData(*this, QueueBankDir(*this, bank, SNDPATH_ENGINE));
}

void CARSFX_Turbo::SetupLoadData()
{
    Attrib::StringKey bank;
    if (JVXCar::g_TurboInfo != nullptr)
        bank = FirstStringKey(Attrib::Gen::turbosfx(JVXCar::g_TurboInfo));
    else if (m_pJVXCar != nullptr)
        bank = FirstStringKey(m_pJVXCar->mTurboInfo);
    CarSfx::FinishLoadData(*this, QueueBankDir(*this, bank, SNDPATH_TURBO));
}

void CARSFX_Skids::SetupLoadData()
{
    const unsigned int element = static_cast<unsigned int>(std::clamp<int>(m_UGL, 0, 1));
    CarSfx::FinishLoadData(
        *this, QueueBankDir(*this, CarSfx::StringKeyAttrib(AudioSystem(), kSORQ_SkidBanks, element), SNDPATH_SKIDS));
}

void CARSFX_SORQEngine::SetupLoadData()
{
    const Attrib::Instance &engine = CarSfx::EngineOf(*this);
    bool queued = false;
    if (!CarSfx::StringKeyAttrib(engine, EngineAudioKeys::kBankName_auxRAM).IsEmpty())
    {
        // The AI racers' and cops' engines share the slots kept for them.
        const JVX_CarState *car = GetPhysCar();
        const bool slotted =
            car != nullptr && (car->mContext == Sound::CONTEXT_AIRACER || car->mContext == Sound::CONTEXT_COP);
        queued = CarSfx::QueueAsset(*this, CarSfx::StringKeyAttrib(engine, EngineAudioKeys::kBankName_mainRAM),
                                    SNDPATH_ENGINE, SDT_SORQ_ASYNCSPUMEM,
                                    slotted ? eBANK_SLOT_AI_SORQ_ENGINE : eBANK_SLOT_NONE);
        SPU_or_EE = 1;
    }
    CarSfx::FinishLoadData(*this, queued);
}

void CARSFX_MandoloEngine::QueueBanks(int recordings)
{
    const Attrib::Instance &engine = CarSfx::EngineOf(*this);
    SPU_or_EE = 1;
    bool queued = CarSfx::QueueAsset(*this, CarSfx::StringKeyAttrib(engine, EngineAudioKeys::kBankName_mainRAM),
                                     SNDPATH_ENGINE, SDT_SORQ_AUDIOMEM, eBANK_SLOT_NONE);
    for (int i = 0; i < recordings; ++i)
    {
        const uint32_t key = RecordingKey(i);
        queued |= CarSfx::QueueAsset(*this, CarSfx::StringKeyAttrib(engine, key), SNDPATH_ENGINE, SDT_GENERIC_DATA,
                                     eBANK_SLOT_NONE);
    }
    CarSfx::FinishLoadData(*this, queued);
}

void CARSFX_SingleMandoloEng::SetupLoadData()
{
    QueueBanks(1);
}

void CARSFX_DualMandoloEng::SetupLoadData()
{
    QueueBanks(2);
}

void SFX_Common::SetupLoadData()
{
    bool queued = QueueBankDir(*this, CarSfx::StringKeyAttrib(AudioSystem(), kSORQ_FEBanks, 1), SNDPATH_GLOBAL);
    if (g_pJVXSound != nullptr && g_pJVXSound->m_eSndGameMode == SND_FRONTEND)
        queued |= QueueBankDir(*this, CarSfx::StringKeyAttrib(AudioSystem(), kSORQ_FEBanks, 0), SNDPATH_FE);
    CarSfx::FinishLoadData(*this, queued);
}
