# The frame of a selected band: its bottom handle dragged down, its left
# handle (lying over a text field of the band) dragged; the band's height
# read back in its properties; saved and reopened.
run designer 1
window THEREPORTDESIGNER
click 1000 5125
drag 4125 5125 4125 5375 2
click 1000 5125
drag 833 4500 583 4500 2
click 1000 5125
press "Band properties"
window BANDPROPORTIES
dump
press ?Cancel
window THEREPORTDESIGNER
press "Save layout"
press "Exit Designer"
run designer 1
window THEREPORTDESIGNER
click 1000 5125
press "Band properties"
window BANDPROPORTIES
expect ?HeightValue Value "1550"
press ?Cancel
press "Exit Designer"
