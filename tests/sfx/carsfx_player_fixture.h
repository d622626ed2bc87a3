#pragma once
// A player-car sound state for the gearbox, turbo and nitrous objects: a tuner car on a car state
// whose descriptions come from a vault (engines "v8": CarID 120, Vol_ShiftSweets 30000, and
// "loud" with sweeteners above full; shift pattern "manual": Up_Vol_Shift 32767, Down_Vol_Shift
// 16384; turbos "street", "bare" without a charge time, and the class's "default"), the banks'
// classes of these objects published (watched by the probe on request), and a 16-word mixer input
// and output block for the object under test.
#include "attrib/attrib_classes.h"
#include "audio/car_sound_state.h"
#include "audio/car_state.h"
#include "audio/mix_shape.h"
#include "audio/plexo_handles.h"
#include "audio/sound_control.h"
#include "carsfx_fixture.h"
#include "support/vault_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace carsfxtest
{
class PlayerCarSfxTest : public CarSfxTest
{
  protected:
    void SetUp() override
    {
        CarSfxTest::SetUp();
        KRZMixShape::InitTables();
        ResetOwnHandles();
        JVXCar::g_ShiftInfo = JVXCar::g_TurboInfo = nullptr;
        testsupport::VaultSchema schema;
        schema.AddCommonTypes();
        DescribeEngineAudio(schema);
        schema.Class("engineaudio").Field("Vol_ShiftSweets", "int");
        schema.Class("shiftpattern")
            .LayoutSize(Attrib::Gen::shiftpattern::GetLayoutSize())
            .Field("Up_Vol_Shift", "float")
            .Field("Down_Vol_Shift", "float");
        schema.Class("turbosfx")
            .Field("Vol_Spool", "int")
            .Field("ChargeTime", "float")
            .Field("Vol_Blowoff1", "int")
            .Field("Vol_Blowoff2", "int")
            .Field("Leak_Rate", "float");
        testsupport::VaultDesc db("db");
        db.ExportDatabase();
        for (const char *cls : {"engineaudio", "shiftpattern", "turbosfx"})
            db.ExportClass(cls);
        db.Collection("engineaudio", "v8").Set("CarID", 120).Set("Vol_ShiftSweets", 30000);
        db.Collection("engineaudio", "loud").Set("CarID", 7).Set("Vol_ShiftSweets", 40000);
        db.Collection("shiftpattern", "manual").Set("Up_Vol_Shift", 32767.0f).Set("Down_Vol_Shift", 16384.0f);
        db.Collection("turbosfx", "street")
            .Set("Vol_Spool", 32767)
            .Set("ChargeTime", 10.0f)
            .Set("Vol_Blowoff1", 20000)
            .Set("Vol_Blowoff2", 32767)
            .Set("Leak_Rate", 0.5f);
        db.Collection("turbosfx", "bare").Set("Vol_Spool", 32767).Set("Vol_Blowoff1", 20000);
        db.Collection("turbosfx", "default").Set("Vol_Spool", 32767).Set("ChargeTime", 10.0f);
        mLoader = std::make_unique<testsupport::PackLoader>(testsupport::BuildVaultPack(schema, {db}));
        ASSERT_NE(mLoader->Load("db"), nullptr);

        mState.reset(new ("test: state") JVXTunerCar);
        mState->m_eStateType = eMM_PLAYERCAR;
        mCar.emplace(Sound::CONTEXT_PLAYER);
        mCar->mMaxRPM = 8000.0f;
        mState->m_pCar = &*mCar;
        mState->mEngineInfo = Attrib::Gen::engineaudio(Find("engineaudio", "v8"));
        mState->mShiftInfo = Attrib::Gen::shiftpattern(Find("shiftpattern", "manual"));
        UseTurbo("street");

        Publish(mOwnMain, "MAIN", {"FX_SHIFTING_01", "FX_NITROUS", "FX_PURGE"});
        Publish(mOwnEngine, "ENGINE", {"CAR_SWTN", "CAR_WHINE"});
        Publish(mOwnTurbo, "TURBO", {"FX_TURBO_01"});
        g_ActiveCtlStates = 0;
        mProbe.ClearCalls();
    }
    void TearDown() override
    {
        g_ActiveCtlStates = 0;
        mState->m_pCar = nullptr;
        mState.reset();
        mLoader.reset();
        Withdraw(mOwnMain);
        Withdraw(mOwnEngine);
        Withdraw(mOwnTurbo);
        ResetOwnHandles();
        JVXCar::g_ShiftInfo = JVXCar::g_TurboInfo = nullptr;
        CarSfxTest::TearDown();
    }

    static Attrib::Collection *Find(const char *cls, const char *name)
    {
        return Attrib::FindCollection(Attrib::StringToKey(cls), Attrib::StringToKey(name));
    }
    void UseTurbo(const char *name) { mState->mTurboInfo = Attrib::Gen::turbosfx(Find("turbosfx", name)); }

    // Makes the object on the state, hands it its controllers and blocks, and attaches it as the
    // state does (no bank to wait for: it starts at once).
    template <typename T>
    std::unique_ptr<T> Make(std::initializer_list<SFXCTL *> controllers)
    {
        std::unique_ptr<T> object(new ("test: object") T);
        object->SetObjectID(SndID::Make(eMM_PLAYERCAR, 0, SndID::Index(T::s_TypeInfo.ObjectID)));
        object->SetupSFX(mState.get());
        for (SFXCTL *c : controllers)
            object->AttachController(c);
        object->SetInputsPtr(mIn);
        object->SetOutputsPtr(mOut);
        object->SetupLoadData();
        return object;
    }

    // Has the probe log the instances of these objects' classes. Its clients hold references of
    // their own, as the library does while a sound plays: a watched sound never ends by itself.
    void WatchAll()
    {
        const struct
        {
            const Plexo::InterfaceId &id;
            int words;
        } watched[] = {{Plexo::FX_SHIFTING_01Id, 6}, {Plexo::CAR_SWTNId, 7},   {Plexo::CAR_WHINEId, 9},
                       {Plexo::FX_TURBO_01Id, 6},    {Plexo::FX_NITROUSId, 9}, {Plexo::FX_PURGEId, 8}};
        for (const auto &w : watched)
            ASSERT_TRUE(mProbe.WatchClass(w.id, w.words));
    }

    // The words of the last member data the library was sent for class name; empty when none.
    std::vector<int> LastSent(const std::string &name) const
    {
        const std::string head = "member data " + name + " #";
        std::vector<int> words;
        for (const std::string &text : mProbe.CallTexts())
        {
            if (text.rfind(head, 0) != 0)
                continue;
            words.clear();
            std::istringstream in(text.substr(text.find(':') + 1));
            for (int w; in >> w;)
                words.push_back(w);
        }
        return words;
    }
    // How many instances of class name the library was asked to create.
    int Created(const std::string &name) const
    {
        int n = 0;
        for (const std::string &text : mProbe.CallTexts())
            n += text.rfind("create " + name + " #", 0) == 0 ? 1 : 0;
        return n;
    }
    static void Pause(bool on) { g_ActiveCtlStates = on ? 1u << SNDSTATE_PAUSE : 0u; }

    std::unique_ptr<testsupport::PackLoader> mLoader;
    std::unique_ptr<JVXTunerCar> mState;
    std::optional<JVX_CarState> mCar;
    std::vector<uint8_t> mOwnMain;
    std::vector<uint8_t> mOwnEngine;
    std::vector<uint8_t> mOwnTurbo;
    int mIn[SndBase::kBlockWords] = {};
    int mOut[SndBase::kBlockWords] = {};

  private:
    static void ResetOwnHandles()
    {
        for (Plexo::ClassHandle *h : {&Plexo::gFX_SHIFTING_01Handle, &Plexo::gCAR_SWTNHandle, &Plexo::gCAR_WHINEHandle,
                                      &Plexo::gFX_TURBO_01Handle, &Plexo::gFX_NITROUSHandle, &Plexo::gFX_PURGEHandle})
            *h = Plexo::ClassHandle{};
    }
};
} // namespace carsfxtest
