# Bands: the invoice totals deleted (the question naming its controls
# answered Yes), then put
# back with Insert band through the band selection; the form view and back;
# saved and reopened.
run designer 1
window THEREPORTDESIGNER
click 1000 5125
press "Delete band"
answer yes
press "Insert band"
window SELECTBAND
dump
key Down
key Up
press "OK"
window THEREPORTDESIGNER
press "Form view"
press "Band view"
press "Save layout"
press "Exit Designer"
run designer 1
window THEREPORTDESIGNER
click 1000 5125
expect status 2 "Band: InvoiceTotals"
press "Exit Designer"
