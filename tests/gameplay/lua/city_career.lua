-- The career's races on the disc, one chunk for the handlers of both kinds: each handler runs the
-- function of its own name. Every race sets up and counts down as the quick race does. An opening
-- race, a sprint, drives the player's car by its AI and goes back to the career manager, which runs
-- the next one; the last one, which has the safehouse's marker among its children, leaves for the
-- car lot instead, where the player buys the career's first car. An event, started from its engage
-- trigger in free roam, shows its results in the street and leaves the street to free roam when
-- the player leaves them. An event is a sprint, a toll booth or a speed trap up its street: its
-- children say which (the booths "booth1", "booth2", ... and the traps "trap1", ...), and the race's
-- type on the disc gives the game its rules. A race of any kind restarts on its grid
-- (race_restart.lua) until it is over (its results left, quit, or its world left): vars.over then
-- keeps a finished race of the street from answering the restart of a race run after it.

-- The toll booth's own rule: each booth passed adds this much to the clock (s).
local kBonusTime = 4.0

-- The counts of a race, per racer n and trigger i: kind .. n .. "_" .. i, each at most kMostOnce
-- (the scripts have no library to walk vars with).
local kOnce = {"line", "booth", "trap"}
local kMostRacers = 4
local kMostOnce = 4

local function SetUp(activity, vars)
    -- A race run again in the same free roam counts its line, booths and traps afresh.
    vars.over = nil
    for n = 1, kMostRacers do
        for k = 1, #kOnce do
            for i = 1, kMostOnce do
                vars[kOnce[k] .. n .. "_" .. i] = nil
            end
        end
    end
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

-- The racer and its number of a trigger message's car; nil for a car that is no racer.
local function RacerOf(message)
    local racer = message.Element
    if racer == nil then
        return nil
    end
    local n = Game.GetRacerIndex(racer)
    if n < 1 then
        return nil
    end
    return racer, n
end

-- Each trigger counts once per racer (vars keeps which, as race_restart.lua forgets them).
local function FirstPass(vars, what, n, i)
    local key = what .. n .. "_" .. i
    if vars[key] then
        return false
    end
    vars[key] = true
    return true
end

-- The number k of the race's child trigger stem .. k (counted from 1) that sender is, or nil.
local function ChildNumber(activity, stem, sender)
    local k = 1
    while true do
        local child = activity[stem .. k]
        if child == nil then
            return nil
        end
        if child == sender then
            return k
        end
        k = k + 1
    end
end

-- The place a racer crossing the line takes: one more than the racers over it before.
local function PlaceAtLine(vars)
    local place = 0
    for n = 1, kMostRacers do
        if vars["line" .. n .. "_1"] then
            place = place + 1
        end
    end
    return place
end

-- A racer at the line finishes; the player's finish ends the race. Won, the photo finish, or
-- nothing more in a race without its screen (the last opening race); lost, the results at once,
-- the photo finish and its prize being the winner's. A race ranked by points (the speed trap)
-- scores the rivals still driving for the rest of their way and places everyone again first.
local function AtLine(activity, message, vars)
    local racer, n = RacerOf(message)
    if racer == nil or activity.finishline ~= message.Sender or not FirstPass(vars, "line", n, 1) then
        return false
    end
    Game.NotifyRaceFinished(racer)
    if not Game.RacerIsHuman(n) then
        return false
    end
    local place = PlaceAtLine(vars)
    if activity.RankPlayersByPoints then
        place = Game.CalculateRanking(racer, place)
    end
    if place == 1 then
        Game.EnterPostRaceFlow()
    else
        -- The statistics are final before the racers quit, as the winner's flow has them.
        Game.ShowLosingPostRaceScreen()
        Game.AbandonRace()
    end
    ChangeState("finished")
    return true
end

-- An event's booths and traps: a booth passed adds to the clock, a trap scores its speed (km/h)
-- as points; each once a racer. True when the trigger was one of them.
local function AtBoothOrTrap(activity, message, vars)
    local racer, n = RacerOf(message)
    if racer == nil then
        return false
    end
    local booth = ChildNumber(activity, "booth", message.Sender)
    if booth ~= nil then
        if FirstPass(vars, "booth", n, booth) then
            RaceStatus:AwardBonusTime(kBonusTime)
            HUD.ShowTimeExtension(kBonusTime)
        end
        return true
    end
    local trap = ChildNumber(activity, "trap", message.Sender)
    if trap ~= nil then
        if FirstPass(vars, "trap", n, trap) then
            local kmh = Game.GetSimableSpeedKmh(racer)
            Game.NotifySpeedTrapTriggered(activity, message.Sender, racer, kmh)
            Game.AwardPoints(racer, kmh)
        end
        return true
    end
    return false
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
    if AtLine(activity, message, vars) and activity.career_safehouse ~= nil then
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
    if not AtBoothOrTrap(activity, message, vars) then
        AtLine(activity, message, vars)
    end
end

-- A toll booth's clock run out with the player short of the line: the race is over, lost, for
-- the player did not finish; its flow ends as at the line, the results coming up in the street
-- after the photo finish.
function career_event_time_expired(activity, message, vars)
    Game.EnterPostRaceFlow()
    ChangeState("finished")
end

-- After the photo finish the results table comes up over the street, the race won or its clock run
-- out: the post-race hook that opens it while the race is still on. The screen reads the race as
-- it is pushed, so the street turns back to free roam only once the player leaves it, which the
-- screen reports as the race abandoned.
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
    AtLine(activity, message, vars)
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

-- The chase is set up at its heat before the countdown as well: the cop car the police fetch for
-- it is still loading then, and ready to be sent up the street when the launch forces it again.
-- Its setup gives the player the chase's reward car, once a career (the game refuses it after).
function career_chase_setup_enter(activity, message, vars)
    Game.DoSpecialSetup(activity)
    SetUp(activity, vars)
    Game.ForcePursuitStart(kFinalChaseHeat)
end

function career_chase_countdown_done(activity, message, vars)
    Launch(activity)
    Game.ForcePursuitStart(kFinalChaseHeat)
end

function career_chase_racing_trigger(activity, message, vars)
    AtLine(activity, message, vars)
end

-- The chase's results quit to the front end themselves: no outro comes after them.
function career_chase_outro(activity, message, vars)
end

-- The free roam's ladder: its boss races are the rivals' races in ladder order, from the first
-- rival's (bin 15) to the last one's (bin 1), each carrying its bin and what that bin asks before
-- the race opens (races won, milestones met and bounty). The first rival not beaten is the
-- career's; its race opens once its bin's requirements are met.
local function OpenRivalRace(activity)
    local bosses = activity.BossRaces
    if bosses == nil then
        return
    end
    for n = 1, bosses.Count do
        local boss = bosses[n]
        if boss ~= nil and not Game.IsRaceCompleted(boss) then
            local bin = boss.BinIndex
            if bin ~= nil and Bin.GetNumRacesWon(bin) >= (boss.RequiredRacesWon or 0) and
                Bin.GetNumChallengesPassed(bin) >= (boss.RequiredChallenges or 0) and
                Game.GetPlayerBounty() >= (boss.RequiredBounty or 0) then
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
