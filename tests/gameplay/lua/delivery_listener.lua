function listener_timer(activity, message, vars)
    Record("listener " .. message.Name)
end
