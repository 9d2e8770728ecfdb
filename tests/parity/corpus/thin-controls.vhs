# The zero-height rule under the letter head: reached with Shift+Tab from
# the "Bill to" label, moved down with the key (to 1490, a whole pixel at
# 96 dpi), let go, and clicked on again with the mouse exactly on it; saved.
run designer 1
window THEREPORTDESIGNER
click 1000 1625
key ShiftTab
key ShiftTab
key ShiftTab
key ShiftTab
key ShiftTab
expect status 2 "Line"
key Down
expect 111 Y "1490"
click 3000 6000
click 3000 1490
expect status 2 "Line"
press "Save layout"
press "Exit Designer"
