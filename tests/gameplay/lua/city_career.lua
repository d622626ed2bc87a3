-- The career's races on the disc, one chunk for the handlers of both kinds: each handler runs the
-- function of its own name. Every race is a sprint up its street that sets up and counts down as
-- the quick race does. An opening race drives the player's car by its AI and goes back to the
-- career manager, which runs the next one; the last one, which has the safehouse's marker among
-- its children, leaves for the car lot instead, where the player buys the career's first car. An
-- event, started from its engage
-- trigger in free roam, shows its results in the street and leaves the street to free roam when
-- the player leaves them. A race of any kind restarts on its grid (race_restart.lua) until it is
-- over (its results left, quit, or its world left): vars.over then keeps a finished race of the
-- street from answering the restart of a race run after it.

local function SetUp(activity, vars)
    -- A race without police keeps the street's cops off until free roam lets them back in.
    if not activity.CopsInRace then
        Game.SetCopsEnabled(false)
    end
    -- The street's race status outlives a race: a win earlier in this free roam must not keep
    -- this race's winner from its cash.
    RaceStatus:SetHasBeenWon(false)
    Game.SetRaceActivity(activity)
    Game.InitRacers(activity.racestart)
    Game.WarpPlayerToTrigger(activity.racestart)
    -- The places a restart puts the field back on (race_restart.lua).
    Game.SaveStartPositions()
    vars.over = nil
    Game.StartRace(activity)
    Game.SetAllStaging(true)
    EShowRaceCountdown()
    ChangeState("countdown")
end

-- The clocks start and every racer is sent to the line.
local function Launch(activity)
    Game.SetAllStaging(false)
    Game.StartRaceTimers()
    -- Under way: the players' cars follow the route to their goals and measure what is left of it.
    RaceStatus:SetActivelyRacing(true)
    Game.NotifyCountdownDone()
    for n = 1, Game.GetNumRacers() do
        Game.SetRacerGoal(n, activity.finishline)
    end
    ChangeState("racing")
end

-- A racer at the line finishes; the player's finish ends the race: the photo finish, or nothing
-- more in a race without its screen (the last opening race).
local function AtLine(activity, message)
    local racer = message.Element
    if racer == nil or activity.finishline ~= message.Sender then
        return false
    end
    local n = Game.GetRacerIndex(racer)
    if n < 1 then
        return false
    end
    Game.NotifyRaceFinished(racer)
    if not Game.RacerIsHuman(n) then
        return false
    end
    Game.EnterPostRaceFlow()
    ChangeState("finished")
    return true
end

function career_opening_setup_enter(activity, message, vars)
    SetUp(activity, vars)
end

function career_opening_countdown_done(activity, message, vars)
    Launch(activity)
    Game.ForceAIControl(0)
end

-- The starting car is the opening's alone: its last race pays for the first car of the career.
function career_opening_racing_trigger(activity, message, vars)
    if AtLine(activity, message) and activity.career_safehouse ~= nil then
        vars.over = true
        Game.JumpToCarLot()
    end
end

function career_opening_outro(activity, message, vars)
    vars.over = true
    if activity.career_safehouse == nil then
        Game.JumpToSafeHouse()
    end
end

function career_event_setup_enter(activity, message, vars)
    SetUp(activity, vars)
end

function career_event_countdown_done(activity, message, vars)
    Launch(activity)
end

function career_event_racing_trigger(activity, message, vars)
    AtLine(activity, message)
end

-- After the photo finish the results table comes up over the street, its race won or not: the
-- post-race hook that opens it while the race is still on. The screen reads the race as it is
-- pushed, so the street turns back to free roam only once the player leaves it, which the screen
-- reports as the race abandoned.
function career_event_outro(activity, message, vars)
    Game.ShowLosingPostRaceScreen()
end

-- Free roam resumes with the car stopped just past the line, not at the speed it crossed it a
-- little short of the street's end.
function career_event_abandoned(activity, message, vars)
    vars.over = true
    Game.WarpToMarkerWhenRoaming(activity.runout)
    RaceStatus:SetRoaming()
end

-- Quit from the pause menu, racing or in the countdown: the race is given up without its results
-- (no score, no cash, no win for the bin), its field leaves the street, and the street is free
-- roam again. The event stays over as after its results, so that its line no longer finishes the
-- racers of a race run later.
function career_event_racing_quit(activity, message, vars)
    vars.over = true
    Game.AbandonRace()
    RaceStatus:ClearRacers()
    RaceStatus:SetRoaming()
    ChangeState("finished")
end

career_event_countdown_quit = career_event_racing_quit

-- A rival's race is an event whose player's car its AI drives, as in the opening races.
function career_boss_setup_enter(activity, message, vars)
    SetUp(activity, vars)
end

function career_boss_countdown_done(activity, message, vars)
    Launch(activity)
    Game.ForceAIControl(0)
end

function career_boss_racing_trigger(activity, message, vars)
    AtLine(activity, message)
end

-- Quit from the pause menu to free roam: given up as an event is, and the player drives his car
-- again. The rival is not beaten, so the race stays open on the sheet.
function career_boss_racing_quit(activity, message, vars)
    career_event_racing_quit(activity, message, vars)
    Game.ClearAIControl(0)
end

career_boss_countdown_quit = career_boss_racing_quit

-- Only the last rival's race comes back here from its photo finish (the others quit to the
-- safehouse), while the final chase, its child, is left to run: the world reloads with the chase
-- as its race. No results table follows it, since leaving that table abandons the race and so
-- takes the bin's rival wins back.
function career_boss_outro(activity, message, vars)
    vars.over = true
    if activity.race_1_8_1 ~= nil then
        Game.ReloadWorld(activity.race_1_8_1)
        return
    end
    Game.WarpToMarkerWhenRoaming(activity.runout)
    RaceStatus:SetRoaming()
end

-- The final chase: the player alone up the street, the cops set on the car as it launches (the
-- race status keeps the chase at its top heat, the car always in sight); the line ends it, and
-- the chase's results then leave the game for the front end, the career beaten.
local kFinalChaseHeat = 6

function career_chase_setup_enter(activity, message, vars)
    SetUp(activity, vars)
end

function career_chase_countdown_done(activity, message, vars)
    Launch(activity)
    Game.ForcePursuitStart(kFinalChaseHeat)
end

function career_chase_racing_trigger(activity, message, vars)
    AtLine(activity, message)
end

-- The chase's results quit to the front end themselves: no outro comes after them.
function career_chase_outro(activity, message, vars)
end

-- The rivals in ladder order, from the first (bin 15) to the last (bin 1), each with its boss race
-- (a child of the ladder) and what its bin asks before that race opens: races won, milestones met
-- and bounty, as the bins' records give them (CareerLadder() of the disc's writer).
career_ladder_bins = {
    {boss = "race_15_3_1", bin = 15, races = 1, challenges = 0, bounty = 0},
    {boss = "race_14_3_1", bin = 14, races = 1, challenges = 1, bounty = 2500},
    {boss = "race_13_3_1", bin = 13, races = 1, challenges = 1, bounty = 5000},
    {boss = "race_12_3_1", bin = 12, races = 1, challenges = 1, bounty = 7500},
    {boss = "race_11_3_1", bin = 11, races = 1, challenges = 1, bounty = 10000},
    {boss = "race_10_3_1", bin = 10, races = 1, challenges = 1, bounty = 12500},
    {boss = "race_9_3_1", bin = 9, races = 1, challenges = 1, bounty = 15000},
    {boss = "race_8_3_1", bin = 8, races = 2, challenges = 1, bounty = 17500},
    {boss = "race_7_3_1", bin = 7, races = 2, challenges = 1, bounty = 20000},
    {boss = "race_6_3_1", bin = 6, races = 2, challenges = 1, bounty = 22500},
    {boss = "race_5_3_1", bin = 5, races = 2, challenges = 1, bounty = 25000},
    {boss = "race_4_3_1", bin = 4, races = 2, challenges = 1, bounty = 27500},
    {boss = "race_3_3_1", bin = 3, races = 2, challenges = 1, bounty = 30000},
    {boss = "race_2_3_1", bin = 2, races = 2, challenges = 1, bounty = 32500},
    {boss = "race_1_2_3", bin = 1, races = 2, challenges = 1, bounty = 35000},
}

-- The free roam's ladder: the first rival not beaten is the career's; its boss race opens once its
-- bin's requirements are met.
local function OpenRivalRace(activity)
    for n = 1, #career_ladder_bins do
        local rival = career_ladder_bins[n]
        local boss = activity[rival.boss]
        if boss ~= nil and not Game.IsRaceCompleted(boss) then
            if Bin.GetNumRacesWon(rival.bin) >= rival.races and
                Bin.GetNumChallengesPassed(rival.bin) >= rival.challenges and
                Game.GetPlayerBounty() >= rival.bounty then
                Game.UnlockRace(boss)
            end
            return
        end
    end
end

function career_ladder_setup_enter(activity, message, vars)
    OpenRivalRace(activity)
end

-- A race's flow has ended: a race won in the street may have met the bin's requirements.
function career_ladder_race_over(activity, message, vars)
    OpenRivalRace(activity)
end
