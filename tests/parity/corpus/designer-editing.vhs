# Editing on the sample invoice: three controls selected with Ctrl+click,
# aligned and made the same size, one control deleted, a new one placed
# with a click, a drag on the bottom right handle of the selection (inside
# it: a position on its very edge is the next pixel on a screen); saved
# and reopened.
run designer 1
window THEREPORTDESIGNER
click 5250 1625
click 5250 1875 ctrl
click 5250 2125 ctrl
press "Align Left"
press "Same size"
press "Same width"
press "Same height"
press "Align Top"
press "Align Right"
press "Align Bottom"
click 5250 2375
press "Delete control"
press "Insert control"
click 2000 6000
click 6500 698
drag 7458 875 7708 1125 2
expect 118 Width "2250"
press "Save layout"
press "Exit Designer"
run designer 1
window THEREPORTDESIGNER
dump
press "Exit Designer"
