# Tab and Shift+Tab all the way round the property dialogs: each group of
# radios is one stop (the radio that had the focus last, every one before
# that), the sheet's tab bar is a stop of its own; Esc leaves each dialog.
run designer 1
window THEREPORTDESIGNER
key Tab
key Tab
expect status 2 "Band: PageHeader"
key AltEnter
window BANDPROPORTIES
key Tab
key Tab
key Tab
key Tab
key Tab
key Tab
key Tab
key Tab
key Tab
key Tab
key Tab
key Tab
key Tab
key Tab
key ShiftTab
key ShiftTab
key ShiftTab
key ShiftTab
key ShiftTab
key ShiftTab
key ShiftTab
key ShiftTab
key ShiftTab
key ShiftTab
key ShiftTab
key ShiftTab
key ShiftTab
key ShiftTab
key ShiftTab
key ShiftTab
key Esc
window THEREPORTDESIGNER
click 5250 1625
key F4
window CONTROLPROPORTIES
key Tab
key Tab
key Tab
key Tab
key Tab
key Tab
key Tab
key Tab
key Tab
key Tab
key ShiftTab
key ShiftTab
key ShiftTab
key Esc
window THEREPORTDESIGNER
press "Report properties"
window REPORTPROPORTIES
key ShiftTab
key ShiftTab
key ShiftTab
key Tab
key Tab
key Tab
key Tab
key Tab
key Tab
key Tab
key Tab
key Tab
key Tab
key Tab
key Tab
key Tab
key Tab
key Tab
key Esc
window THEREPORTDESIGNER
press "Exit Designer"
