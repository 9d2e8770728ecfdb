# The designer's mouse and keyboard gestures on the sample invoice: select,
# Ctrl+click a second control, arrow keys with and without Ctrl, drag the
# selection, save, and reopen to see what was kept. Positions are multiples
# of 125 thousandths, whole pixels at 96 dpi.
run designer 1
window THEREPORTDESIGNER
click 5250 1625
expect status 2 "String: Invoice number"
click 5250 1875 ctrl
key Right
key CtrlRight
key Down
key CtrlDown
expect 120 X 5140
drag 5250 1750 5500 2000 2
expect 120 Y 1890
expect 121 Y 2110
key Tab
key ShiftTab
click 3000 6000
press "Save layout"
press "Exit Designer"
run designer 1
window THEREPORTDESIGNER
expect 120 X 5390
expect 120 Y 1890
dump
press "Exit Designer"
