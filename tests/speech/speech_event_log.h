#pragma once
// Every speech request the voices make, as (world time, interface, speaker, payload), in the order
// they reach the speech manager, judged or not (payloads whole, empty structs as their one byte). Installed for the
// log's lifetime; one log at a time.
#include "main/timer.h"
#include "sound/plexo.h"
#include "speech/jvx_character.h"
#include "speech/speech_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace speechtest
{
struct SpeechLogEntry
{
    unsigned time = 0;     // WorldTimer ticks when asked
    std::string interface; // the interface's name
    int speaker = 0;       // the actor's speaker id; 0 without an actor
    JVXCharacter *actor = nullptr;
    std::vector<uint8_t> payload;

    // The payload as its struct; fails the test when the sizes differ.
    template <typename T>
    T As() const
    {
        T out{};
        EXPECT_EQ(payload.size(), sizeof(T)) << interface;
        if (payload.size() == sizeof(T))
            std::memcpy(&out, payload.data(), sizeof(T));
        return out;
    }
};

class SpeechEventLog
{
  public:
    SpeechEventLog()
    {
        EXPECT_EQ(sCurrent, nullptr) << "one speech log at a time";
        sCurrent = this;
        Speech::Manager::mScheduleTap = &Tap;
    }
    ~SpeechEventLog()
    {
        Speech::Manager::mScheduleTap = nullptr;
        sCurrent = nullptr;
    }
    SpeechEventLog(const SpeechEventLog &) = delete;
    SpeechEventLog &operator=(const SpeechEventLog &) = delete;

    const std::vector<SpeechLogEntry> &Entries() const { return mEntries; }
    void Clear() { mEntries.clear(); }
    bool Empty() const { return mEntries.empty(); }
    size_t Size() const { return mEntries.size(); }
    const SpeechLogEntry &operator[](size_t i) const { return mEntries.at(i); }
    const SpeechLogEntry &Last() const { return mEntries.back(); }

    // The interface names in order, for a compact comparison.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const SpeechLogEntry &e : mEntries)
            names.push_back(e.interface);
        return names;
    }
    // How many requests named interface.
    int Count(const std::string &interface) const
    {
        int n = 0;
        for (const SpeechLogEntry &e : mEntries)
            n += e.interface == interface;
        return n;
    }
    // The last request of interface, or null.
    const SpeechLogEntry *Find(const std::string &interface) const
    {
        for (auto it = mEntries.rbegin(); it != mEntries.rend(); ++it)
            if (it->interface == interface)
                return &*it;
        return nullptr;
    }

  private:
    static void Tap(unsigned size, const void *data, const Plexo::InterfaceId &iid, JVXCharacter *actor)
    {
        if (sCurrent == nullptr)
            return;
        SpeechLogEntry e;
        e.time = WorldTimer.GetPackedTime();
        e.interface = iid.pString != nullptr ? iid.pString : "";
        e.actor = actor;
        e.speaker = actor != nullptr ? actor->GetSpeakerID() : 0;
        if (data != nullptr && size > 0)
        {
            const auto *bytes = static_cast<const uint8_t *>(data);
            e.payload.assign(bytes, bytes + size);
        }
        sCurrent->mEntries.push_back(std::move(e));
    }

    static inline SpeechEventLog *sCurrent = nullptr;
    std::vector<SpeechLogEntry> mEntries;
};
} // namespace speechtest
