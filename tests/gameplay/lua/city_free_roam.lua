-- The career's free roam on the disc. The player's car in an engage trigger whose race is open in
-- the career and not yet won is offered that race while events may be engaged (the HUD's prompt);
-- leaving the trigger takes the offer back; the engage-event dialog's accept starts the race.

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

function career_roam_trigger_enter(activity, message, vars)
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
