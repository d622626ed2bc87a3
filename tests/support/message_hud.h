#pragma once
// MessageHud: a HUD whose only element is the generic message, keeping the texts it is asked to
// show (each request is checked to be the plain, lasting, priority-1 message that game code asks
// for). HudPlayer: a neutral local player that answers that HUD.
#include "hud/hud_elements.h"
#include "hud/ihud.h"
#include "support/player_fake.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testsupport
{
class MessageHud : public IHud, public UTL::COM::Object, public IGenericMessage
{
  public:
    MessageHud() : UTL::COM::Object(1), IGenericMessage(this) {}
    void JoyEnable() override {}
    UTL::COM::Object *GetCOMObject() const override { return const_cast<MessageHud *>(this); }
    void RequestGenericMessageZoomOut(unsigned int) override {}
    bool IsGenericMessageShowing() const override { return false; }
    GenericMessage_Priority GetCurrentGenericMessagePriority() const override { return GenericMessage_Priority_None; }
    bool RequestGenericMessage(const char *text, bool oneFrame, unsigned int script, unsigned int icon,
                               unsigned int iconScript, GenericMessage_Priority priority) override
    {
        EXPECT_FALSE(oneFrame);
        EXPECT_EQ(script, 0x8AB83EDBu);
        EXPECT_EQ(icon, 0u);
        EXPECT_EQ(iconScript, 0u);
        EXPECT_EQ(priority, GenericMessage_Priority_1);
        texts.push_back(text);
        return true;
    }
    std::vector<std::string> texts;
};

class HudPlayer : public UTL::COM::Object, public NeutralPlayer
{
  public:
    explicit HudPlayer(IHud *hud, ISimable *car = nullptr) : UTL::COM::Object(1), NeutralPlayer(this, car), mHud(hud) {}
    IHud *GetHud() const override { return mHud; }

  private:
    IHud *mHud;
};
} // namespace testsupport
