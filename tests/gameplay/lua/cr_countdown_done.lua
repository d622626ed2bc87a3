-- The HUD's countdown has ended: the clocks start, the cars are let go and every racer is sent on
-- to the first gate, past the first corner.
function cr_countdown_done(activity, message, vars)
    Game.SetAllStaging(false)
    Game.StartRaceTimers()
    -- Under way: the players' cars follow the route to their goals and measure what is left of it.
    RaceStatus:SetActivelyRacing(true)
    Game.NotifyCountdownDone()
    local goal = activity.Checkpoint[1]
    for n = 1, Game.GetNumRacers() do
        Game.SetRacerGoal(n, goal)
    end
    ChangeState("racing")
end
