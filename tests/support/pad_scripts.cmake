# Scripted pad input for program tests that walk the front end (--input; each a list of lines
# joined by "|", as INPUT_TEXT takes them), on the synthesised disc with port 0's pad. Frames are
# shown frames of the stepped clock; each press is released four frames later.
#
# citydrive_pads_to_profile_manager: from the main menu (up by frame 90) the carousel glides right
# four times to the profile manager, and accept opens "MC_ProfileManager.fng".
set(citydrive_pads_to_profile_manager
    "0 0 plug pad|90 0 press right|94 0 release all|100 0 press right|104 0 release all|110 0 press right|114 0 release all|120 0 press right|124 0 release all|150 0 press a|154 0 release all")
# citydrive_pads_create_profile: then create: accept on the profile manager's first option, yes to
# making a profile, OK to the autosave warning, the name typed on the keyboard (down to the
# letters' row, A, C, E: citydrive_pads_profile_name) and start, yes to saving, then the card's
# messages answered; the save is on the card and the card screens gone by frame 700.
set(citydrive_pads_profile_name "ACE")
set(citydrive_pads_create_profile
    "${citydrive_pads_to_profile_manager}|210 0 press a|214 0 release all|270 0 press right|274 0 release all|280 0 press a|284 0 release all|320 0 press a|324 0 release all|380 0 press down|384 0 release all|390 0 press a|394 0 release all|400 0 press right|404 0 release all|410 0 press right|414 0 release all|420 0 press a|424 0 release all|430 0 press right|434 0 release all|440 0 press right|444 0 release all|450 0 press a|454 0 release all|460 0 press start|464 0 release all|510 0 press right|514 0 release all|520 0 press a|524 0 release all|570 0 press a|574 0 release all|620 0 press a|624 0 release all|670 0 press a|674 0 release all")
# citydrive_pads_load_profile: on a card holding a save, the profile manager's load (its second
# option), the file list's first save taken and the card's messages answered, then back to the
# main menu, up again by frame 600.
set(citydrive_pads_load_profile
    "${citydrive_pads_to_profile_manager}|210 0 press right|214 0 release all|220 0 press a|224 0 release all|280 0 press a|284 0 release all|340 0 press a|344 0 release all|400 0 press a|404 0 release all|460 0 press a|464 0 release all|520 0 press b|524 0 release all")
