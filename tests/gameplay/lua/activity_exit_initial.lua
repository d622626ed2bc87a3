function act_exit_initial(activity, message, vars)
    Record("exit initial")
end
