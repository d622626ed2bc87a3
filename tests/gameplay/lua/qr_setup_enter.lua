-- The quick race's set-up: the field on the grid, the player at the start, the start itself and
-- the countdown on the HUD; the countdown's end moves the race on.
function qr_setup_enter(activity, message, vars)
    Game.InitRacers(activity.racestart)
    Game.WarpPlayerToTrigger(activity.racestart)
    Game.SetRaceActivity(activity)
    Game.StartRace(activity)
    Game.SetAllStaging(true)
    EShowRaceCountdown()
    ChangeState("countdown")
end
