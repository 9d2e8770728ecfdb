# Control properties of a string: its tabs shown in turn (the box and line
# tab is hidden for a string), Tab and Shift+Tab walked through each, the position
# typed at its limits, the justification chosen; OK and
# saved.
run designer 1
window THEREPORTDESIGNER
click 5250 1625
press "Control properties"
window CONTROLPROPORTIES
key Tab
key Tab
key Tab
key ShiftTab
choose ?Justification 3
choose ?Sheet 3
key Tab
key ShiftTab
type ?Left -5
type ?Left 200
type ?Top 100
dump
press ?Ok
window THEREPORTDESIGNER
expect 120 Justify "2"
press "Save layout"
press "Exit Designer"
