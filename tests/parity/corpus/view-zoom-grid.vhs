# View: zoom by keys, wheel and menu, the grid and snap, on the invoice. A
# drag with snap on lands the heading on the grid at 200 %: the Qt driver
# presses at the pixel each position is drawn on at that zoom (positions
# chosen on whole pixels at 96 dpi and 200 %).
run designer 1
window THEREPORTDESIGNER
key Ctrl+
expect window Zoom "125"
key CtrlWheelUp
expect window Zoom "150"
key Ctrl-
key Ctrl0
expect window Zoom "100"
press "Zoom in"
press "Zoom in"
press "Zoom in"
expect window Zoom "200"
press "Show grid"
press "Snap to grid"
expect 93 Checked "1"
click 6500 698
expect 118 X 5500
drag 6500 698 6625 750 1
expect 118 X 5640
expect 118 Y 560
press "Fit width"
press "Actual size"
press "Exit Designer"
answer no
messages
