function act_timer_a(activity, message, vars)
    vars.ticks = (vars.ticks or 0) + 1
    Record("a " .. message.Name .. " " .. vars.ticks)
end
