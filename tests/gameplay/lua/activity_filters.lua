-- One function per filtered handler of the filter tests: each records its own name.
function f_in(activity, message, vars) Record("f_in") end
function f_past_message(activity, message, vars) Record("f_past_message") end
function f_past_params(activity, message, vars) Record("f_past_params") end
function f_all_one_bad(activity, message, vars) Record("f_all_one_bad") end
function f_any_one_good(activity, message, vars) Record("f_any_one_good") end
function f_any_none_good(activity, message, vars) Record("f_any_none_good") end
function f_short(activity, message, vars) Record("f_short") end
function f_time(activity, message, vars) Record("f_time") end
