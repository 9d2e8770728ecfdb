# A press inside a handle by its rectangle but on the pixel row just below
# the pixels it is drawn on: the "Invoice number" label's top middle handle
# (1600 to 1670, drawn on pixels 154 to 159 at 96 dpi) pressed at 1667
# (pixel 160) and dragged up resizes the label on both toolkits; Qt found
# the frame under that pixel and moved it.
run designer 1
window THEREPORTDESIGNER
click 5250 1625
drag 5698 1667 5698 1500 1
expect 120 Y "1433"
expect 120 Height "367"
press "Exit Designer"
answer No
