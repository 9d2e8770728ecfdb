# Undo and redo on the sample invoice by keys, menu and buttons: an arrow run
# undone and redone, the properties by F4, closed without a question once
# everything is undone.
run designer 1
window THEREPORTDESIGNER
click 6500 698
key Right
key Right
expect 118 X 5580
key CtrlZ
expect 118 X 5500
key CtrlY
expect 118 X 5580
press "Undo"
key CtrlShiftZ
expect 118 X 5580
key F4
window CONTROLPROPORTIES
press "Cancel"
window THEREPORTDESIGNER
key CtrlZ
press 88
expect 118 X 5580
press 87
expect 118 X 5500
press "Exit Designer"
