# Open layout: the report types and designs lists walked with the mouse and
# the keys, the Tab order, cancel; open the compact invoice; Save layout As
# under a new name; then the
# new design opened again.
run designer 1
window THEREPORTDESIGNER
press "Open layout"
window DESIGNSAVEAS
choose ?Types "Delivery note"
choose ?Types 1
choose ?Designs 2
key Up ?Designs
key Down
key Tab
key Tab
key ShiftTab
dump
press ?Cancel
window THEREPORTDESIGNER
press "Open layout"
window DESIGNSAVEAS
choose ?Designs "Invoice, compact"
press ?Ok
window THEREPORTDESIGNER
expect window Text "Report Designer (Invoice / Invoice, compact)"
press "Save layout As"
window DESIGNSAVEAS
dump
type ?Name "Compact copy"
press ?Ok
window THEREPORTDESIGNER
expect window Text "Report Designer (Invoice / Compact copy)"
press "Exit Designer"
run designer 1
window THEREPORTDESIGNER
press "Open layout"
window DESIGNSAVEAS
dump
press ?Cancel
press "Exit Designer"
