function act_timer_b(activity, message, vars)
    Record("b " .. message.Name)
end
