-- The HUD's countdown has ended: the clocks start, the cars are let go and every racer is sent up
-- the road to the first gate (a racer without a goal would stand on the grid); each gate sends it
-- on to the next, the last to the finish line.
function qr_countdown_done(activity, message, vars)
    Game.SetAllStaging(false)
    Game.StartRaceTimers()
    -- Under way: the players' cars follow the route to their goals and measure what is left of it.
    RaceStatus:SetActivelyRacing(true)
    Game.NotifyCountdownDone()
    local goal = activity.Checkpoint.Count > 0 and activity.Checkpoint[1] or activity.finishline
    for n = 1, Game.GetNumRacers() do
        Game.SetRacerGoal(n, goal)
    end
    ChangeState("racing")
end
