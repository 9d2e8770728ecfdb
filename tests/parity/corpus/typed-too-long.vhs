# A design name typed longer than the field's picture (@s32) in Save layout
# As: the headless toolkit refuses the text whole (beep, Rejected), so must
# the Qt entry, rather than keep the first 32 characters.
run designer 1
window THEREPORTDESIGNER
press "Save layout As"
window DESIGNSAVEAS
type ?Name "A name much longer than thirty-two characters"
expect ?Name Text "Standard invoice"
press ?Cancel
window THEREPORTDESIGNER
press "Exit Designer"
