-- The career's free roam on the disc. The player's car in an engage trigger whose race is open in
-- the career and not yet won is offered that race while events may be engaged (the HUD's prompt);
-- leaving the trigger takes the offer back; the engage-event dialog's accept starts the race.
-- Driving into the car lot's or the custom shop's gate leaves for it through the gate's zone
-- action, so that free roam resumes at the gate's respawn marker in the street.

-- The text message that greets a new career as the opening brings it into the first rival's bin;
-- it waits in the queue through the introduction and rings in the first free roam.
local kFirstMessage = 20

-- The free roam a career's first car drives off into, the opening done, meets the first rival:
-- the safehouse introduction, once. It leaves the street, so it waits for the street to be on.
local kIntroTimer = "career_intro"

function career_roam_setup_enter(activity, message, vars)
    local opening = activity.TargetActivity
    if opening == nil or activity.career_safehouse == nil or Game.SkipCareerIntro() then
        return
    end
    if Game.IsRaceCompleted(opening) then
        Game.SetTimer(kIntroTimer, 1.0)
    end
end

function career_roam_timer(activity, message, vars)
    if message.Name ~= kIntroTimer then
        return
    end
    Game.KillTimer(kIntroTimer)
    EAddSMS(kFirstMessage)
    Game.DoSafeHouseIntro(activity.career_safehouse)
end

-- The race the trigger offers the player's car, or nil.
local function Offer(message)
    local trigger = message.Sender
    if trigger == nil or not Game.PlayerIsLocal(message.Element) then
        return nil
    end
    local race = trigger.TargetActivity
    if race == nil or not Game.AllowEngageEvents() then
        return nil
    end
    if not Game.IsRaceUnlocked(race) or Game.IsRaceCompleted(race) then
        return nil
    end
    return race
end

-- The zone a menu gate of this free roam leaves for, or nil: the car lot's to buy a car, the
-- custom shop's to customise the career's car.
local function GateZone(activity, trigger)
    if trigger == activity.career_car_lot then
        return "carlot"
    elseif trigger == activity.career_custom_shop then
        return "customshop"
    end
    return nil
end

function career_roam_trigger_enter(activity, message, vars)
    -- A menu gate, while the street lets a menu gate in: off the street into its zone.
    local trigger = message.Sender
    local zone = trigger ~= nil and GateZone(activity, trigger) or nil
    if zone ~= nil and Game.PlayerIsLocal(message.Element) and Game.IsActiveMenuGate(trigger) then
        Game.EnterGateZone(trigger, zone)
        Game.DoZoneMenuAction(trigger)
        return
    end
    local race = Offer(message)
    if race ~= nil then
        vars.offer = race
        Game.EnterEngagableTrigger(race)
    end
end

function career_roam_trigger_exit(activity, message, vars)
    local trigger = message.Sender
    if vars.offer == nil or trigger == nil or trigger.TargetActivity ~= vars.offer then
        return
    end
    Game.ExitEngagableTrigger(vars.offer)
    vars.offer = nil
end

function career_roam_accept(activity, message, vars)
    local race = vars.offer
    if race == nil then
        return
    end
    vars.offer = nil
    Game.ExitEngagableTrigger(race)
    Activity.Run(race)
end
