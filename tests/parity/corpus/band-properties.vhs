# Band properties of the invoice totals: the height typed beyond its range
# (refused) and within it, check boxes, the keep-with entries, OK, saved;
# reopened to see what was kept. Then the help of the dialog.
run designer 1
window THEREPORTDESIGNER
click 1000 5125
press "Band properties"
window BANDPROPORTIES
type ?HeightValue 1000000
type ?HeightValue 1500
press ?PageBefore
press ?FixedOnPage
press ?FixedOnPage
type ?WithNext 2
type ?WithPrior x
press ?Help
dump
press ?Ok
window THEREPORTDESIGNER
press "Save layout"
press "Exit Designer"
run designer 1
window THEREPORTDESIGNER
click 1000 5125
press "Band properties"
window BANDPROPORTIES
expect ?HeightValue Value "1500"
expect ?PageBefore Checked "1"
dump
press ?Cancel
press "Exit Designer"
