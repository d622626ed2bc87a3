-- Reports what the variables hold when "done" is entered, then leaves a value that must not be saved.
function act_enter_done(activity, message, vars)
    Record("done " .. (vars.ticks or 0))
    vars.ticks = 99
end
