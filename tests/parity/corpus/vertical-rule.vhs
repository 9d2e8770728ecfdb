# A line of zero width (the vertical rule of the loaded design): selected
# with a click on it, moved by a drag, shortened from its top handle, its
# left-middle handle dragged away from it (a width that stays 0) and its
# right-middle handle out and back; moved and sized with the arrow keys
# (Ctrl+Left at width 0 keeps it 0), clicked again, saved and reopened.
# load: vertical-rule.json
run designer 9
window THEREPORTDESIGNER
click 3750 1250
expect status 2 "Line"
drag 3750 1250 4000 1500 2
expect 108 X "4000"
expect 108 Y "1000"
drag 4000 1000 4000 1250 2
expect 108 Y "1250"
expect 108 Height "1250"
drag 4000 1875 4250 1875 2
expect 108 Width "0"
drag 3958 1875 4208 1875 2
expect 108 Width "250"
drag 4208 1875 3958 1875 2
expect 108 Width "0"
key Right
key Left
key Down
key CtrlLeft
key CtrlUp
key CtrlDown
key CtrlRight
key CtrlLeft
dump
click 5500 1125
click 4000 1500
expect status 2 "Line"
press "Save layout"
press "Exit Designer"
run designer 9
window THEREPORTDESIGNER
click 4000 1500
expect status 2 "Line"
dump
press "Exit Designer"
