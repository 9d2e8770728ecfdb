# Control properties of the rounded total box: the fill colour typed as -1
# (no colour) and the line colour chosen in the colour dialog, the font
# dialog answered, OK; saved and reopened.
run designer 1
window THEREPORTDESIGNER
click 5125 4698
press "Control properties"
window CONTROLPROPORTIES
choose ?Sheet 2
type ?FillColor -1
spin ?LineColor up
press ?LineColorBrowse
color 255
press ?RoundCorners
dump
press ?Ok
window THEREPORTDESIGNER
press "Save layout"
press "Exit Designer"
run designer 1
window THEREPORTDESIGNER
click 5125 4698
press "Control properties"
window CONTROLPROPORTIES
choose ?Sheet 2
expect ?FillColor Value "-1"
expect ?LineColor Value "255"
press ?Cancel
press "Exit Designer"
