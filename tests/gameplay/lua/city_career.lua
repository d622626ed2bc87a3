-- The career's races on the disc, one chunk for all their handlers: each handler runs the
-- function of its own name, c<event id with "_" for ".">_setup_enter and so on. Every race is a
-- sprint up its street that sets up and counts down as the quick race does.

local function SetUp(activity)
    Game.SetRaceActivity(activity)
    Game.InitRacers(activity.racestart)
    Game.WarpPlayerToTrigger(activity.racestart)
    Game.StartRace(activity)
    Game.SetAllStaging(true)
    EShowRaceCountdown()
    ChangeState("countdown")
end

-- The clocks start and every racer is sent to the line; in an opening race the player's car is
-- driven by its AI from the launch on.
local function Launch(activity, opening)
    Game.SetAllStaging(false)
    Game.StartRaceTimers()
    Game.NotifyCountdownDone()
    for n = 1, Game.GetNumRacers() do
        Game.SetRacerGoal(n, activity.finishline)
    end
    if opening then
        Game.ForceAIControl(0)
    end
    ChangeState("racing")
end

-- A racer at the line finishes; once the player has, the results follow (the race sheet of an
-- event, nothing more in the last opening race, which then leaves for the safehouse).
local function AtLine(activity, message, last)
    local racer = message.Element
    if racer == nil or activity.finishline ~= message.Sender then
        return
    end
    local n = Game.GetRacerIndex(racer)
    if n < 1 then
        return
    end
    Game.NotifyRaceFinished(racer)
    if not Game.RacerIsHuman(n) then
        return
    end
    Game.EnterPostRaceFlow()
    ChangeState("finished")
    if last then
        Game.DoSafeHouseIntro(activity.career_safehouse)
    end
end

-- Past the photo finish: an opening race goes back to the career manager, which runs the next
-- one; an event's results follow in the street.
local function OpeningOutro()
    Game.JumpToSafeHouse()
end

local function EventOutro()
    EShowResults(0, false)
end

-- The opening races, in their order; the last one ends the opening.
function c16_1_0_setup_enter(activity, message, vars) SetUp(activity) end
function c16_1_0_countdown_done(activity, message, vars) Launch(activity, true) end
function c16_1_0_racing_trigger(activity, message, vars) AtLine(activity, message, false) end
function c16_1_0_outro(activity, message, vars) OpeningOutro() end
function c16_2_2_setup_enter(activity, message, vars) SetUp(activity) end
function c16_2_2_countdown_done(activity, message, vars) Launch(activity, true) end
function c16_2_2_racing_trigger(activity, message, vars) AtLine(activity, message, false) end
function c16_2_2_outro(activity, message, vars) OpeningOutro() end
function c16_2_3_setup_enter(activity, message, vars) SetUp(activity) end
function c16_2_3_countdown_done(activity, message, vars) Launch(activity, true) end
function c16_2_3_racing_trigger(activity, message, vars) AtLine(activity, message, false) end
function c16_2_3_outro(activity, message, vars) OpeningOutro() end
function c16_1_1_setup_enter(activity, message, vars) SetUp(activity) end
function c16_1_1_countdown_done(activity, message, vars) Launch(activity, true) end
function c16_1_1_racing_trigger(activity, message, vars) AtLine(activity, message, false) end
function c16_1_1_outro(activity, message, vars) OpeningOutro() end
function c16_2_1_setup_enter(activity, message, vars) SetUp(activity) end
function c16_2_1_countdown_done(activity, message, vars) Launch(activity, true) end
function c16_2_1_racing_trigger(activity, message, vars) AtLine(activity, message, true) end

-- The rivals' bins: their events and boss races.
function c15_1_1_setup_enter(activity, message, vars) SetUp(activity) end
function c15_1_1_countdown_done(activity, message, vars) Launch(activity, false) end
function c15_1_1_racing_trigger(activity, message, vars) AtLine(activity, message, false) end
function c15_1_1_outro(activity, message, vars) EventOutro() end
function c15_1_2_setup_enter(activity, message, vars) SetUp(activity) end
function c15_1_2_countdown_done(activity, message, vars) Launch(activity, false) end
function c15_1_2_racing_trigger(activity, message, vars) AtLine(activity, message, false) end
function c15_1_2_outro(activity, message, vars) EventOutro() end
function c15_3_1_setup_enter(activity, message, vars) SetUp(activity) end
function c15_3_1_countdown_done(activity, message, vars) Launch(activity, false) end
function c15_3_1_racing_trigger(activity, message, vars) AtLine(activity, message, false) end
function c15_3_1_outro(activity, message, vars) EventOutro() end
function c14_1_1_setup_enter(activity, message, vars) SetUp(activity) end
function c14_1_1_countdown_done(activity, message, vars) Launch(activity, false) end
function c14_1_1_racing_trigger(activity, message, vars) AtLine(activity, message, false) end
function c14_1_1_outro(activity, message, vars) EventOutro() end
function c14_3_1_setup_enter(activity, message, vars) SetUp(activity) end
function c14_3_1_countdown_done(activity, message, vars) Launch(activity, false) end
function c14_3_1_racing_trigger(activity, message, vars) AtLine(activity, message, false) end
function c14_3_1_outro(activity, message, vars) EventOutro() end
