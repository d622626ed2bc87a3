-- A restart of a race with its field on the grid, chosen on the pause menu in the countdown or the
-- race, or on the screens after it. The racers keep their cars: cars made anew would keep the race
-- waiting on their loading. Every car goes back to the place its set-up kept
-- (SaveStartPositions), every racer's statistics start over, the scripts' own counts are dropped,
-- a win before no longer keeps the winner from the race's cash, and the race starts again from its
-- countdown, whose end each race's own handler answers as it did the first time.
--
-- The counts the disc's race scripts keep in vars, per racer n: name .. n, and for each trigger i
-- that counts once, kind .. n .. "_" .. i (at most kMostOnce of a kind in a race).
local kCounts = {"gates", "laps", "out"}
local kOnce = {"line", "booth", "trap", "bag"}
local kMostOnce = 4 -- kMostOnceCounted of tests/support/city_race_kinds.h

local function ForgetCounts(vars)
    for n = 1, Game.GetNumRacers() do
        for c = 1, #kCounts do
            vars[kCounts[c] .. n] = nil
        end
        for k = 1, #kOnce do
            for i = 1, kMostOnce do
                vars[kOnce[k] .. n .. "_" .. i] = nil
            end
        end
    end
end

local function RestartOnGrid(activity, message, vars)
    ForgetCounts(vars)
    Game.ResetCopsForRestart()
    Game.RestoreStartPositions()
    -- A circuit hands the player's car to its AI at the first gate. Taken back once the car is at
    -- rest on the grid: the hand-back matches the engine and wheels to the car's speed.
    Game.ClearAIControl(0)
    RaceStatus:SetActivelyRacing(false)
    -- The race run again is a race of its own: its winner is paid, as the card after it says,
    -- though the run before was won.
    RaceStatus:SetHasBeenWon(false)
    Game.StartRace(activity)
    Game.SetAllStaging(true)
    EShowRaceCountdown()
    ChangeState("countdown")
end

-- The races that restart so (the scripts have no library to name these in a loop): the sprint,
-- the circuit and the street kinds.
qr_restart_countdown, qr_restart_racing, qr_restart_finished = RestartOnGrid, RestartOnGrid, RestartOnGrid
cr_restart_countdown, cr_restart_racing, cr_restart_finished = RestartOnGrid, RestartOnGrid, RestartOnGrid
dr_restart_countdown, dr_restart_racing, dr_restart_finished = RestartOnGrid, RestartOnGrid, RestartOnGrid
ko_restart_countdown, ko_restart_racing, ko_restart_finished = RestartOnGrid, RestartOnGrid, RestartOnGrid
tb_restart_countdown, tb_restart_racing, tb_restart_finished = RestartOnGrid, RestartOnGrid, RestartOnGrid
st_restart_countdown, st_restart_racing, st_restart_finished = RestartOnGrid, RestartOnGrid, RestartOnGrid
cp_restart_countdown, cp_restart_racing, cp_restart_finished = RestartOnGrid, RestartOnGrid, RestartOnGrid
cg_restart_countdown, cg_restart_racing, cg_restart_finished = RestartOnGrid, RestartOnGrid, RestartOnGrid

-- The career's races restart so too, in the countdown, the race and on the screens after it. A
-- race of the street that is over (city_career.lua's vars.over) stays in its finished state beside
-- the races run after it, and the restart of one of those is not its own.
local function RestartCareerRace(activity, message, vars)
    if not vars.over then
        RestartOnGrid(activity, message, vars)
    end
end

local R = RestartCareerRace
career_opening_restart_countdown, career_opening_restart_racing, career_opening_restart_finished = R, R, R
career_event_restart_countdown, career_event_restart_racing, career_event_restart_finished = R, R, R
career_boss_restart_countdown, career_boss_restart_racing, career_boss_restart_finished = R, R, R
-- The final chase too: its countdown's end sets the cops on the car again.
career_chase_restart_countdown, career_chase_restart_racing, career_chase_restart_finished = R, R, R
