# Mouse clicks into dialog fields: a spin, an entry and the rows of a list,
# then the OK button, as a user clicks them (no press or choose). Rows are
# clicked in the first one: which row lies under a point further down
# depends on the height of a line of the font.
run designer 1
window THEREPORTDESIGNER
press "Report properties"
window REPORTPROPORTIES
click 100 118
click 220 118
click 100 136
press ?Cancel
window THEREPORTDESIGNER
press "Open layout"
window DESIGNSAVEAS
click 20 52
click 20 52
click 160 52
click 130 167
window THEREPORTDESIGNER
press "Exit Designer"
