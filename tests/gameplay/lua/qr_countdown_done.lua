-- The HUD's countdown has ended: the clocks start and the cars are let go.
function qr_countdown_done(activity, message, vars)
    Game.SetAllStaging(false)
    Game.StartRaceTimers()
    Game.NotifyCountdownDone()
    ChangeState("racing")
end
