# Scripted pad input for program tests that walk the front end (--input; each a list of lines
# joined by "|", as INPUT_TEXT takes them), on the synthesised disc with port 0's pad. Frames are
# shown frames of the stepped clock; each press is released four frames later.
#
# citydrive_pads_boot: the boot flow in front of the main menu: with the pad plugged in, the logo,
# public-service and attract movies play out and start is pressed on the title splash; the card's
# boot screens pass on the empty card and the main menu is up by frame 330, 300 frames after it
# came up without the boot flow (the scripts below are timed behind it). The menu's load of the
# card's profile then asks whether to make one: accept at 370 says no (the focused button), and
# the card's screen is gone before 390.
set(citydrive_pads_boot "0 0 plug pad|330 0 press start|334 0 release all|370 0 press a|374 0 release all")
# citydrive_pads_to_profile_manager: from the main menu (up by frame 390) the carousel glides right
# four times to the profile manager, and accept opens "MC_ProfileManager.fng".
set(citydrive_pads_to_profile_manager
    "${citydrive_pads_boot}|390 0 press right|394 0 release all|400 0 press right|404 0 release all|410 0 press right|414 0 release all|420 0 press right|424 0 release all|450 0 press a|454 0 release all")
# citydrive_pads_create_profile: then create: accept on the profile manager's first option, yes to
# making a profile, OK to the autosave warning, the name typed on the keyboard (down to the
# letters' row, A, C, E: citydrive_pads_profile_name) and start, yes to saving, then the card's
# messages answered; the save is on the card and the card screens gone by frame 1000.
set(citydrive_pads_profile_name "ACE")
set(citydrive_pads_create_profile
    "${citydrive_pads_to_profile_manager}|510 0 press a|514 0 release all|570 0 press right|574 0 release all|580 0 press a|584 0 release all|620 0 press a|624 0 release all|680 0 press down|684 0 release all|690 0 press a|694 0 release all|700 0 press right|704 0 release all|710 0 press right|714 0 release all|720 0 press a|724 0 release all|730 0 press right|734 0 release all|740 0 press right|744 0 release all|750 0 press a|754 0 release all|760 0 press start|764 0 release all|810 0 press right|814 0 release all|820 0 press a|824 0 release all|870 0 press a|874 0 release all|920 0 press a|924 0 release all|970 0 press a|974 0 release all")
# citydrive_append_presses(VAR "FRAME BUTTON" ...): appends to the pad script in VAR, for each
# entry, port 0's BUTTON pressed at FRAME and let go four frames later; the button "cstick" pushes
# the C-stick down instead and lets it back.
function(citydrive_append_presses var)
    set(script "${${var}}")
    foreach(press IN LISTS ARGN)
        string(REPLACE " " ";" press "${press}")
        list(GET press 0 at)
        list(GET press 1 button)
        math(EXPR release "${at} + 4")
        if(button STREQUAL "cstick")
            string(APPEND script "|${at} 0 cstick 0 -100|${release} 0 cstick 0 0")
        else()
            string(APPEND script "|${at} 0 press ${button}|${release} 0 release all")
        endif()
    endforeach()
    set(${var} "${script}" PARENT_SCOPE)
endfunction()

# citydrive_pads_load_profile: on a card holding a save, the main menu's load after start-up loads
# it (the boot's accept at 370 meets the card check, which takes no press; accept at 450 answers its
# ready-to-load message); then the profile manager's load (its second
# option), yes to replacing the loaded profile, the file list's first save taken and the card's
# messages answered, then back to the main menu, up again by frame 1300.
set(citydrive_pads_load_profile "${citydrive_pads_boot}")
citydrive_append_presses(citydrive_pads_load_profile "450 a" "620 right" "630 right" "640 right" "650 right" "680 a"
                         "740 right" "750 a" "820 right" "830 a" "900 a" "960 a" "1020 a" "1080 a" "1200 b")
