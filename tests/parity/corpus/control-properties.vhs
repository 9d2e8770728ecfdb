# Control properties of the "INVOICE" heading: a text of 100 characters,
# OK and saved.
run designer 1
window THEREPORTDESIGNER
click 6500 698
press "Control properties"
window CONTROLPROPORTIES
type ?Text "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
dump
press ?Ok
window THEREPORTDESIGNER
press "Save layout"
press "Exit Designer"
