# The zero-height rule under the letter head, moved to a whole pixel as in
# thin-controls.vhs, then clicked on the pixel rows just above and below it:
# both toolkits must agree whether that still hits the rule.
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
click 3000 1479
expect status 2 "Line"
click 3000 6000
click 3000 1500
expect status 2 "Line"
press "Save layout"
press "Exit Designer"
