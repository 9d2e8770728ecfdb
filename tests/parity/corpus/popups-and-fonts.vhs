# The designer's context menu on a band and on a control (its items enabled
# as the menus are), one item chosen from each; the report font and a
# control font chosen in the font dialog; saved and reopened.
run designer 1
window THEREPORTDESIGNER
click 1000 5125
rclick 1000 5125
popup "Band properties"
window BANDPROPORTIES
press ?Cancel
window THEREPORTDESIGNER
click 5250 1625
rclick 5250 1625
popup "Control properties"
window CONTROLPROPORTIES
press ?Font
font "DejaVu Serif" 12 700 255
press ?Ok
window THEREPORTDESIGNER
press "Report properties"
window REPORTPROPORTIES
press ?Font
font "DejaVu Sans Mono" 10 4496 0
press ?Ok
window THEREPORTDESIGNER
press "Save layout"
press "Exit Designer"
run designer 1
window THEREPORTDESIGNER
expect 120 FontName "DejaVu Serif"
expect 120 FontSize "12"
expect 120 FontStyle "700"
expect 120 FontColor "255"
press "Exit Designer"
