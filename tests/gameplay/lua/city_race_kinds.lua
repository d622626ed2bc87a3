-- The disc's races of the other kinds, one chunk for all their handlers: each handler runs the
-- function of its own name. Every race sets up and counts down as the quick race does; the kinds
-- differ in what their gates, booths, traps and bags do and in how the race ends.
--
-- kBonusTime and kGatePoints, kBagCash are the races' own rules. A knockout's laps are the race's
-- own NumLaps, which a custom race (the quick race's track options, SkipFE) sets.
local kBonusTime = 4.0
local kGatePoints = 100
local kBagCash = 500
-- A knocked-out player reads the race-over message this long (s) before the results come up.
local kRaceOverTimer = "ko_race_over"
local kRaceOverShown = 3.0
-- A lost challenge's message timer, and a busted one's wait for the HUD's busted message (the
-- arrest's cut-scene starts 3 s after the bust).
local kChallengeOverTimer = "ch_race_over"
local kChallengeBustedTimer = "ch_busted"
local kBustedShown = 1.0

-- A lost race's message timer handler: once the message has been read, the pause menu that follows
-- a lost race.
local function LostRaceAfterItsMessage(timer)
    return function(activity, message, vars)
        if message.Name ~= timer then
            return
        end
        Game.KillTimer(timer)
        Game.ShowLosingPostRaceScreen()
        ChangeState("finished")
    end
end

-- The field on the grid and the player at the start (the places kept for a restart), without the
-- start itself.
local function Grid(activity)
    Game.SetRaceActivity(activity)
    Game.InitRacers(activity.racestart)
    Game.WarpPlayerToTrigger(activity.racestart)
    Game.SaveStartPositions()
end

-- The start itself and the countdown on the HUD.
local function CountDown(activity)
    Game.StartRace(activity)
    Game.SetAllStaging(true)
    EShowRaceCountdown()
    ChangeState("countdown")
end

-- The field on the grid, the start and the countdown.
local function SetUp(activity)
    Grid(activity)
    CountDown(activity)
end

-- The countdown's end: the clocks start, the cars go, every racer sent on to goal.
local function Launch(goal)
    Game.SetAllStaging(false)
    Game.StartRaceTimers()
    -- Under way: the players' cars follow the route to their goals and measure what is left of it.
    RaceStatus:SetActivelyRacing(true)
    Game.NotifyCountdownDone()
    for n = 1, Game.GetNumRacers() do
        Game.SetRacerGoal(n, goal)
    end
    ChangeState("racing")
end

-- The racer number of a trigger message's car; nil for a car that is no racer.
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

-- The place of sender in list (1-based), or nil.
local function IndexIn(list, sender)
    for i = 1, list.Count do
        if list[i] == sender then
            return i
        end
    end
    return nil
end

local function Results()
    -- Every racer quits its race here, its goal gone: until the photo finish stops the street it
    -- follows the road freely, a junction straight on.
    Game.EnterPostRaceFlow()
    ChangeState("finished")
end

-- Each trigger of a list counts once per racer (vars keeps which).
local function FirstPass(vars, what, n, i)
    local key = what .. n .. "_" .. i
    if vars[key] then
        return false
    end
    vars[key] = true
    return true
end

-- Drag: the line finishes a racer; the results follow once the player is done (finished, or out
-- with a blown engine: a rival's finish then ends it).
function dr_setup_enter(activity, message, vars)
    SetUp(activity)
end

function dr_countdown_done(activity, message, vars)
    Launch(activity.finishline)
end

function dr_racing_trigger(activity, message, vars)
    local racer, n = RacerOf(message)
    if racer == nil or activity.finishline ~= message.Sender or not FirstPass(vars, "line", n, 1) then
        return
    end
    Game.NotifyRaceFinished(racer)
    if Game.AllHumanPlayersDone() then
        Results()
    end
end

function dr_engine_blown(activity, message, vars)
    if Game.AllHumanPlayersDone() then
        Results()
    end
end

-- Knockout: the circuit's loop and its laps, counted by the circuit's own racing trigger
-- (cr_racing_trigger.lua), with the race status knocking the last racers out after each lap. A
-- racer knocked out (vars keeps which) counts nothing more: its car, where it stays in the world
-- (the player's, which its AI drives; a rival's is deactivated), drives on round the loop gate to
-- gate as the circuit's finishers do, so that it keeps to the race's streets. The results follow
-- once every racer is done, or once the player is out: the race is over for the player, lost, so
-- after the race-over message the results come without a photo.
function ko_setup_enter(activity, message, vars)
    SetUp(activity)
end

function ko_countdown_done(activity, message, vars)
    Launch(activity.Checkpoint[1])
end

function ko_knocked_out(activity, message, vars)
    local n = Game.GetRacerIndex(message.Racer)
    if n < 1 then
        return
    end
    vars["out" .. n] = true
    if Game.PlayerIsLocal(message.Racer) and Game.AllHumanPlayersDone() then
        Game.ShowRaceOverSummary()
        Game.SetTimer(kRaceOverTimer, kRaceOverShown)
    end
end

ko_race_over_timer = LostRaceAfterItsMessage(kRaceOverTimer)

-- Toll booth: each booth passed in time adds kBonusTime to the clock; the line finishes the
-- player; a clock run out ends the race with the player short of the line.
function tb_setup_enter(activity, message, vars)
    SetUp(activity)
end

function tb_countdown_done(activity, message, vars)
    Launch(activity.finishline)
end

function tb_racing_trigger(activity, message, vars)
    local racer, n = RacerOf(message)
    if racer == nil then
        return
    end
    local i = ChildNumber(activity, "booth", message.Sender)
    if i ~= nil then
        if FirstPass(vars, "booth", n, i) then
            RaceStatus:AwardBonusTime(kBonusTime)
            HUD.ShowTimeExtension(kBonusTime)
        end
        return
    end
    if activity.finishline == message.Sender and FirstPass(vars, "line", n, 1) then
        Game.NotifyRaceFinished(racer)
        Results()
    end
end

function tb_time_expired(activity, message, vars)
    Game.ShowLosingPostRaceScreen()
    ChangeState("finished")
end

-- Speed trap: each trap a racer passes scores its speed (km/h) as points; the players' finish (the
-- second's of two) ends the race, and the rivals still driving are scored for the rest of their way.
function st_setup_enter(activity, message, vars)
    SetUp(activity)
end

function st_countdown_done(activity, message, vars)
    Launch(activity.finishline)
end

function st_racing_trigger(activity, message, vars)
    local racer, n = RacerOf(message)
    if racer == nil then
        return
    end
    local i = ChildNumber(activity, "trap", message.Sender)
    if i ~= nil then
        if FirstPass(vars, "trap", n, i) then
            local kmh = Game.GetSimableSpeedKmh(racer)
            Game.NotifySpeedTrapTriggered(activity, message.Sender, racer, kmh)
            Game.AwardPoints(racer, kmh)
        end
        return
    end
    if activity.finishline ~= message.Sender or not FirstPass(vars, "line", n, 1) then
        return
    end
    Game.NotifyRaceFinished(racer)
    -- In a two-player race the first player over the line waits for the other, who races on.
    if Game.RacerIsHuman(n) and Game.AllHumanPlayersDone() then
        -- The rivals still driving are finalised (their overtime off their points) and everyone
        -- is placed by points again before the results.
        Game.CalculateRanking(racer, n)
        Results()
    end
end

-- Checkpoint: each gate in its order scores kGatePoints; the line finishes the player, a clock run
-- out ends the race short of it.
function cp_setup_enter(activity, message, vars)
    SetUp(activity)
end

function cp_countdown_done(activity, message, vars)
    Launch(activity.finishline)
end

function cp_racing_trigger(activity, message, vars)
    local racer, n = RacerOf(message)
    if racer == nil then
        return
    end
    local i = IndexIn(activity.Checkpoint, message.Sender)
    local hit = vars["gates" .. n] or 0
    if i ~= nil then
        if i == hit + 1 then
            vars["gates" .. n] = i
            Game.NotifyCheckpointReached(racer, i)
            Game.AwardPoints(racer, kGatePoints)
        end
        return
    end
    if activity.finishline == message.Sender and hit == activity.Checkpoint.Count and FirstPass(vars, "line", n, 1) then
        Game.NotifyRaceFinished(racer)
        Results()
    end
end

function cp_time_expired(activity, message, vars)
    Game.ShowLosingPostRaceScreen()
    ChangeState("finished")
end

-- Cash grab: each bag a racer drives through pays kBagCash, once; the race runs until its clock
-- runs out, which finishes the player with the cash grabbed.
function cg_setup_enter(activity, message, vars)
    SetUp(activity)
end

function cg_countdown_done(activity, message, vars)
    Launch(activity.finishline)
end

function cg_racing_trigger(activity, message, vars)
    local racer, n = RacerOf(message)
    if racer == nil then
        return
    end
    local i = ChildNumber(activity, "bag", message.Sender)
    if i ~= nil and FirstPass(vars, "bag", n, i) then
        Game.AwardCash(racer, kBagCash)
    end
end

function cg_time_expired(activity, message, vars)
    Game.NotifyRaceFinished(nil)
    Results()
end

-- The sprint with its start cut-scene: the field on the grid watches the scene, and the race
-- starts and counts down once it is over (played, skipped or refused alike).
local kStartScene = "IntroNis01"

function ss_setup_enter(activity, message, vars)
    Grid(activity)
    NIS.Play(nil, kStartScene, "Intro", 0, nil, nil)
end

function ss_scene_done(activity, message, vars)
    CountDown(activity)
end

function ss_countdown_done(activity, message, vars)
    Launch(activity.finishline)
end

-- Its line ends the race as the drag strip's does.
ss_racing_trigger = dr_racing_trigger

-- Challenge: the cops are set on the player once the countdown is over. Kept in pursuit until the
-- tracked pursuit length reaches the race's goal, the player has met the challenge; busted, out
-- of time (the race status stops the clock while the pursuit cools down), or escaped before the
-- goal, it is lost. The races' goals are written here, as the laps are.
local kChallengeGoal = 20.0
local kLongChallengeGoal = 90.0

local function ChallengeProgress(message, goal, vars)
    if vars.lost or message.MilestoneName ~= "pursuit_length" or message.ValueReached < goal then
        return
    end
    Game.ChallengeComplete(Game.GetPlayerElement(0))
    Game.ChallengeCompleted()
    Game.NotifyRaceFinished(nil)
    Results()
end

function ch_setup_enter(activity, message, vars)
    SetUp(activity)
end

function ch_countdown_done(activity, message, vars)
    Launch(activity.finishline)
    Game.ForcePursuitStart(1)
end

function ch_milestone_progress(activity, message, vars)
    ChallengeProgress(message, kChallengeGoal, vars)
end

-- Busted, the race is lost: once the HUD has flashed its busted message, the race-over message
-- says the challenge failed, over the street until the arrest's cut-scene takes the screen; the
-- cut-scene's end brings the pause menu that follows a lost race, so no screen is shown here (one
-- shown now would pause the world before the arrest). Lost already (out of time), the message
-- stands as it is.
function ch_perp_busted(activity, message, vars)
    if vars.lost then
        ChangeState("finished")
        return
    end
    vars.lost = true
    Game.SetTimer(kChallengeBustedTimer, kBustedShown)
end

-- Out of time, the race is lost: the race-over message says why (out of time, or the challenge
-- failed) for kRaceOverShown, then the pause menu that follows a lost race. Once lost, a goal met
-- or a bust in those seconds changes nothing.
function ch_time_expired(activity, message, vars)
    if vars.lost then
        return
    end
    vars.lost = true
    Game.ShowRaceOverSummary()
    Game.SetTimer(kChallengeOverTimer, kRaceOverShown)
end

-- The cops lost before the goal: the pursuit the challenge counts is over, and nothing more can
-- meet it (its clock would only run on to the limit), so the race is lost at once.
ch_perp_escaped = ch_time_expired

local ChallengeOverAfterItsMessage = LostRaceAfterItsMessage(kChallengeOverTimer)

function ch_race_over_timer(activity, message, vars)
    if message.Name ~= kChallengeBustedTimer then
        ChallengeOverAfterItsMessage(activity, message, vars)
        return
    end
    Game.KillTimer(kChallengeBustedTimer)
    Game.ShowRaceOverSummary()
    ChangeState("finished")
end

-- A restart, chosen on the pause menu in the race or on the lost race's one after an arrest: the
-- challenge sets up again from its initial state (the field on the grid, the countdown, then the
-- cops once more), a lost race's message timer with it.
local function Restart(activity, message, vars)
    Game.KillTimer(kChallengeOverTimer)
    Game.KillTimer(kChallengeBustedTimer)
    vars.lost = nil
    ChangeState("initial")
end

ch_restart_countdown = Restart
ch_restart_racing = Restart
ch_restart_finished = Restart

-- The longer challenge: the same rules and its own goal.
chl_restart_countdown = Restart
chl_restart_racing = Restart
chl_restart_finished = Restart
chl_setup_enter = ch_setup_enter
chl_countdown_done = ch_countdown_done
chl_perp_busted = ch_perp_busted
chl_time_expired = ch_time_expired
chl_perp_escaped = ch_perp_escaped
chl_race_over_timer = ch_race_over_timer

function chl_milestone_progress(activity, message, vars)
    ChallengeProgress(message, kLongChallengeGoal, vars)
end
