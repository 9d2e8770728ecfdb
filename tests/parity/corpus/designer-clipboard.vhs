# Cut, copy, paste and duplicate on the sample invoice by keys and menu, and
# a drag of the "INVOICE" heading out of the page header into the last
# detail, which takes it; saved. Positions are whole pixels at 96 dpi.
run designer 1
window THEREPORTDESIGNER
click 6500 698
expect status 2 "String: INVOICE"
key CtrlC
click 4000 3875
expect status 2 "Band: InvoiceTotals"
key CtrlV
expect status 2 "String: INVOICE"
key CtrlD
press "Cut"
press "Paste"
expect status 2 "String: INVOICE"
click 6500 698
drag 6500 698 6500 4000 1
expect status 2 "String: INVOICE"
press "Save layout"
press "Exit Designer"
