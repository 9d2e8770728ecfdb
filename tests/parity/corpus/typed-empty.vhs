# Typing nothing into an entry empties it, on the Qt toolkit as on the
# headless one: the text was selected and left there.
run designer 1
window THEREPORTDESIGNER
press "Save layout As"
window DESIGNSAVEAS
expect ?Name Text "Standard invoice"
type ?Name ""
expect ?Name Text ""
press ?Cancel
window THEREPORTDESIGNER
press "Exit Designer"
