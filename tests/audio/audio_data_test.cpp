/*
 * Checks two kinds of data the game audio loads. The first test builds a vault pack in memory,
 * loads it through a PackLoader and reads the fields back through Attrib::Instance, following a
 * reference from the main collection to one of its locales. The second writes an event-system
 * file, subscribes it to Plexo once the sound wrapper is initialised, and looks up a class and a
 * function by the ids written into the file.
 */
#include "attrib/attrib_key.h"
#include "attrib/collection.h"
#include "attrib/database.h"
#include "attrib/instance.h"
#include "attrib/refspec.h"
#include "audio/snd8_wrapper.h"
#include "audio_fixture.h"
#include "base/slot_pool.h"
#include "support/audio_data_writer.h"

#include <gtest/gtest.h>

namespace
{
uint32_t Key(const char *name)
{
    return Attrib::StringToKey(name);
}

// A null string becomes an empty one, since building a std::string from a null pointer is
// undefined and a missing text must still be comparable.
std::string KeyText(const Attrib::Attribute &a, unsigned index = 0)
{
    const char *s = a.Get<Attrib::StringKey>(index).GetString();
    return s ? s : "";
}

// The audio-system collection with two locales, as the boot load finds it.
TEST(AudioData, AudioSystemCollectionReadsBackWithItsLocalesArraysAndPaths)
{
    testsupport::VaultSchema schema;
    testsupport::AddAudioSystemClass(schema);
    testsupport::VaultDesc db("db");
    db.ExportDatabase().ExportClass("audiosystem");
    testsupport::AudioSystemDesc english, french, sys;
    english.name = "kestrune_en";
    english.plxPath = "sound\\Speech\\cop_en.plx";
    english.evtPath = "sound\\Speech\\cop_en.evt";
    french.name = "kestrune_fr";
    french.parent = "kestrune_en";
    french.bigPath = "sound\\Speech\\cop_fr.big";
    sys.locales = {"kestrune_en", "kestrune_fr"};
    sys.evtSys = {"main.ebb", "fe.ebb", "engine.ebb", "turbo.ebb", "enviro.ebb", "stitch.ebb", "sirens.ebb"};
    sys.feBanks = {"FE_MB.abk", "GLOBAL_MB.abk"};
    sys.miscBanks = {"M0", "M1", "M2", "M3", "M4", "M5", "M6", "M7"};
    testsupport::AddAudioSystemCollection(db, english);
    testsupport::AddAudioSystemCollection(db, french);
    testsupport::AddAudioSystemCollection(db, sys);
    std::vector<uint8_t> pack = testsupport::BuildVaultPack(schema, {db});
    testsupport::PackLoader loader(pack);
    ASSERT_NE(loader.Load("db"), nullptr);

    // The descriptor sys is given no name above, so its collection is found under the name it gets
    // by default.
    Attrib::Collection *kestrune = Attrib::FindCollection(Key("audiosystem"), Key("kestrune"));
    ASSERT_NE(kestrune, nullptr);
    Attrib::Instance in(kestrune, 0, nullptr);
    Attrib::Attribute evt = in.Get(Key("EvtSys"));
    ASSERT_EQ(evt.GetLength(), 7u);
    // The last entry of each array is read, index 6 of 7, 1 of 2 and 7 of 8, so a dropped or
    // shifted element shows.
    EXPECT_EQ(KeyText(evt, 6), "sirens.ebb");
    EXPECT_EQ(KeyText(in.Get(Key("Sorq_FEBanks")), 1), "GLOBAL_MB.abk");
    EXPECT_EQ(KeyText(in.Get(Key("Sorq_MiscBanks")), 7), "M7");
    EXPECT_EQ(in.Get(Key("Sorq_WNBanks")).GetLength(), 0u);

    Attrib::Attribute locales = in.Get(Key("Locales"));
    ASSERT_EQ(locales.GetLength(), 2u);
    const Attrib::Collection *fr = locales.Get<Attrib::RefSpec>(1).GetCollection();
    ASSERT_NE(fr, nullptr);
    Attrib::Instance local(fr, 0, nullptr);
    EXPECT_EQ(KeyText(local.Get(Key("BIGPath"))), "sound\\Speech\\cop_fr.big");
    // The paths a locale leaves out come from its parent's layout.
    EXPECT_EQ(KeyText(local.Get(Key("PLXPath"))), "sound\\Speech\\cop_en.plx");
    EXPECT_EQ(KeyText(local.Get(Key("EVTPath"))), "sound\\Speech\\cop_en.evt");
    // Neither locale sets this path, so inheritance has nothing to supply and the text is empty.
    EXPECT_EQ(KeyText(local.Get(Key("IDXPath"))), "");
}

// An event-system file publishes its classes once the registry runs on the audio's slots.
class AudioEventSystem : public audiotest::AudioTest
{
};

TEST_F(AudioEventSystem, EventSystemFilePublishesItsClasses)
{
    auto *wrapper = new ("JVXSND8Wrapper") JVXSND8Wrapper;
    ASSERT_TRUE(wrapper->Initialize());
    std::vector<uint8_t> file =
        testsupport::WriteEventSystemFile(0x155, {{"FX_WIND", 0x21}, {"FX_SKID", 0x22}}, {{"Sputter_Message", 0x23}});
    ASSERT_EQ(Plexo::System::Subscribe(file.data(), static_cast<unsigned>(file.size())), Plexo::RESULT_OK);
    // The ids repeat what was written: the file's 0x155 and the entry's own number, 0x22 for the
    // class and 0x23 for the function.
    Plexo::InterfaceId skid = {"FX_SKID", 0x155, 0x22}, sputter = {"Sputter_Message", 0x155, 0x23};
    Plexo::ClassHandle handle;
    Plexo::FunctionHandle function;
    EXPECT_EQ(handle.Set(&skid), Plexo::RESULT_OK);
    EXPECT_EQ(function.Set(&sputter), Plexo::RESULT_OK);
    Plexo::Parameter data[1] = {{3}};
    Plexo::Class *instance = nullptr;
    ASSERT_EQ(Plexo::Class::CreateInstance(&handle, data, &instance), Plexo::RESULT_OK);
    EXPECT_TRUE(SlotPool::IsInPool(pPlexoSlotPools, instance));
    instance->Release();
    // The instance is released before its file is unsubscribed, and the file is named by the same
    // data pointer that was subscribed, so the vector must live until here.
    EXPECT_EQ(Plexo::System::Unsubscribe(file.data()), Plexo::RESULT_OK);
    mProbe.ShutDown();
    delete wrapper;
}
} // namespace
