# The designer on the sample store: open the invoice, move a control with
# the keyboard, look at the report properties without changing them, save
# and close. Run on a freshly loaded store (velmor-store create, then load
# samples/store.json) with --dir pointing at it.
run designer 1
window THEREPORTDESIGNER
expect window Text "Report Designer (Invoice / Standard invoice)"
# A click inside the "INVOICE" heading of the page header selects it (at a
# position a 96 dpi screen has a pixel for, so that the Qt toolkit clicks
# the same point).
click 6500 698
expect 118 X 5500
# Right moves the selection by the step (40) on the toolbar.
expect 59 Value 40
key Right
expect 118 X 5540
expect 118 Y 500
dump
press "Report properties"
window REPORTPROPORTIES
expect ?LeftMargin Value 800
dump
press "Cancel"
# Cancelling leaves the design as it was, the move included.
window THEREPORTDESIGNER
expect 118 X 5540
press "Save layout"
expect 118 X 5540
press "Exit Designer"
messages
