-- The circuit race's set-up: the race status told its race, the field on the grid, the player at
-- the start (the places kept for a restart), the start itself and the countdown on the HUD; the
-- countdown's end moves it on.
function cr_setup_enter(activity, message, vars)
    Game.SetRaceActivity(activity)
    Game.InitRacers(activity.racestart)
    Game.WarpPlayerToTrigger(activity.racestart)
    Game.SaveStartPositions()
    Game.StartRace(activity)
    Game.SetAllStaging(true)
    EShowRaceCountdown()
    ChangeState("countdown")
end
