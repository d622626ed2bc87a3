-- Entering "initial": counts the entries in the activity's variables and asks to move on; the
-- record comes after the request, so a change made at once would be recorded first.
function act_enter_initial(activity, message, vars)
    vars.entries = (vars.entries or 0) + 1
    ChangeState("second")
    Record("enter initial " .. vars.entries)
end
