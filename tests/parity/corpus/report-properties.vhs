# Report properties from the designer: paper, unit and orientation chosen,
# every margin and size typed at its limits and beyond (refused), the font
# dialog cancelled, OK, saved and reopened.
run designer 1
window THEREPORTDESIGNER
press "Report properties"
window REPORTPROPORTIES
choose ?Orientation 2
choose ?Unit "Millimeter"
type ?LeftMargin -1
type ?LeftMargin 0
type ?TopMargin 999999999
type ?TopMargin 5
type ?DetailWidth 0
type ?DetailWidth 150
type ?DetailHeight abc
type ?DetailHeight 200
key Tab
key ShiftTab
press ?Font
font cancel
dump
press ?Ok
window THEREPORTDESIGNER
press "Save layout"
press "Exit Designer"
run designer 1
press "Report properties"
window REPORTPROPORTIES
dump
press ?Cancel
press "Exit Designer"
