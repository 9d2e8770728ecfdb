# The sample window on the headless toolkit: every kind of input once.
# needs: PHOTO.BMP
run sample
window SAMPLE
expect status 1 "Ready"
type ?Name "Invoice layout"
type ?Count 120            # outside 1..99: beep, rejected
type ?Count 7
press ?RadioLarge
press ?Check
choose ?DropList "Center"
choose ?List 3
key Down ?List
press ?Ok
expect status 1 "Name Invoice layout, count 7, size 2"
press ?Ask
answer no
expect status 1 "No"
rclick 100 100
popup "Properties"
expect status 1 "Pop-up item 3"
click 100 100
press ?TabShapes
drag 242 142 262 162 2
expect ?Handle X 262
press ?ItemColour
color 65280
press ?ItemOpen
file "PHOTO.BMP"
press ?ItemHelp
dump
press ?ItemExit
messages
