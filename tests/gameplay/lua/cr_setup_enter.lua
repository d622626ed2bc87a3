-- The circuit race's set-up: the race status told its race, the field on the grid, the player at
-- the start (the places kept for a restart), and the race's start cut-scene over it; once the
-- scene is over (played, skipped or refused alike) the start itself and the countdown on the HUD,
-- whose sound the scene's stream carries; the countdown's end moves it on.
local kStartScene = "IntroNis01"

function cr_setup_enter(activity, message, vars)
    Game.SetRaceActivity(activity)
    Game.InitRacers(activity.racestart)
    Game.WarpPlayerToTrigger(activity.racestart)
    Game.SaveStartPositions()
    NIS.Play(nil, kStartScene, "Intro", 0, nil, nil)
end

function cr_scene_done(activity, message, vars)
    Game.StartRace(activity)
    Game.SetAllStaging(true)
    EShowRaceCountdown()
    ChangeState("countdown")
end
