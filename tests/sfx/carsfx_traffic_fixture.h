#pragma once
// The street's sound objects over the real sound library: a vault of traffic vehicles ("sedan":
// TrafficEngType 20, HornType 51; "van": 3 and 7), a traffic car state on a sedan's car state,
// player 1's tuner car on its own car state (the sound cameras' player 1), the banks' FX_TRAFFIC,
// ENV_STATIC, SIREN, FX_Helicopter and FX_TRUCK_FX published, and a 16-word mixer input and
// output block for the object under test. A test watches the classes it reads in the probe's log.
#include "attrib/attrib_classes.h"
#include "audio/car_sound_state.h"
#include "audio/car_state.h"
#include "audio/mix_shape.h"
#include "audio/plexo_handles.h"
#include "audio/snd_camera.h"
#include "carsfx_fixture.h"
#include "carsfx_probe_log.h"
#include "support/plexo_writer.h"
#include "support/vault_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace carsfxtest
{
class StreetSfxTest : public CarSfxTest
{
  protected:
    void SetUp() override
    {
        CarSfxTest::SetUp();
        KRZMixShape::InitTables();
        ResetStreetHandles();
        testsupport::VaultSchema schema;
        schema.AddCommonTypes();
        schema.Class("pvehicle")
            .Laid("HornType", "unsigned char", 76)
            .Laid("TrafficEngType", "unsigned char", 77)
            .LayoutSize(Attrib::Gen::pvehicle::GetLayoutSize());
        testsupport::VaultDesc db("db");
        db.ExportDatabase().ExportClass("pvehicle");
        using testsupport::AttribValue;
        db.Collection("pvehicle", "sedan")
            .Set("TrafficEngType", AttribValue::Of<unsigned char>(20))
            .Set("HornType", AttribValue::Of<unsigned char>(51));
        db.Collection("pvehicle", "van")
            .Set("TrafficEngType", AttribValue::Of<unsigned char>(3))
            .Set("HornType", AttribValue::Of<unsigned char>(7));
        mLoader = std::make_unique<testsupport::PackLoader>(testsupport::BuildVaultPack(schema, {db}));
        ASSERT_NE(mLoader->Load("db"), nullptr);

        Publish(mOwnMain, "MAIN", {"FX_TRAFFIC", "FX_TRUCK_FX", "FX_Helicopter"});
        Publish(mOwnEnviro, "ENVIRO", {"ENV_STATIC"});
        // SIREN carries the banks' fixed check values.
        testsupport::PlexoBlockWriter siren;
        siren.systemCrc = static_cast<uint16_t>(Plexo::SIRENId.systemCrc);
        siren.classes.push_back({"SIREN", static_cast<uint16_t>(Plexo::SIRENId.interfaceCrc)});
        mOwnSiren = siren.Write();
        ASSERT_EQ(Plexo::System::Subscribe(mOwnSiren.data(), static_cast<unsigned>(mOwnSiren.size())),
                  Plexo::RESULT_OK);

        mTraffic.reset(new ("test: traffic") JVXTrafficCar);
        mTraffic->m_eStateType = eMM_TRAFFIC;
        mCar.emplace(Vehicle("sedan"), Sound::CONTEXT_TRAFFIC, 0x200u, nullptr);
        mTraffic->m_pCar = &*mCar;
        mTraffic->bIsAttached = true;

        mPlayer.reset(new ("test: player") JVXTunerCar);
        mPlayer->m_eStateType = eMM_PLAYERCAR;
        mPlayerCar.emplace(Sound::CONTEXT_PLAYER, 0x100u);
        mPlayer->m_pCar = &*mPlayerCar;
        SndCamera::m_PLayerCars[0] = mPlayer.get();
        mProbe.ClearCalls();
    }
    void TearDown() override
    {
        SndCamera::m_PLayerCars[0] = nullptr;
        mTraffic->m_pCar = nullptr;
        mPlayer->m_pCar = nullptr;
        mTraffic.reset();
        mPlayer.reset();
        mCar.reset();
        mPlayerCar.reset();
        Withdraw(mOwnMain);
        Withdraw(mOwnEnviro);
        Withdraw(mOwnSiren);
        ResetStreetHandles();
        mLoader.reset();
        CarSfxTest::TearDown();
    }

    static const Attrib::Collection *Vehicle(const char *name)
    {
        return Attrib::FindCollection(Attrib::Gen::pvehicle::ClassKey(), Attrib::StringToKey(name));
    }

    // Makes the object on state, hands it the controllers it asks for from the ones given (by
    // type number) and the blocks, and starts it as an attach does.
    template <typename T>
    std::unique_ptr<T> Make(CSTATE_Base *state, std::initializer_list<SFXCTL *> controllers = {})
    {
        std::unique_ptr<T> object(new ("test: object") T);
        object->SetObjectID(T::s_TypeInfo.ObjectID & 0xFFFFFF);
        object->SetupSFX(state);
        for (int i = 0; object->GetController(i) >= 0; ++i)
            for (SFXCTL *c : controllers)
                if (SFXCTL::TypeNumber(c) == object->GetController(i))
                    object->AttachController(c);
        object->SetInputsPtr(mIn);
        object->SetOutputsPtr(mOut);
        object->SetupLoadData();
        return object;
    }

    std::vector<int> Last(const char *name) const { return LastMemberData(mProbe, name); }
    int Created(const char *name) const { return CountCalls(mProbe, std::string("create ") + name + " #"); }
    int Released(const char *name) const { return CountCalls(mProbe, std::string("release ") + name + " #"); }
    int Sent(const char *name) const { return CountCalls(mProbe, std::string("member data ") + name + " #"); }

    std::unique_ptr<testsupport::PackLoader> mLoader;
    std::vector<uint8_t> mOwnMain;
    std::vector<uint8_t> mOwnEnviro;
    std::vector<uint8_t> mOwnSiren;
    std::unique_ptr<JVXTrafficCar> mTraffic;
    std::optional<JVX_CarState> mCar;
    std::unique_ptr<JVXTunerCar> mPlayer;
    std::optional<JVX_CarState> mPlayerCar;
    int mIn[SndBase::kBlockWords] = {};
    int mOut[SndBase::kBlockWords] = {};

  private:
    static void ResetStreetHandles()
    {
        for (Plexo::ClassHandle *h : {&Plexo::gFX_TRAFFICHandle, &Plexo::gENV_STATICHandle, &Plexo::gSIRENHandle,
                                      &Plexo::gFX_HelicopterHandle, &Plexo::gFX_TRUCK_FXHandle})
            *h = Plexo::ClassHandle{};
    }
};
} // namespace carsfxtest
