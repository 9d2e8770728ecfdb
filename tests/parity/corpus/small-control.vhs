# A control made smaller than a handle: the "Invoice number" label's
# bottom right handle dragged almost onto its top left corner, the label
# clicked on again, moved with the keys and its handle dragged once more;
# saved and reopened.
run designer 1
window THEREPORTDESIGNER
click 5250 1625
drag 6271 1771 5125 1625 2
expect 120 Width "54"
expect 120 Height "54"
click 3000 6000
click 5125 1625
expect status 2 "String: Invoice number"
key Right
key Down
drag 5167 1667 5292 1792 1
press "Save layout"
press "Exit Designer"
run designer 1
window THEREPORTDESIGNER
dump
press "Exit Designer"
